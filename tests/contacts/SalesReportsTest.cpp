#include "components/data/Database.h"
#include "components/pages/PageView.h"
#include "components/reports/Report.h"
#include "components/reports/ReportViewer.h"
#include "components/ui/QtDialogs.h"
#include "contacts/SalesHistoryModel.h"
#include "contacts/SalesRecords.h"
#include "contacts/frmReportByDate.h"
#include "contacts/frmReportByDateRange.h"
#include "contacts/frmSalesHistory.h"
#include "contacts/frmSalesReports.h"
#include "shell/api/ProgramState.h"
#include "shell/api/UserRecord.h"
#include "shell/documents/ContactDocument.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/PdfReader.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;
using namespace contactstest;

namespace {

// A sale of `qty` of part `part` at `price` (whole currency units) on the day `date`.
Values sale(const QString &last, const QString &date, const QString &part, int qty, int price)
{
    const qint64 raw = qint64(price) * 10000;
    return {{u"First"_s, u"Pat"_s},
            {u"Last"_s, last},
            {u"Company"_s, QString(last + u" Ltd"_s)},
            {u"Dates"_s, date},
            {u"PartSold"_s, part},
            {u"Qty"_s, qty},
            {u"Cost"_s, QVariant(raw / 2)},
            {u"RetailPrice"_s, QVariant(raw)},
            {u"SubTotal"_s, QVariant(raw * qty)}};
}

// Amounts as the history and the reports show them: two decimals, the half cent away from zero,
// thousands separated; dates in English whatever the stored time.
TEST(SalesCells, AmountsAndDatesAreShownAsOnAnInvoice)
{
    const struct {
        int field;
        QVariant stored;
        QString shown;
    } cases[] = {
        {8, qint64(12345), u"1.23"_s},
        {8, qint64(12350), u"1.24"_s},
        {8, qint64(-12350), u"-1.24"_s},
        {8, qint64(-49), u"0.00"_s},
        {6, qint64(1234567890000), u"123,456,789.00"_s},
        {3, u"1999-03-07"_s, u"Mar/07/1999"_s},
        {3, u"2026-12-14T10:30:00"_s, u"Dec/14/2026"_s},
        {5, qint64(12), u"12"_s},
        {0, QVariant(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(contacts::salesCellText(c.field, c.stored), c.shown) << c.shown.toStdString();
    }
}

class FakeUser final : public UserRecord {
public:
    UserDetails details;
    UserDetails values() override { return details; }
    void Show() override {}
};

class SalesReportsTest : public ContactsTest {
protected:
    void TearDown() override
    {
        for (void (*discard)() : {&frmSalesHistory::discard, &frmSalesReports::discard,
                                  &frmReportByDate::discard, &frmReportByDateRange::discard}) {
            discard();
        }
        frmSalesReports::SingleDay = {};
        frmSalesReports::RangeFirstDay = {};
        frmSalesReports::RangeLastDay = {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ContactsTest::TearDown();
    }

    frmSalesHistory &history()
    {
        load();
        return frmSalesHistory::instance();
    }
    static QStringList reportLines(int page = 0)
    {
        const auto report = frmSalesReports::instance().CurrentReport();
        return report ? pages::pageText(report->page(page)).split(u'\n') : QStringList();
    }
};

// With no sales the history is empty, and its Print and Reports commands do nothing at all; the
// report viewer still opens, empty.
TEST_F(SalesReportsTest, AnEmptySalesTableOffersNothingToPrintOrReport)
{
    frmSalesHistory &w = history();
    EXPECT_EQ(w.windowTitle(), u"Sales History"_s);
    EXPECT_EQ(w.Data1Caption()->text(), database);
    EXPECT_EQ(w.LastDataRow(), 0);
    w.mnuFilePrint_Click();
    w.mnuReportsSalesReportByDate_Click();
    w.mnuReportsSalesReportByDateRange_Click();
    EXPECT_FALSE(frmReportByDate::isLoaded());
    EXPECT_FALSE(frmReportByDateRange::isLoaded());
    EXPECT_FALSE(programState().ReportByDateRequested || programState().ReportByRangeRequested);
    EXPECT_TRUE(printedJobs().isEmpty());
    w.mnuViewReportViewer_Click();
    frmSalesReports &r = frmSalesReports::instance();
    EXPECT_EQ(r.windowTitle(), u"Sales Reports"_s);
    EXPECT_FALSE(r.mnuFileSaveAs()->isEnabled());
    EXPECT_FALSE(r.mnuFileExport()->isEnabled());
    EXPECT_EQ(r.CRViewer1()->view()->pageCount(), 0);
}

// Without a database the command says so and opens nothing.
TEST_F(SalesReportsTest, TheHistoryNeedsAnOpenDatabase)
{
    frmDocument &contactsWindow = load();
    contactsWindow.mnuFileCloseDatabase_Click();
    dialogs.expectMessage(u"You must open a contact database in Vadoruzo Raradav before attempting\r"_s
                          u"this function.  If you are running Varnol for the\r"_s
                          u"first time click on File/Open Database in Vadoruzo\r"_s
                          u"Raradav.  When the Open dialog box appears select\r"_s
                          u"Contacts.mdb"_s,
                          ui::Buttons::OK, ui::Icon::Information, u"Varnol"_s);
    contactsWindow.menuItem(u"mnuActionViewSalesHistory"_s)->trigger();
    EXPECT_FALSE(frmSalesHistory::isLoaded());
}

// The history shows every row read-only, reads only the rows it shows, and prints with its own
// fixed settings whatever the print options hold; a cancelled print dialog prints nothing.
TEST_F(SalesReportsTest, TheHistoryShowsReadsOnDemandAndPrints)
{
    std::vector<Values> rows;
    rows.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
        rows.push_back(sale(u"Client%1"_s.arg(i % 7), u"2026-12-%1"_s.arg(1 + i % 14, 2, 10, QChar(u'0')),
                            u"P-%1"_s.arg(i), 1 + i % 5, 10 + i % 3));
    }
    append(database, u"Sales"_s, rows);
    load();
    window().mnuActionViewSalesHistory_Click();
    frmSalesHistory &w = frmSalesHistory::instance();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.LastDataRow(), 2000);
    contacts::SalesHistoryModel *model = w.model();
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), u"Dates"_s);
    EXPECT_EQ(model->cellText(1, 3), u"Dec/02/2026"_s);
    EXPECT_EQ(model->cellText(1, 8), u"22.00"_s);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_LE(model->blocksRead(), 2) << "only the rows shown are read";
    model->cellText(1999, 0);
    EXPECT_LE(model->blocksRead(), 3);

