/*
 * Tests that the print options window turns its choices into a grid's print settings and hands
 * them to quote window 1. SetUp registers a FakeQuote as the figures of window 1 and a
 * FakeWorkspace as the QuoteWorkspace port, so print commands end in FakeQuote::printGrid.
 * printGrid records each grid and options pair, or throws a BasicError when failWith is set.
 * choose() fills the window and accepted() builds an accepted print dialog result. realQuote()
 * puts a real frmVDoc in slot 1 in place of the fake, so later tests can print real grids into PDF
 * files and read the text back.
 */
#include "components/basic/BasicError.h"
#include "components/spread/Sheet.h"
#include "components/spread/widget/SheetPrinter.h"
#include "components/spread/widget/vaSpread.h"
#include "invoice/frmPrintOptions.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmVDoc.h"
#include "shell/api/GridPrinting.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteFigures.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/common/AppContext.h"
#include "tests/support/PdfReader.h"
#include "tests/support/QuoteFixture.h"
#include "tests/support/TestProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A quote window that records what it is asked to print.
class FakeQuote final : public QMdiSubWindow, public QuoteFigures {
public:
    // Each successful print appends one pair, so tests read back() for the latest print and size()
    // for how many ran.
    std::vector<std::pair<QuoteGrid, spread::PrintOptions>> printed;
    // When set, printGrid throws this error number instead of recording, which drives the window's
    // error handling.
    std::optional<int> failWith;
    spread::Sheet grid;

    int number() const override { return 1; }
    QString caption() const override { return u"VDoc1"_s; }
    QString quoteFile() const override { return {}; }
    const spread::Sheet &sheet(QuoteGrid) const override { return grid; }
    // The printer argument is ignored; only which grid was asked for and the options are kept.
    void printGrid(QuoteGrid which, const spread::PrintOptions &options, QPrinter *) override
    {
        if (failWith) {
            // Throwing before emplace_back means a failed print leaves `printed` unchanged.
            throw basic::BasicError(*failWith);
        }
        printed.emplace_back(which, options);
    }
    basic::Currency LaborCost() override { return {}; }
    bool ChangePrompt() const override { return false; }
    void setChangePrompt(bool) override {}
    float LaborHours() const override { return 0; }
    void disarmSale() override {}
    std::optional<SoldStock> soldStock(const std::vector<soldstock::StockChange> &) override
    {
        return std::nullopt;
    }
    bool lowerSoldStock(const SoldStock &) override { return true; }
};

// The main window as far as printing needs it: quote window 1 is the one the print commands print.
class FakeWorkspace final : public QuoteWorkspace {
public:
    int WhatIsActiveFormNum() override { return 1; }
    bool tableFull() const override { return false; }
    bool awaitsFirstSource() const override { return false; }
    int CurrentFormNum() const override { return 1; }
    void setCurrentFormNum(int) override {}
    bool FileSaveAs() override { return false; }
    int OpenQuoteFile(const QString &) override { return 0; }
    void Show() override {}
    bool Unload() override { return true; }
};

class GridPrintTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Window number 1 matches number() and the workspace's active and current form numbers, so
        // the print commands find this fake.
        programState().offerFigures(1, &quote);
        programState().setPort<QuoteWorkspace>(&workspace);
    }
    void TearDown() override
    {
        // Only tests that called realQuote own a window; its table slot is cleared before the
        // window is destroyed, so the table is not left pointing at a deleted window.
        if (m_window) {
            QuoteWindowTable::instance().setChildForm(1, nullptr);
            m_window.reset();
        }
        // Every test reaches the window through instance(), so it is discarded here to keep one
        // test's choices from carrying into the next.
        frmPrintOptions::discard();
        programState().withdrawFigures(1, &quote);
        programState().setPort<QuoteWorkspace>(nullptr);
        ProgramTest::TearDown();
    }
    // The window with every margin chosen (entries 1, 1, 0, 0) and the boxes given.
    static frmPrintOptions &choose(bool date, bool pages, bool lines, bool colour, int option)
    {
        frmPrintOptions &w = frmPrintOptions::instance();
        w.Text1()->setText(u"Quote for /l Acme"_s);
        w.Text2()->setText(QString());
        w.chkDate()->setChecked(date);
        w.chkPageNumbers()->setChecked(pages);
        w.chkGridlines()->setChecked(lines);
        w.chkBorder()->setChecked(!lines);
        w.chkColor()->setChecked(colour);
        w.chkColumnHeaders()->setChecked(true);
        // Indexes into marginChoices(): top and bottom take entry 1 and left and right take entry
        // 0, which the first test expects to print as 1080, 1080, 720 and 720.
        const int entries[] = {1, 1, 0, 0};
        QComboBox *boxes[] = {w.TopMargin(), w.BottomMargin(), w.LeftMargin(), w.RightMargin()};
        for (int i = 0; i < 4; ++i) {
            boxes[i]->setEditText(frmPrintOptions::marginChoices().at(entries[i]));
        }
        // An auto-exclusive radio button cannot be unchecked with setChecked(false), so
        // exclusivity is turned off; this lets option 0 leave both buttons unchecked.
        w.Option1()->setAutoExclusive(false);
        w.Option2()->setAutoExclusive(false);
        // Option 1 checks Option1, option 2 checks Option2, and any other value checks neither;
        // the tests read option 2 as fit to page.
        w.Option1()->setChecked(option == 1);
        w.Option2()->setChecked(option == 2);
        return w;
    }
    static ui::PrintDialogResult accepted()
    {
        // Only accepted is set, and outputFile and the other fields keep their default values.
        ui::PrintDialogResult r;
        r.accepted = true;
        return r;
    }

    // A quote window, number 1 in place of the fake one.
    frmVDoc &realQuote()
    {
        // The fake is withdrawn first so that figures(1) resolves to the real window, as the PDF
        // test asserts.
        programState().withdrawFigures(1, &quote);
        QuoteWindowTable &table = QuoteWindowTable::instance();
        table.setNewFormNum(table.FindFreeChild());
        m_window = std::make_unique<frmVDoc>();
        table.setChildForm(1, m_window.get());
        // The tag matches slot 1, which the window is placed in.
        m_window->setTag(u"1"_s);
        return *m_window;
    }

    FakeQuote quote;
    FakeWorkspace workspace;

private:
    // Owned here so TearDown can unregister it from the table before destroying it; it stays null
    // in tests that use only the fake.
    std::unique_ptr<frmVDoc> m_window;
};

// Every choice reaches the grid's print settings, through the port as the main window calls it,
// and a print that ran closes the print options window.
TEST_F(GridPrintTest, TheChoicesBecomeTheGridsPrintSettings)
{
    // The port is the window's own GridPrinting port, so PrintMG and PrintDG run the way the main
    // window calls them; TearDown does not clear it, so the test clears it at the end.
    programState().setPort(&frmPrintOptions::port());
    const struct {
        bool date, pages, lines, colour;
        int option;
        QString header, footer;
    } cases[] = {
        {true, true, true, false, 1, u"/c Quote for /l Acme /r Dec/14/2026 /n "_s, u"/c  /r Page # /p/n "_s},
        {false, false, false, true, 2, u"/c Quote for /l Acme /r  /n "_s, u"/c  /r  /p/n "_s},
    };
    for (const auto &c : cases) {
        choose(c.date, c.pages, c.lines, c.colour, c.option);
        dialogs.expectPrint(accepted());
        // PrintMG prints the master grid, as the next assertions check.
        programState().port<GridPrinting>()->PrintMG();
        ASSERT_FALSE(quote.printed.empty());
        const auto &[grid, options] = quote.printed.back();
        EXPECT_EQ(grid, QuoteGrid::Master);
        EXPECT_EQ(options.header, c.header);
        EXPECT_EQ(options.footer, c.footer);
        EXPECT_EQ(options.gridLines, c.lines);
        EXPECT_EQ(options.border, !c.lines);
        EXPECT_EQ(options.color, c.colour);
        EXPECT_TRUE(options.columnHeaders);
        EXPECT_FALSE(options.rowHeaders);
        EXPECT_EQ(options.fit, c.option == 2);
        // Both cases use margin entries 1, 1, 0, 0, so the margins are the same whatever the other
        // boxes say.
        EXPECT_EQ((std::vector<int>{options.marginTop, options.marginBottom, options.marginLeft,
                                    options.marginRight}),
                  (std::vector<int>{1080, 1080, 720, 720}));
        EXPECT_EQ(options.abortText, u"Printing - Click Cancel to quit"_s);
        // Pending deferred deletions run first, so a close that scheduled the window's deletion
        // has taken effect before isLoaded is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmPrintOptions::isLoaded()) << "a print closes the window";
    }
    // The window closed without saving: reloaded, it has no margins and no orientation, and prints
    // with the defaults the start puts in.
    dialogs.expectPrint(accepted());
    // No choose() call is made here, so instance() yields a fresh window whose defaults are 1440,
    // 1440, 1080 and 1080, with no fit.
    programState().port<GridPrinting>()->PrintDG();
    // Two prints come from the loop and one from here, making three.
    ASSERT_EQ(quote.printed.size(), 3u);
    const spread::PrintOptions &reloaded = quote.printed.back().second;
    EXPECT_EQ((std::vector<int>{reloaded.marginTop, reloaded.marginBottom, reloaded.marginLeft,
                                reloaded.marginRight}),
              (std::vector<int>{1440, 1440, 1080, 1080}));
    EXPECT_FALSE(reloaded.fit);
    programState().setPort<GridPrinting>(nullptr);
}

