/*
 * Shows the sales of the contact document open in frmDocument in a read-only grid backed by a
 * SalesHistoryModel. A navigation bar moves the current row, and a counter shows "Sale n of m".
 * showSales rebuilds the model on load and whenever the document reports new sales. Printing
 * builds pages::GridPages over the model and drives a progress bar and a Cancel button through
 * three flags: m_printing, m_cancelled and m_salesChanged. While a print runs, those flags defer
 * reloads and refuse closing. The Reports menu opens the date windows only when there is at least
 * one sale.
 */
#include "contacts/frmSalesHistory.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/data/widget/DataControl.h"
#include "components/data/widget/LongTableView.h"
#include "components/pages/GridPages.h"
#include "components/pages/PagePrinting.h"
#include "components/ui/Dialogs.h"
#include "contacts/SalesHistoryModel.h"
#include "contacts/SalesRecords.h"
#include "contacts/frmDocument.h"
#include "contacts/frmReportByDate.h"
#include "contacts/frmReportByDateRange.h"
#include "contacts/frmSalesReports.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/common/WindowPlace.h"
#include "shell/documents/ContactDocument.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The grid as it prints: the shown texts of the rows, columns as wide as their texts need.
class SalesGrid final : public pages::GridSource {
public:
    explicit SalesGrid(const contacts::SalesHistoryModel &model) : m_model(model) {}
    int rowCount() const override { return m_model.rowCount(); }
    int columnCount() const override { return m_model.columnCount(); }
    QString heading(int column) const override { return contacts::salesFields().value(column); }
    QString cell(int row, int column) const override { return m_model.cellText(row, column); }
    int columnWidth(int column) const override
    {
        // These fixed widths are for the first nine columns; any other column index falls back to
        // 1200.
        static const int widths[] = {1100, 1200, 1700, 1200, 1500, 600, 1100, 1200, 1200};
        return column >= 0 && column < 9 ? widths[column] : 1200;
    }

private:
    // This is a reference, not a copy, so the model must live as long as the pages built from this
    // grid. Reloads are deferred during a print for exactly that reason.
    const contacts::SalesHistoryModel &m_model;
};