    dialogs.expectPrint({});
    w.mnuFilePrint_Click();
    EXPECT_TRUE(printedJobs().isEmpty());

    ui::PrintDialogResult ok;
    ok.accepted = true;
    dialogs.expectPrint(ok);
    w.mnuFilePrint_Click();
    ASSERT_EQ(printedJobs().size(), 1);
    const QString pdf = printedJobs().constFirst();
    const int pages = testsupport::pdfPageCount(pdf);
    EXPECT_GT(pages, 20);
    const QString first = testsupport::pdfText(pdf, 1);
    EXPECT_TRUE(first.contains(u"Sales History"_s));
    EXPECT_TRUE(first.contains(u"Dec/14/2026"_s));
    EXPECT_TRUE(first.contains(u"RetailPrice"_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, pages).contains(u"Page # %1"_s.arg(pages)));
    EXPECT_TRUE(testsupport::pdfText(pdf, pages).contains(u"P-1999"_s));
    EXPECT_FALSE(w.printProgress()->isVisible());
}

// Rows deleted from the table leave gaps in its keys. The history opens at once on the span of the
// keys, then counts: the rows beyond the count go, the rows read before it are read again, and
// every remaining row is shown once, in order; the window says how many there are.
TEST_F(SalesReportsTest, TheHistoryCountsPastDeletedRows)
{
    std::vector<Values> rows;
    rows.reserve(1500);
    for (int i = 0; i < 1500; ++i) {
        rows.push_back(sale(u"Client"_s, u"2026-12-01"_s, u"P-%1"_s.arg(i), 1, 10));
    }
    append(database, u"Sales"_s, rows);
    scalar(database, u"DELETE FROM Sales WHERE CAST(substr(PartSold, 3) AS INTEGER) BETWEEN 300 AND 700 "_s
                     u"OR PartSold IN ('P-0', 'P-1000', 'P-1498')"_s);
    const QStringList kept = column(database, u"SELECT PartSold FROM Sales ORDER BY rowid"_s);
    ASSERT_EQ(kept.size(), 1096);
    const auto shows = [&kept](const contacts::SalesHistoryModel &model) {
        for (int r = 0; r < kept.size(); ++r) {
            if (model.cellText(r, 4) != kept[r]) {
                return u"row %1 shows %2, not %3"_s.arg(r).arg(model.cellText(r, 4), kept[r]).toStdString();
            }
        }
        return std::string();
    };

    contacts::SalesHistoryModel model(database);
    EXPECT_EQ(model.rowCount(), 1499) << "the span of the keys, before counting";
    EXPECT_EQ(model.cellText(0, 4), u"P-1"_s);
    model.cellText(1100, 4); // read before the count, by a key that is off
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&removed](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    model.finishCounting();
    EXPECT_TRUE(model.isCounted());
    EXPECT_EQ(model.rowCount(), 1096);
    EXPECT_EQ(removed, 1499 - 1096);
    EXPECT_EQ(shows(model), "");

    load();
    window().mnuActionViewSalesHistory_Click();
    frmSalesHistory &w = frmSalesHistory::instance();
    QTRY_VERIFY(w.model()->isCounted());
    EXPECT_EQ(w.LastDataRow(), 1096);
    EXPECT_EQ(shows(*w.model()), "");
    QStringList labels;
    for (const QLabel *label : w.findChildren<QLabel *>()) {
        labels.append(label->text());
    }
    // The count as the user's locale writes numbers ("1,096", "1.096").
    EXPECT_TRUE(labels.contains(u"Sale 1 of %L1"_s.arg(1096))) << labels.join(u" | "_s).toStdString();
    // The grid reaches the last row kept and no further; the window says which row is current.
    w.SS1()->setCurrentRow(5000, 4);
    EXPECT_EQ(w.SS1()->currentRow(), 1095);
    EXPECT_EQ(w.SS1()->currentIndex().data().toString(), kept.last());
    EXPECT_TRUE(w.findChild<QLabel *>(u"lblCount"_s)->text().startsWith(u"Sale %L1 of"_s.arg(1096)));
}