// A margin box left on its prompt prints with that box's default and the others as chosen; no
// orientation prints in the printer's; a cancelled dialog and a printer error keep the window.
TEST_F(GridPrintTest, UnsetChoicesPrintWithTheDefaultsAndCancelsAndErrorsKeepTheWindow)
{
    frmPrintOptions &w = choose(true, true, true, false, 2);
    // Only the left box goes back to its prompt, so it takes 1080, its default, while the others
    // stay at 1080, 1080 and 720.
    w.LeftMargin()->setEditText(u"Select an option >>"_s);
    dialogs.expectPrint(accepted());
    // Called on the window directly rather than through the port, since no port is set in this
    // test.
    w.PrintDG();
    ASSERT_EQ(quote.printed.size(), 1u);
    const spread::PrintOptions &prompt = quote.printed.back().second;
    EXPECT_EQ(
        (std::vector<int>{prompt.marginTop, prompt.marginBottom, prompt.marginLeft, prompt.marginRight}),
        (std::vector<int>{1080, 1080, 1080, 720}));
    EXPECT_TRUE(prompt.fit);

    dialogs.expectPrint(accepted());
    // Option 0 leaves both radio buttons unchecked, so fit is false.
    choose(true, true, true, false, 0).PrintDG();
    ASSERT_EQ(quote.printed.size(), 2u);
    EXPECT_FALSE(quote.printed.back().second.fit) << "no orientation: the printer's";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPrintOptions::isLoaded());
    // Cleared so the cancel step below can show that nothing was printed.
    quote.printed.clear();

    // A default-constructed result is not accepted and stands for a cancelled dialog.
    dialogs.expectPrint({});
    choose(true, true, true, false, 2).PrintDG();
    EXPECT_TRUE(frmPrintOptions::isLoaded()) << "a cancelled dialog keeps the window";
    EXPECT_TRUE(quote.printed.empty());

    // The message expected is the error number and its description, captioned with the window's
    // and method's names, and the window stays loaded afterwards.
    quote.failWith = basic::ErrPrinterError;
    dialogs.expectPrint(accepted());
    dialogs.expectMessage(u"482Description: Printer error"_s, ui::Buttons::OK, ui::Icon::Critical,
                          u"frmPrintOptions, PrintDG"_s);
    frmPrintOptions::instance().PrintDG();
    EXPECT_TRUE(frmPrintOptions::isLoaded());
    // No message is expected for ErrCancel, unlike the printer error above.
    quote.failWith = basic::ErrCancel;
    dialogs.expectPrint(accepted());
    frmPrintOptions::instance().PrintMG();
}