QToolButton *navButton(QWidget *parent, Qt::ArrowType arrow, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

frmSalesHistory::frmSalesHistory()
    : m_data1(new QWidget), m_caption(new QLabel), m_grid(new data::LongTableView), m_frame1(new QWidget),
      m_count(new QLabel), m_progress(new QProgressBar), m_cancelPrint(new QPushButton(u"Cancel"_s))
{
    setObjectName(u"frmSalesHistory"_s);
    setWindowTitle(u"Sales History"_s);
    setWindowIcon(contactsIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Closing does not delete the window through Qt; closeEvent decides what happens by calling
    // unload().
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 6, 8, 6);

    m_data1->setObjectName(u"Data1"_s);
    auto *bar = new QHBoxLayout(m_data1);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *first = navButton(m_data1, Qt::UpArrow, u"First sale"_s);
    auto *previous = navButton(m_data1, Qt::LeftArrow, u"Previous sale"_s);
    auto *next = navButton(m_data1, Qt::RightArrow, u"Next sale"_s);
    auto *last = navButton(m_data1, Qt::DownArrow, u"Last sale"_s);
    m_caption->setObjectName(u"Data1Caption"_s);
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setMinimumWidth(260);
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(first);
    bar->addWidget(previous);
    bar->addWidget(m_caption, 1);
    bar->addWidget(next);
    bar->addWidget(last);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_data1, 3);
    top->addStretch(1);
    layout->addLayout(top);

    m_grid->setObjectName(u"SS1"_s);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    layout->addWidget(m_grid, 1);

    m_frame1->setObjectName(u"Frame1"_s);
    auto *strip = new QHBoxLayout(m_frame1);
    strip->setContentsMargins(0, 0, 0, 0);
    m_count->setObjectName(u"lblCount"_s);
    m_progress->setObjectName(u"prgPrint"_s);
    m_cancelPrint->setObjectName(u"cmdCancelPrint"_s);
    strip->addWidget(m_count, 1);
    strip->addWidget(m_progress);
    strip->addWidget(m_cancelPrint);
    m_progress->hide();
    m_cancelPrint->hide();
    layout->addWidget(m_frame1);
    setCentralWidget(central);

    QMenu *file = menuBar()->addMenu(u"File"_s);
    file->setObjectName(u"mnuFile"_s);
    const auto item = [this](QMenu *menu, const QString &name, const QString &caption,
                             void (frmSalesHistory::*handler)()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(file, u"mnuFilePrint"_s, u"Print"_s, &frmSalesHistory::mnuFilePrint_Click)
        ->setShortcut(QKeySequence::Print);
    item(file, u"mnuFileExit"_s, u"Exit"_s, &frmSalesHistory::mnuFileExit_Click);
    QMenu *view = menuBar()->addMenu(u"View"_s);
    view->setObjectName(u"mnuView"_s);
    item(view, u"mnuViewReportViewer"_s, u"Report Viewer"_s, &frmSalesHistory::mnuViewReportViewer_Click);
    QMenu *reportsMenu = menuBar()->addMenu(u"Reports"_s);
    reportsMenu->setObjectName(u"mnuReports"_s);
    item(reportsMenu, u"mnuReportsSalesReportByDate"_s, u"SalesReportByDate"_s,
         &frmSalesHistory::mnuReportsSalesReportByDate_Click);
    item(reportsMenu, u"mnuReportsSalesReportByDateRange"_s, u"SalesReportByDateRange"_s,
         &frmSalesHistory::mnuReportsSalesReportByDateRange_Click);

    // Previous on row 0 asks for row -1, and Last asks for the row count minus one. For example,
    // 25 sales give row 24.
    connect(first, &QToolButton::clicked, this, [this] { move(0); });
    connect(previous, &QToolButton::clicked, this, [this] { move(m_grid->currentRow() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { move(m_grid->currentRow() + 1); });
    connect(last, &QToolButton::clicked, this, [this] { move(LastDataRow() - 1); });
    // Cancel only sets a flag; the print progress callback reads it between pages.
    connect(m_cancelPrint, &QPushButton::clicked, this, [this] { m_cancelled = true; });

    resize(780, 535);
    Form_Load();
}

frmSalesHistory::~frmSalesHistory() = default;

void frmSalesHistory::Form_Load()
{
    windowplace::place(this);
    // With no contacts window loaded there is no document, the path is empty and the grid shows
    // whatever the model reads for an empty path. The caption keeps the path, and a reload after a
    // print reads it from there.
    const std::shared_ptr<ContactDocument> document =
        frmDocument::isLoaded() ? frmDocument::instance().document() : nullptr;
    const QString path = document ? document->path() : QString();
    m_caption->setText(path);
    connect(m_grid, &data::LongTableView::currentRowChanged, this, &frmSalesHistory::updateCaption);
    showSales(path);
    if (document) {
        // A sale recorded by any window of the program shows here at once; a print under way reads
        // the rows it started with to its end.
        connect(document.get(), &ContactDocument::salesChanged, this, [this, path] {
            if (m_printing) {
                m_salesChanged = true;
            } else {
                showSales(path);
            }
        });
    }
}

void frmSalesHistory::showSales(const QString &path)
{
    // The row shown is kept across reloads. On the first load there is no model yet, so it starts
    // at row 0.
    const int row = m_model ? m_grid->currentRow() : 0;
    // The grid is detached before the old model is destroyed, so the view never holds a pointer to
    // a deleted model.
    m_grid->setSourceModel(nullptr);
    m_model.reset();
    try {
        // If construction throws, m_model stays null. The grid then gets a null source model and
        // the counter reads "No sales recorded".
        m_model = std::make_unique<contacts::SalesHistoryModel>(path);
    } catch (const basic::BasicError &e) {
        // The table cannot be read: the grid stays empty and says why, as a data control does.
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical, u"frmSalesHistory.Data1"_s);
    }
    m_grid->setSourceModel(m_model.get());
    if (m_model) {
        // Columns as wide as the first rows need: the whole table is never measured.
        m_grid->horizontalHeader()->setResizeContentsPrecision(100);
        m_grid->resizeColumnsToContents();
        for (int c = 0; c < m_model->columnCount(); ++c) {
            m_grid->setColumnWidth(c, m_grid->columnWidth(c) + 18);
        }
        // currentRow() can be -1 when nothing was selected, so the row is clamped to 0.
        m_grid->setCurrentRow(std::max(0, row), 0);
        // The model's counted signal refreshes the counter as the number of rows it reports grows.
        connect(m_model.get(), &contacts::SalesHistoryModel::counted, this, &frmSalesHistory::updateCaption);
    }
    updateCaption();
}

int frmSalesHistory::LastDataRow() const
{
    // This is a count, not an index: the last row's index is one less.
    return m_model ? m_model->rowCount() : 0;
}

void frmSalesHistory::move(int row)
{
    // Navigation does nothing when there is no model or no rows.
    if (!m_model || m_model->rowCount() == 0) {
        return;
    }
    m_grid->setCurrentRow(row);
    updateCaption();
}

void frmSalesHistory::updateCaption()
{
    const int rows = LastDataRow();
    // currentRow() + 1 turns the index into a position. For example, row 4 of 25 reads "Sale 5 of
    // 25", and a current row of -1 still reads "Sale 1 of …". %L groups digits by locale, so 1234
    // can read "1,234".
    m_count->setText(rows == 0 ? u"No sales recorded"_s
                               : u"Sale %L1 of %L2"_s.arg(std::max(1, m_grid->currentRow() + 1)).arg(rows));
}

void frmSalesHistory::mnuFilePrint_Click()
{
    // processEvents in the progress callback lets this menu fire again, so a second print is
    // refused while one runs.
    if (LastDataRow() == 0 || m_printing) {
        return;
    }
    ui::PrintDialogRequest request;
    request.allowPageRange = false;
    if (!ui::dialogs().printDialog(request).accepted) {
        return;
    }
    // Fixed settings: the print options do not apply to the history.
    pages::GridOptions options;
    // The page header carries the program's current date from AppContext.
    options.header =
        u"/c Sales History /r "_s + basic::formatMmmDdYyyy(AppContext::instance().today()) + u" /n "_s;
    options.footer = u"/c  /r Page # /p/n "_s;
    options.setup.marginTop = 1080;
    options.setup.marginBottom = 1080;
    options.setup.marginLeft = 720;
    options.setup.marginRight = 720;
    options.fit = true;
    try {
        // Counting finishes before the pages are built, so the page count covers every row. On
        // failure nothing is printed and the printing state is never entered.
        m_model->finishCounting();
    } catch (const basic::BasicError &e) {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical, u"frmSalesHistory.Data1"_s);
        return;
    }
    const pages::GridPages pages(std::make_shared<SalesGrid>(*m_model), options);

    // m_printing is set before the loop, so salesChanged and closeEvent see it. m_cancelled is
    // cleared so an earlier Cancel does not stop this print.
    m_printing = true;
    m_cancelled = false;
    m_progress->setRange(0, pages.pageCount());
    m_progress->setValue(0);
    m_progress->setFormat(u"Printing page %v of %m"_s);
    m_progress->show();
    m_cancelPrint->show();
    const pages::PrintResult result =
        pages::printPages(pages, u"Sales History"_s, 1, -1, [this](int done, int) {
            m_progress->setValue(done);
            QCoreApplication::processEvents();
            return !m_cancelled;
        });
    m_progress->hide();
    m_cancelPrint->hide();
    m_printing = false;
    // std::exchange reads the flag and clears it in one step, so sales recorded during the print
    // are loaded exactly once.
    if (std::exchange(m_salesChanged, false)) {
        showSales(m_caption->text());
    }
    // A box is shown only for a failure that carries a reason; a cancelled print shows nothing.
    if (result.status == pages::PrintResult::Status::Failed && !result.reason.isEmpty()) {
        ui::msgBox(basic::errorBoxText(basic::ErrPrinterError, result.reason), ui::Buttons::OK,
                   ui::Icon::Critical, u"frmSalesHistory.mnuFilePrint"_s);
    }
}

void frmSalesHistory::mnuFileExit_Click()
{
    close();
}

void frmSalesHistory::mnuViewReportViewer_Click()
{
    // With no report request pending, the report window loads without building a report.
    frmSalesReports::Show();
}

void frmSalesHistory::mnuReportsSalesReportByDate_Click()
{
    // With no sales there is nothing to report, so the date window is not opened.
    if (LastDataRow() == 0) {
        return;
    }
    frmReportByDate::Show();
    // The flag is raised after the date window opens, and the report window checks it when the
    // date window's OK shows that window.
    programState().ReportByDateRequested = true;
}

void frmSalesHistory::mnuReportsSalesReportByDateRange_Click()
{
    // Same guard as the one-day report: an empty history opens no date window.
    if (LastDataRow() == 0) {
        return;
    }
    frmReportByDateRange::Show();
    programState().ReportByRangeRequested = true;
}

void frmSalesHistory::closeEvent(QCloseEvent *event)
{
    // The window stays open. Closing it again once the print has stopped and m_printing is false
    // closes it.
    if (m_printing) {
        // A print under way is stopped first; its file is not left half written.
        m_cancelled = true;
        event->ignore();
        return;
    }
    event->accept();
    unload();
}