// A one-day report binds the whole date (a sale a century later on the same "MM/dd/yy" is not in
// it), carries the company's name, and clears its request; a day without sales shows the title
// and headings alone.
TEST_F(SalesReportsTest, AReportForOneDayKeepsTheCentury)
{
    append(database, u"Sales"_s,
           {sale(u"Early"_s, u"1999-03-07"_s, u"A-1"_s, 2, 10),
            sale(u"Late"_s, u"2099-03-07"_s, u"B-2"_s, 1, 5),
            sale(u"Other"_s, u"1999-03-08"_s, u"C-3"_s, 1, 5)});
    FakeUser user;
    user.details.CompName = u"Brandt Supply"_s;
    programState().setPort<UserRecord>(&user);
    history().mnuReportsSalesReportByDate_Click();
    ASSERT_TRUE(frmReportByDate::isLoaded());
    EXPECT_TRUE(programState().ReportByDateRequested);
    frmReportByDate &byDate = frmReportByDate::instance();
    EXPECT_EQ(byDate.Cal1()->selectedDate(), fixedNow().date());
    byDate.Cal1()->setSelectedDate(QDate(1999, 3, 7));
    QTest::mouseClick(byDate.cmdOK(), Qt::LeftButton);
    EXPECT_EQ(frmSalesReports::SingleDate, u"03/07/99"_s);
    ASSERT_TRUE(frmSalesReports::isLoaded());
    EXPECT_FALSE(programState().ReportByDateRequested);
    const QString all = reportLines().join(u'\n');
    EXPECT_TRUE(all.contains(u"Sales Report for Brandt Supply"_s));
    EXPECT_TRUE(all.contains(u"Mar/07/1999\tPat\tEarly\tEarly Ltd\tA-1\t2\t5.00\t10.00\t20.00"_s));
    EXPECT_FALSE(all.contains(u"Late"_s));
    EXPECT_FALSE(all.contains(u"Other"_s));
    EXPECT_TRUE(frmSalesReports::instance().mnuFileExport()->isEnabled());
    programState().setPort<UserRecord>(nullptr);
}