// A real quote window's grid printed through the print options: the PDF file the user names in the
// print dialog is the file written, and nothing goes where the dialog first pointed; a dialog
// cancelled after a path was typed leaves no file.
TEST_F(GridPrintTest, TheGridPrintsIntoThePdfFileChosenInTheDialog)
{
    frmVDoc *window = &realQuote();
    window->vaSpread2()->setCol(1);
    window->vaSpread2()->setRow(1);
    // A known cell text that the PDF's extracted text must contain.
    window->vaSpread2()->setText(u"Flange gasket"_s);
    // Confirms that realQuote left the real window, not the fake, as figures 1.
    ASSERT_EQ(programState().figures(1), window);

    const QString chosen = QDir(programPath(QString())).filePath(u"Chosen grid.pdf"_s);
    ui::PrintDialogResult intoFile = accepted();
    intoFile.outputFile = chosen;
    choose(true, true, true, false, 1);
    dialogs.expectPrint(intoFile);
    frmPrintOptions::instance().PrintDG();
    ASSERT_TRUE(QFileInfo::exists(chosen));
    EXPECT_TRUE(testsupport::pdfText(chosen).contains(u"Flange gasket"_s));
    EXPECT_TRUE(testsupport::pdfText(chosen).contains(u"Quote for"_s));
    // An empty printedJobs() shows the output went to the file and not to a printer.
    EXPECT_TRUE(printedJobs().isEmpty()) << printedJobs().join(u", "_s).toStdString();

    const QString second = QDir(programPath(QString())).filePath(u"Not printed.pdf"_s);
    // The dialog is cancelled after a path was typed, so no file may appear.
    intoFile.accepted = false;
    intoFile.outputFile = second;
    choose(true, true, true, false, 1);
    dialogs.expectPrint(intoFile);
    frmPrintOptions::instance().PrintDG();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(printedJobs().isEmpty());
    // The "*.pdf*" pattern also catches names with a suffix after .pdf, so any partial file would
    // show up next to the chosen one.
    EXPECT_EQ(QDir(QFileInfo(chosen).absolutePath()).entryList({u"*.pdf*"_s}, QDir::Files),
              QStringList{u"Chosen grid.pdf"_s});
}

