/*
 * Asks for the single day of a one-day sales report. The calendar opens on the program's current
 * date. OK writes the chosen day into frmSalesReports' static fields, both as text and as a QDate,
 * then unloads this window and shows the report window. Close, the window's close box and Escape
 * all end in unload(), and Return or Enter acts as OK.
 */
#include "contacts/frmReportByDate.h"

#include "components/basic/Dates.h"
#include "contacts/DateWindowParts.h"
#include "contacts/frmDocument.h"
#include "contacts/frmSalesReports.h"
#include "shell/common/AppContext.h"
#include "shell/common/WindowPlace.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using datewindow::button;
using datewindow::calendar;

frmReportByDate::frmReportByDate()
    : m_label1(new QLabel(u"Please select a date you wish to base your report on."_s, this)),
      m_cal1(calendar(this, u"Cal1"_s)), m_ok(button(this, u"cmdOK"_s, u"OK"_s)),
      m_close(button(this, u"cmdClose"_s, u"Close"_s))
{
    setObjectName(u"frmReportByDate"_s);
    setWindowTitle(u"Report By Date"_s);
    setWindowIcon(contactsIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    m_label1->setObjectName(u"Label1"_s);
    QFont bold = m_label1->font();
    bold.setBold(true);
    m_label1->setFont(bold);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_label1, 0, 0);
    grid->addWidget(m_cal1, 1, 0, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    buttons->addStretch();
    // The buttons column spans all three grid rows, so it stands beside both the label and the
    // calendar.
    grid->addLayout(buttons, 0, 1, 3, 1);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmReportByDate::cmdOK_Click);
    connect(m_close, &QPushButton::clicked, this, &frmReportByDate::cmdClose_Click);
    // The date comes from AppContext rather than the system clock, so the calendar opens on
    // whatever day the program treats as today.
    m_cal1->setSelectedDate(AppContext::instance().today());
    windowplace::place(this);
}

frmReportByDate::~frmReportByDate() = default;

void frmReportByDate::cmdOK_Click()
{
    const QDate day = m_cal1->selectedDate();
    // Both forms of the day must be set before Show(), because the report window's Form_Load reads
    // SingleDay when it builds the report.
    frmSalesReports::SingleDate = basic::formatMMddyy(day);
    frmSalesReports::SingleDay = day;
    // This window is unloaded before the report window is shown, so the report window does not
    // appear while this one is still open.
    cmdClose_Click();
    frmSalesReports::Show();
}

void frmReportByDate::cmdClose_Click()
{
    unload();
}

void frmReportByDate::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

void frmReportByDate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    // Return and Enter that reach the window run OK, just as Escape runs Close; any other key gets
    // the default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