// A range report: the window opens on the first day of the month before (December of the year
// before in January) to today; a range with no sales, and one given backwards, show no rows.
TEST_F(SalesReportsTest, ARangeReportAndItsDefaultDates)
{
    EXPECT_EQ(frmReportByDateRange::firstDayOfPreviousMonth(QDate(2027, 1, 15)), QDate(2026, 12, 1));
    EXPECT_EQ(frmReportByDateRange::firstDayOfPreviousMonth(QDate(2026, 12, 14)), QDate(2026, 11, 1));
    append(database, u"Sales"_s,
           {sale(u"Nov"_s, u"2026-11-01"_s, u"A"_s, 1, 10),
            sale(u"Dec"_s, u"2026-12-14 10:30:00"_s, u"B"_s, 2, 10),
            sale(u"Oct"_s, u"2026-10-31"_s, u"C"_s, 1, 10)});
    history().mnuReportsSalesReportByDateRange_Click();
    frmReportByDateRange &range = frmReportByDateRange::instance();
    EXPECT_EQ(range.Cal1()->selectedDate(), QDate(2026, 11, 1));
    EXPECT_EQ(range.Cal2()->selectedDate(), fixedNow().date());
    range.cmdOK_Click();
    EXPECT_EQ(frmSalesReports::DateRange1, u"11/01/26"_s);
    const QString all = reportLines().join(u'\n');
    EXPECT_TRUE(all.contains(u"Nov Ltd"_s));
    EXPECT_TRUE(all.contains(u"Dec Ltd"_s)) << "a date with a time is in its day";
    EXPECT_FALSE(all.contains(u"Oct Ltd"_s));
    EXPECT_TRUE(all.contains(u"Grand total (2)\t\t\t\t\t3\t\t\t30.00"_s));
    frmSalesReports::discard();

    frmSalesHistory::instance().mnuReportsSalesReportByDateRange_Click();
    frmReportByDateRange::instance().Cal1()->setSelectedDate(QDate(2026, 12, 20));
    frmReportByDateRange::instance().cmdOK_Click();
    EXPECT_EQ(reportLines().size(), 5) << "title, subtitle, headings and the page bands only";
}

// A report over many rows reads its pages from the table as they are shown: every page is the
// page the same rows at hand give, in the order of the dates and then of the rows, with a day
// stored with and without a time as one group; a sale recorded while the report is open is not
// in it.
TEST_F(SalesReportsTest, AReportReadsItsPagesFromTheTable)
{
    std::vector<Values> rows;
    for (int i = 0; i < 450; ++i) {
        // The days take turns, so that the rows of a day are not neighbours in the table.
        const QString date = i % 3 == 0   ? u"2026-12-03"_s
                             : i % 3 == 1 ? (i % 2 == 0 ? u"2026-12-01 09:15:00"_s : u"2026-12-01"_s)
                                          : u"2026-12-02"_s;
        rows.push_back(sale(u"Client%1"_s.arg(i), date, u"P-%1"_s.arg(i), 1 + i % 4, 3 + i % 5));
    }
    append(database, u"Sales"_s, rows);
    history().mnuReportsSalesReportByDateRange_Click();
    frmReportByDateRange &range = frmReportByDateRange::instance();
    range.Cal1()->setSelectedDate(QDate(2026, 12, 1));
    range.Cal2()->setSelectedDate(QDate(2026, 12, 3));
    range.cmdOK_Click();
    const auto report = frmSalesReports::instance().CurrentReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->rowCount(), 450);

    auto atHand = std::make_shared<reports::ReportRows>(9);
    {
        data::Database db;
        db.open(database, true);
        QSqlQuery q =
            db.run(u"SELECT Dates, First, Last, Company, PartSold, Qty, Cost, RetailPrice, SubTotal "
                   u"FROM Sales ORDER BY substr(Dates, 1, 10), Dates, rowid"_s);
        const int fields[] = {3, 0, 1, 2, 4, 5, 6, 7, 8};
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 9; ++c) {
                cells.append(contacts::salesCellText(fields[c], q.value(c)));
            }
            atHand->append(cells);
        }
    }
    const reports::Report expected(report->definition(), atHand, report->madeOn());
    append(database, u"Sales"_s, {sale(u"Later"_s, u"2026-12-02"_s, u"X-1"_s, 1, 10)});
    ASSERT_EQ(report->pageCount(), expected.pageCount());
    ASSERT_GE(report->pageCount(), 8);
    for (int p = report->pageCount() - 1; p >= 0; --p) {
        EXPECT_EQ(pages::pageText(report->page(p)), pages::pageText(expected.page(p))) << "page " << p + 1;
    }
    EXPECT_EQ(reportLines(0).at(4), u"Dec/01/2026"_s);
}