// A totalled quote of the demo price list with 13 to 19 of its columns shown, printed in the
// printer's orientation and in the one chosen to fit: every amount prints whole, and each page
// holds the headings of its columns and the labels of its rows.
TEST_F(GridPrintTest, PrintedQuotesShowTheirAmountsWholeBesideTheirHeadingsAndLabels)
{
    frmVDoc &window = realQuote();
    // The quote as the quote window makes it of the demo list: its items, columns and widths.
    const QString demoPath = programPath(u"VDemo.VSF"_s);
    ASSERT_TRUE(QFile::copy(testsupport::shippedSource(u"VDemo.VSF"_s), demoPath));
    spread::Sheet demo(1, 1);
    ASSERT_TRUE(demo.loadFromFile(demoPath));
    QList<testsupport::QuoteItem> items;
    for (const auto &[part, quantity] :
         {std::pair{u"APL-1010"_s, u"8"_s}, std::pair{u"AV-2002"_s, u"6"_s}, std::pair{u"APL-1001"_s, u"5"_s},
          std::pair{u"AV-2305"_s, u"40"_s}}) {
        int row = 1;
        // Column 2 of the demo list holds part numbers; the search runs past lastDataRow when a
        // part is missing, which the next assertion reports.
        while (row <= demo.lastDataRow() && demo.text(2, row) != part) {
            ++row;
        }
        ASSERT_LE(row, demo.lastDataRow()) << part.toStdString();
        // The item's fields are taken from demo columns 18, 8 and 3.
        items.append({part, quantity, demo.text(18, row), demo.text(8, row), demo.text(3, row)});
    }
    spread::Sheet &sheet = *window.vaSpread2()->sheet();
    testsupport::fillQuote(sheet, items, testsupport::QuoteTotals::LaborUntaxedTwoTaxes, demoPath);
    for (int c = 1; c <= testsupport::kQuoteRetailColumn; ++c) {
        // Widths are shifted by one: quote column c takes the width of demo column c + 1.
        sheet.setColumnWidth(c, demo.columnWidth(c + 1));
    }
    const int lastRow = sheet.lastDataRow();
    ASSERT_EQ(sheet.text(1, lastRow), u"GRAND TOTAL"_s);
    // Nine characters or more, for example "$12,345.00", means a five-figure amount.
    ASSERT_GE(sheet.text(testsupport::kQuoteSubTotalColumn, lastRow).size(), 9) << "five figures";

    // Matches plain amounts such as "8", "1,234" or "$12,345.67"; only cells like these are
    // checked for printing whole.
    static const QRegularExpression number(u"^\\$?[\\d,]+(\\.\\d+)?$"_s);
    const QString pdf = QDir(programPath(QString())).filePath(u"Quote grid.pdf"_s);
    // The columns a user hides first: the vendors and the reorder figures.
    const int hiddenFirst[] = {15, 14, 13, 12, 11, 10};
    // Seven column counts times two options gives fourteen prints.
    for (int shown = 19; shown >= 13; --shown) {
        for (int c = 1; c <= 19; ++c) {
            // The first 19 - shown entries are hidden: 19 shown hides none, 16 hides 15, 14 and
            // 13, and 13 hides all six.
            sheet.setColumnHidden(c, std::count(hiddenFirst, hiddenFirst + (19 - shown), c) > 0);
        }
        for (const int option : {1, 2}) {
            SCOPED_TRACE(QString(u"%1 columns, option %2"_s).arg(shown).arg(option).toStdString());
            QFile::remove(pdf);
            ui::PrintDialogResult intoFile = accepted();
            intoFile.outputFile = pdf;
            choose(false, true, true, false, option);
            dialogs.expectPrint(intoFile);
            frmPrintOptions::instance().PrintDG();
            // Verified on each round, so an unmet dialog expectation is reported under this
            // round's trace.
            dialogs.verify();
            const int pages = testsupport::pdfPageCount(pdf);
            ASSERT_GE(pages, 1);
            std::vector<QSet<QString>> words;
            for (int p = 1; p <= pages; ++p) {
                const QString text = testsupport::pdfText(pdf, p);
                // U+2026 is the ellipsis that a cut-off cell would print.
                EXPECT_FALSE(text.contains(QChar(0x2026))) << "page " << p << " cuts a cell:\n"
                                                           << text.toStdString();
                const QStringList list = text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
                // Pages are kept as sets of whitespace-separated words, so only an amount printed
                // in one piece matches exactly.
                words.emplace_back(list.begin(), list.end());
                // The labels of the rows, under their heading, on every page.
                for (const QString &label : {u"PartNumber"_s, u"APL-1010"_s, u"TOTAL"_s, u"GRAND"_s}) {
                    EXPECT_TRUE(words.back().contains(label))
                        << "page " << p << " lacks " << label.toStdString() << ":\n"
                        << text.toStdString();
                }
            }
            int printedColumns = 0;
            for (int c = 1; c <= 19; ++c) {
                if (sheet.columnHidden(c)) {
                    continue;
                }
                ++printedColumns;
                // Row 0 holds the column's heading.
                const QString heading = sheet.text(c, 0);
                bool found = false;
                for (const QSet<QString> &page : words) {
                    if (!page.contains(heading)) {
                        continue;
                    }
                    found = true;
                    // Every numeric cell of the column must appear whole on each page that carries
                    // its heading.
                    for (int r = 1; r <= lastRow; ++r) {
                        const QString cell = sheet.text(c, r);
                        if (number.match(cell).hasMatch()) {
                            EXPECT_TRUE(page.contains(cell)) << heading.toStdString() << " row " << r << ": "
                                                             << cell.toStdString() << " is not whole";
                        }
                    }
                }
                EXPECT_TRUE(found) << "no page is headed " << heading.toStdString();
            }
            EXPECT_EQ(printedColumns, shown);
        }
    }
}

} // namespace
