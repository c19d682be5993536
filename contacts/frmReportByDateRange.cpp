/*
 * Asks for the first and last days of a date-range sales report. The first calendar opens on the
 * first day of the month before the current one, and the second opens on the current date. OK
 * stores both days in frmSalesReports' static fields, as text and as QDate, then unloads this
 * window and shows the report window. Escape, the Close button and the close box all unload the
 * window.
 */
#include "contacts/frmReportByDateRange.h"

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

QDate frmReportByDateRange::firstDayOfPreviousMonth(const QDate &today)
{
    // January has no earlier month in the same year, so the year steps back. For example,
    // 2024-01-15 gives 2023-12-01 and 2024-03-31 gives 2024-02-01. The day is always 1, so the
    // result is a valid date for any valid input.
    return today.month() == 1 ? QDate(today.year() - 1, 12, 1) : QDate(today.year(), today.month() - 1, 1);
}

frmReportByDateRange::frmReportByDateRange()
    : m_cal1(calendar(this, u"Cal1"_s)), m_cal2(calendar(this, u"Cal2"_s)),
      m_ok(button(this, u"cmdOK"_s, u"OK"_s)), m_close(button(this, u"cmdClose"_s, u"Close"_s))
{
    setObjectName(u"frmReportByDateRange"_s);
    setWindowTitle(u"Report By Date Range"_s);
    setWindowIcon(contactsIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    auto *label1 =
        new QLabel(u"Both Calenders always display the current date.  Please select a date from each "_s
                   u"Calender indicating a date Range."_s,
                   this);
    label1->setObjectName(u"Label1"_s);
    label1->setWordWrap(true);
    // The header row is centred by stretches on both sides. In between, FROM, RANGE and TO are
    // each separated by a fixed 60-pixel horizontal line, added in call order by the two lambdas.
    auto *heads = new QHBoxLayout;
    QFont big = font();
    big.setPointSize(12);
    big.setBold(true);
    const auto head = [&](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setFont(big);
        l->setAlignment(Qt::AlignCenter);
        heads->addWidget(l);
    };
    const auto rule = [&] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFixedWidth(60);
        heads->addWidget(line);
    };
    heads->addStretch();
    head(u"FROM"_s);
    rule();
    head(u"RANGE"_s);
    rule();
    head(u"TO"_s);
    heads->addStretch();
    // Row 0 holds the wrapped label across both calendar columns, row 1 the headings and row 2 the
    // two calendars. The buttons sit in column 2 beside rows 0 and 1.
    auto *grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->addLayout(heads, 1, 0, 1, 2);
    grid->addWidget(m_cal1, 2, 0);
    grid->addWidget(m_cal2, 2, 1);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmReportByDateRange::cmdOK_Click);
    connect(m_close, &QPushButton::clicked, this, &frmReportByDateRange::cmdClose_Click);
    windowplace::place(this);
    const QDate today = AppContext::instance().today();
    // The first calendar opens on the start of the month before the current one. For example, a
    // current date of 2024-05-20 gives 2024-04-01 in the first calendar and 2024-05-20 in the
    // second.
    m_cal1->setSelectedDate(firstDayOfPreviousMonth(today));
    m_cal2->setSelectedDate(today);
}

frmReportByDateRange::~frmReportByDateRange() = default;

void frmReportByDateRange::cmdOK_Click()
{
    const QDate first = m_cal1->selectedDate();
    const QDate last = m_cal2->selectedDate();
    // The days are passed exactly as picked. Nothing here orders them, so the first calendar's day
    // becomes the first day of the range whatever it is.
    frmSalesReports::DateRange1 = basic::formatMMddyy(first);
    frmSalesReports::DateRange2 = basic::formatMMddyy(last);
    frmSalesReports::RangeFirstDay = first;
    frmSalesReports::RangeLastDay = last;
    // The dates are stored before Show(), because the report window's Form_Load reads
    // RangeFirstDay and RangeLastDay while the range request flag is set.
    cmdClose_Click();
    frmSalesReports::Show();
}

void frmReportByDateRange::cmdClose_Click()
{
    unload();
}

void frmReportByDateRange::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

void frmReportByDateRange::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    // Only Escape is handled here; Return and Enter get the default handling.
    QWidget::keyPressEvent(event);
}