// The totals are added up by the database, and still count each value as its shown text does:
// amounts in cents with the half cent away from zero (a sum of the stored ten-thousandths would
// round once, at the end), empty fields as nothing, a quantity too long to show as a number as
// none, an amount at the engine's edge as it shows. Each case's report (a day of its own) matches
// the report of the same rows at hand, totals included.
TEST_F(SalesReportsTest, ReportTotalsCountEachValueAsShown)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const struct {
        const char *what;
        std::vector<std::pair<QVariant, QVariant>> rows; // Qty, SubTotal
    } cases[] = {
        {"half cents", {{1, qint64(12350)}, {1, qint64(12350)}, {1, qint64(-12350)}, {2, qint64(12349)}}},
        {"below half a cent", {{1, qint64(49)}, {1, qint64(49)}, {1, qint64(-49)}, {1, qint64(-50)}}},
        {"empty fields", {{QVariant(), qint64(10000)}, {3, QVariant()}, {QVariant(), QVariant()}}},
        {"a quantity of sixteen digits", {{qint64(1'000'000'000'000'000), qint64(100)}, {4, qint64(250)}}},
        {"amounts at the edge", {{1, kMax}, {1, -kMax}, {1, qint64(7550)}}},
    };
    int day = 1;
    for (const auto &c : cases) {
        const QString date = u"2026-11-%1"_s.arg(day++, 2, 10, QChar(u'0'));
        std::vector<Values> rows;
        for (const auto &[qty, subTotal] : c.rows) {
            Values v = sale(u"Client"_s, date, u"P-1"_s, 1, 1);
            v[5].second = qty;
            v[8].second = subTotal;
            rows.push_back(v);
        }
        append(database, u"Sales"_s, rows);
        const std::shared_ptr<ContactDocument> db = ContactDocument::of(database);
        const QDate on = QDate::fromString(date, u"yyyy-MM-dd"_s);
        const reports::Report report = contacts::salesReport(db, on, on, u"Brandt"_s, on);
        const reports::Report atHand(report.definition(), report.allRows(), report.madeOn());
        ASSERT_EQ(report.pageCount(), 1) << c.what;
        EXPECT_EQ(pages::pageText(report.page(0)).toStdString(),
                  pages::pageText(atHand.page(0)).toStdString())
            << c.what;
        EXPECT_TRUE(report.readFailure().isEmpty()) << c.what;
    }
}

// A request whose date window was closed stays pending: the viewer serves it later with the last
// date chosen; with no date chosen yet the load fails, says why and keeps the request.
TEST_F(SalesReportsTest, APendingRequestIsServedOrKeptWithItsError)
{
    append(database, u"Sales"_s, {sale(u"Doe2"_s, u"2026-12-14"_s, u"A"_s, 1, 10)});
    frmSalesHistory &w = history();
    w.mnuReportsSalesReportByDate_Click();
    frmReportByDate::instance().cmdClose_Click();
    EXPECT_TRUE(programState().ReportByDateRequested);
    dialogs.expectMessage(u"3075 Syntax error in date in query expression 'Dates = ##'."_s, ui::Buttons::OK,
                          ui::Icon::Critical, u"frmSalesReports.Form.Load"_s);
    w.mnuViewReportViewer_Click();
    EXPECT_TRUE(programState().ReportByDateRequested);
    EXPECT_FALSE(frmSalesReports::instance().mnuFileSaveAs()->isEnabled());
    frmSalesReports::discard();

    frmSalesReports::SingleDay = QDate(2026, 12, 14);
    w.mnuViewReportViewer_Click();
    EXPECT_FALSE(programState().ReportByDateRequested);
    EXPECT_TRUE(reportLines().join(u'\n').contains(u"Doe2 Ltd"_s));
}

// Export writes the format of the filter chosen: a name typed without an extension gets that
// filter's extension, and the status bar names the file written; through the seam and through the
// program's own file dialog, its filter chosen with the keyboard.
TEST_F(SalesReportsTest, ExportWritesTheFormatOfTheFilterChosen)
{
    append(database, u"Sales"_s, {sale(u"Sold"_s, u"2026-12-14"_s, u"A-1"_s, 2, 5)});
    history().mnuReportsSalesReportByDate_Click();
    frmReportByDate::instance().cmdOK_Click();
    frmSalesReports &r = frmSalesReports::instance();
    QDir().mkpath(programPath(u"Data"_s));
    const auto exportedAsCsv = [&](const QString &name) {
        const QString path = programPath(u"Data/"_s + name);
        QFile file(path + u".csv"_s);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(file.readAll().contains("Sold Ltd,A-1,2,"));
        EXPECT_FALSE(QFile::exists(path + u".pdf"_s));
        EXPECT_EQ(r.statusBar()->currentMessage(), u"The report was exported to "_s + path + u".csv"_s);
    };

    dialogs.expectSaveFileTyped(programPath(u"Data/sold"_s), 2, [](const ui::FileDialogRequest &request) {
        EXPECT_EQ(request.filter, u"PDF Files (*.pdf)|*.pdf|CSV Files (*.csv)|*.csv"_s);
    });
    r.mnuFileExport()->trigger();
    exportedAsCsv(u"sold"_s);

    ui::QtDialogs programDialogs;
    ui::setDialogs(&programDialogs);
    bool typed = false;
    QTimer::singleShot(0, qApp, [&typed] {
        // The seam's own save dialog, as the user sees it.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Export Report"_s);
        auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_TRUE(types != nullptr && name != nullptr);
        ASSERT_TRUE(testsupport::focus(types));
        testsupport::pressKey(Qt::Key_Down);
        EXPECT_EQ(types->currentText(), u"CSV Files (*.csv)"_s);
        ASSERT_TRUE(testsupport::focus(name));
        testsupport::typeText(u"chosen"_s);
        testsupport::pressKey(Qt::Key_Return);
        typed = true;
    });
    r.mnuFileExport()->trigger();
    ui::setDialogs(&dialogs);
    EXPECT_TRUE(typed);
    exportedAsCsv(u"chosen"_s);
}

// Save As writes a report file that Open brings back with its rows; the caption names the file in
// capitals; a foreign file is refused in a box and the report shown stays; cancelled dialogs do
// nothing; Export writes CSV or PDF by the name chosen.
TEST_F(SalesReportsTest, ReportFilesAreSavedOpenedAndExported)
{
    append(database, u"Sales"_s, {sale(u"Saved"_s, u"2026-12-14"_s, u"A, B"_s, 3, 7)});
    history().mnuReportsSalesReportByDate_Click();
    frmReportByDate::instance().cmdOK_Click();
    frmSalesReports &r = frmSalesReports::instance();
    const QString saved = programPath(u"Data/today.rpt"_s);
    QDir().mkpath(programPath(u"Data"_s));
    dialogs.expectSaveFile(saved, [this](const ui::FileDialogRequest &request) {
        EXPECT_EQ(request.title, u"Save As..."_s);
        EXPECT_EQ(request.folder, programPath(u"Data"_s));
        EXPECT_EQ(request.defaultExtension, u"rpt"_s);
    });
    r.mnuFileSaveAs_Click();
    EXPECT_EQ(r.windowTitle(), u"Sales Reports  "_s + saved.toUpper());
    dialogs.expectSaveFile(std::nullopt);
    r.mnuFileSaveAs_Click();

    frmSalesReports::discard();
    frmSalesReports &again = frmSalesReports::Show();
    EXPECT_EQ(again.CurrentReport(), nullptr);
    dialogs.expectOpenFile(saved);
    again.mnuFileOpen_Click();
    EXPECT_TRUE(reportLines().join(u'\n').contains(u"Saved Ltd\tA, B\t3"_s));
    EXPECT_TRUE(again.mnuFileExport()->isEnabled());

    QFile foreign(programPath(u"Data/letter.rpt"_s));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("{\\rtf1 not a report}");
    foreign.close();
    dialogs.expectOpenFile(foreign.fileName());
    dialogs.expectMessage(u"75 It is not a Varnol report file"_s, ui::Buttons::OK, ui::Icon::Critical,
                          u"frmSalesReports.mnuFileOpen"_s);
    again.mnuFileOpen_Click();
    EXPECT_NE(again.CurrentReport(), nullptr);

    const QString csv = programPath(u"today.csv"_s);
    dialogs.expectSaveFile(csv);
    again.mnuFileExport_Click();
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csvFile.readAll().contains("2026-12-14,Pat,Saved,Saved Ltd,\"A, B\",3,3.50,7.00,21.00\r\n"));
    const QString pdf = programPath(u"today.pdf"_s);
    dialogs.expectSaveFile(pdf);
    again.mnuFileExport_Click();
    EXPECT_TRUE(testsupport::pdfText(pdf, 1).contains(u"Saved Ltd"_s));
}

} // namespace
