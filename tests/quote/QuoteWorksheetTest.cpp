// The quote worksheet's commands in the running program: loading an inventory source, Find, Paste
// Selection, the write-back, the zoomed master grid, the Edit menu's clipboard commands, the grid
// editing buttons and the totals buttons, with their messages.

#include "tests/frame/FrameFixture.h"

#include "components/spread/widget/vaSpread.h"
#include "quote/frmMasterZoom.h"
#include "shell/common/Registry.h"
#include "shell/rules/QuoteLayout.h"
#include "shell/widgets/MaskEdBox.h"
#include "tests/quote/FindTexts.h"
#include "tests/support/InventoryFixture.h"
#include "tests/support/UserInput.h"
#include "windows/frmPreferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::FrameTest;
using namespace quotetest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Prompt the pattern search shows, matched in full by expectInput, so its \r breaks and wording
// must match the program's own text exactly.
const QString kPatternPrompt = u"Enter Record Name. In your search for a Part Number,\r"
                               u"you may enter up to the first four characters you know exist in the Part "
                               u"Number you seek.\rSee Help for more information on Pattern Searches."_s;
// Closing message of a pattern search: it follows a cancelled match question, an answer of 1 after
// the last match, or a pattern that matches nothing.
const QString kNoMore = u"Either you have canceled the search, or \rthere are no more Part Numbers \r"
                        u"matching the Pattern you provided.\rBe sure to check for Case Sensitivity."_s;
// Shown when Find is clicked in a window whose source got no part-number index;
// EachWindowFindsInTheSourceItShows triggers it with a two-record source.
const QString kNoIndex =
    u"The part numbers of the inventory source shown here are not indexed, so they cannot be "
    u"searched.\r\nA source is indexed when it holds at least three records."_s;
// Asked when a window holding unwritten master-grid edits closes; the tests answer Yes, which
// attempts the write and reports any failure.
const QString kMasterQuestion = u"The data has changed in the Master Grid. Do you wish to save it?"_s;
// Asked by the + L & T & T button before it checks anything else; the answer is kept as the
// window's LaborHours.
const QString kHoursPrompt = u"Please Enter The Number Of Hours Needed\rTo Complete The Job."_s;

// Builds the question shown for each pattern match, with the found part number placed between
// fixed text, so an expectation must name the exact part, case included (AB1 and ab1 give
// different prompts).
QString matchPrompt(const QString &part)
{
    return u"Match Found!\rPart Number: "_s + part +
           u"\rDo you wish to look at another matching Part Number?\rEnter Numeric Values 1 For 'Yes' or 2 "
           u"For "
           u"'No'"_s;
}

// Asked whenever a file other than the remembered inventory source is opened; Cancel leaves the
// window without a source, OK loads the file and makes it the remembered one.
QString changeQuestion()
{
    return u"The file you are attempting to load is\r\nnot the same Inventory database you opened "
           u"previously.\r\n"
           u"To ensure reporting consistancy the user is encouraged to use only one\rdatabase of inventory.\r"
           u"If you are attempting to access more than one inventory database,\rthe program will only "
           u"remember "
           u"the most\rrecently used inventory database. Using more than one adds confusion when attempting\r"
           u"to report on quotes which have been created from different sources.\r\nIf you wish to change to "
           u"the new inventory database you have just selected click [OK].\r\nOtherwise, click [CANCEL]."_s;
}

// Reads a cell's text by column, then row; row 0 is the header row, so (18, 0) holds the
// "RetailPrice" heading.
QString text(const vaSpread *grid, int col, int row)
{
    return grid->sheet()->text(col, row);
}

// Selects whole rows row to row2 across every column; the Row, Row2, Col and Col2 properties are
// set before Action because the select-block action reads them.
void selectRows(vaSpread *grid, int row, int row2)
{
    grid->setRow(row);
    grid->setRow2(row2);
    grid->setCol(1);
    grid->setCol2(grid->MaxCols());
    grid->setAction(vaSpread::ActionSelectBlock);
}

// Makes one cell active; Clear Cell, Hide Column and the column-inserting buttons act on the
// active cell rather than on a block.
void activate(vaSpread *grid, int col, int row)
{
    grid->setCol(col);
    grid->setRow(row);
    grid->setAction(vaSpread::ActionActivateCell);
}

// Clicks Update and waits, as the user does, until it can be clicked again: the write has ended.
void update(QPushButton *button)
{
    button->click();
    // Waits up to 30 seconds for the button to be enabled again, since Update disables it while
    // its write runs and enables it when the write has ended.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
}

// Reads one value the program stores under Appname "Varnol", section "InventoryDB"; RegGet fills
// Setting, which is returned whatever it holds.
QString setting(const QString &key)
{
    Registry r;
    r.Appname = u"Varnol"_s;
    r.Section = u"InventoryDB"_s;
    r.Key = key;
    r.RegGet();
    return r.Setting;
}

// Fixture for the quote worksheet: windows are made through the main form, inventory files are
// written into the program folder, and each expected dialog is queued on `dialogs` before the
// click that raises it, in the order the dialogs appear.
class QuoteWorksheetTest : public FrameTest {
protected:
    // Quote windows 1 to `count`, none holding a source.
    void open(int count)
    {
        // start() opens window 1; each File New adds the next, so open(3) leaves windows 1, 2 and
        // 3.
        start();
        for (int i = 2; i <= count; ++i) {
            mainForm().mnuFileNew_Click();
        }
    }
    // An inventory of `records` made-up records; `parts` replace the first part numbers.
    QString inventory(const QString &name, int records = 6, const QStringList &parts = {})
    {
        // Writes an 18-column sheet; the part numbers sit in column 2 from row 1 down, because row
        // 0 holds the headers, so `parts` overwrite rows 1, 2 and so on in order.
        QString path = programPath(name);
        spread::Sheet sheet(18, 0);
        testsupport::fillInventory(sheet, records);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            sheet.setText(2, int(i) + 1, parts[i]);
        }
        QString error;
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a value; a failed write is logged with the saver's reason.
        EXPECT_TRUE(sheet.saveToFile(path, &error)) << error.toStdString();
        return path;
    }
    // File Open >> in window n, choosing `path`.
    void fileOpen(int n, const QString &path)
    {
        // The open-file answer is queued before the click, since the dialog takes it from the
        // queue while the click runs.
        dialogs.expectOpenFile(path);
        child(n)->cmdFileOpen()->click();
    }
    void find(int n, const QString &method) { find(n, method, {}); }
    // Queues the answer to the search-method question, then lets `after` queue the dialogs that
    // follow in the order they appear, and only then clicks Find, so every dialog of the search is
    // already answered.
    void find(int n, const QString &method, const std::function<void()> &after)
    {
        dialogs.expectInput(kChoosePrompt, u"Choose Search Method"_s, method);
        if (after) {
            after();
        }
        child(n)->cmdFind()->click();
    }
    // Fills the preferences form: two tax names with their percentages, an unchecked Check1, the
    // labor rate and whether labor is taxed; the totals buttons read these values when they are
    // clicked.
    static void setPreferences(const QString &percent1, const QString &percent2, const QString &rate,
                               bool laborTaxed = false)
    {
        frmPreferences &p = frmPreferences::instance();
        p.Text1()->setText(u"GST"_s);
        p.Combo1()->setEditText(percent1);
        p.Text2()->setText(u"PST"_s);
        p.Combo2()->setEditText(percent2);
        p.Check1()->setChecked(false);
        p.mskRate()->setText(rate);
        p.Check2()->setChecked(laborTaxed);
    }
};

TEST_F(QuoteWorksheetTest, FileOpenLoadsIndexesAndRemembersTheSource)
{
    start();
    const QString path = inventory(u"Stock.VSF"_s, 8);
    // Checks the open dialog's title, file filter and starting folder before handing back the
    // chosen path.
    dialogs.expectOpenFile(path, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open"_s);
        EXPECT_EQ(r.filter, u"Varnol files (*.VSF)|*.VSF"_s);
        EXPECT_EQ(r.folder, programFolder());
    });
    frmVDoc *w = child(1);
    w->cmdFileOpen()->click();

    EXPECT_EQ(w->Text9()->text(), path);
    EXPECT_EQ(table().ChildSourceFile(1), path);
    EXPECT_EQ(table().InventorySourceFile(), path);
    EXPECT_TRUE(table().InventoryOpened());
    // Eight records load as data rows 1 to 8, and the index holds one entry per record, which
    // gives the 8 checked below.
    EXPECT_EQ(w->vaSpread1()->LastDataRow(), 8);
    // Loading a source also copies the master grid's header row into the quote grid, so column 18
    // of row 0 carries the retail-price heading.
    EXPECT_EQ(text(w->vaSpread2(), 18, 0), u"RetailPrice"_s);
    ASSERT_NE(w->partNumberIndex(), nullptr);
    EXPECT_EQ(w->partNumberIndex()->size(), 8);
    EXPECT_EQ(setting(u"SourceFile"_s), path);
    EXPECT_EQ(setting(u"PartNumber"_s), u"PartNumber"_s);
    EXPECT_EQ(setting(u"RetailPrice"_s), u"RetailPrice"_s);
    // A loaded window cannot open another source; Find, Paste Selection and Update become
    // available.
    EXPECT_FALSE(w->cmdFileOpen()->isEnabled());
    EXPECT_TRUE(w->cmdFind()->isEnabled());
    EXPECT_TRUE(w->cmdPasteSelection()->isEnabled());
    EXPECT_TRUE(w->cmdUpdate()->isEnabled());

    // Once every window has closed, another file is asked about; Cancel loads nothing.
    w->close();
    flush();
    mainForm().mnuFileNew_Click();
    const int n = openNumbers().constFirst();
    // A file whose name differs only in case is still a different file, so opening it asks the
    // change question.
    const QString other = inventory(u"stock.vsf"_s, 4);
    dialogs.expectOpenFile(other);
    dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s,
                          Answer::Cancel);
    child(n)->cmdFileOpen()->click();
    // Cancel loads nothing: no path is shown, File Open stays enabled and the remembered source is
    // unchanged.
    EXPECT_TRUE(child(n)->Text9()->text().isEmpty());
    EXPECT_TRUE(child(n)->cmdFileOpen()->isEnabled());
    EXPECT_EQ(setting(u"SourceFile"_s), path);

    dialogs.expectOpenFile(other);
    // OK loads the four-record file, makes it the remembered source and indexes its four part
    // numbers.
    dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::OK);
    child(n)->cmdFileOpen()->click();
    EXPECT_EQ(child(n)->vaSpread1()->LastDataRow(), 4);
    EXPECT_EQ(setting(u"SourceFile"_s), other);
    ASSERT_NE(child(n)->partNumberIndex(), nullptr);
    EXPECT_EQ(child(n)->partNumberIndex()->size(), 4);
}

TEST_F(QuoteWorksheetTest, ASourceThatDoesNotLoadChangesNothing)
{
    open(2);
    const QString good = inventory(u"Good.VSF"_s);
    fileOpen(1, good);
    const QString damaged = programPath(u"Damaged.VSF"_s);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sheet at all");
    f.close();
    QString reason;
    // Each expected reason is taken from the Sheet loader itself, so the message matches whatever
    // the loader reports for a damaged file and for a missing one.
    ASSERT_FALSE(spread::Sheet().loadFromFile(damaged, &reason));
    QString missingReason;
    ASSERT_FALSE(spread::Sheet().loadFromFile(programPath(u"Gone.VSF"_s), &missingReason));

    // A damaged file is reported with code 75 and a missing one with code 53, each followed by the
    // loader's reason.
    const struct {
        QString path;
        QString box;
    } cases[] = {{damaged, u"75 Description: "_s + reason},
                 {programPath(u"Gone.VSF"_s), u"53 Description: "_s + missingReason}};
    // For each failing file the change question is answered OK, then the error appears; window 2
    // stays without a source and the remembered source, window 1's index and the setting all keep
    // the good file.
    for (const auto &c : cases) {
        dialogs.expectOpenFile(c.path);
        dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s,
                              Answer::OK);
        dialogs.expectMessage(c.box, Buttons::OK, Icon::Critical, u"frmVDoc.cmdFileOpen"_s);
        child(2)->cmdFileOpen()->click();
        EXPECT_TRUE(child(2)->Text9()->text().isEmpty());
        EXPECT_TRUE(table().ChildSourceFile(2).isEmpty());
        EXPECT_EQ(table().InventorySourceFile(), good);
        EXPECT_EQ(setting(u"SourceFile"_s), good);
        EXPECT_NE(child(1)->partNumberIndex(), nullptr);
        EXPECT_TRUE(child(2)->cmdFileOpen()->isEnabled());
        EXPECT_FALSE(child(2)->cmdFind()->isEnabled());
    }

    // A window made while the source no longer loads starts without it, ready to open one.
    ASSERT_TRUE(QFile::remove(good));
    // The new window's Form_Load tries to load the remembered Good.VSF, now deleted; the loader's
    // message names the file, so the missing-file reason is reused with the name swapped.
    dialogs.expectMessage(u"53 Description: "_s + missingReason.replace(u"Gone.VSF"_s, u"Good.VSF"_s),
                          Buttons::OK, Icon::Critical, u"frmVDoc, Form_Load"_s);
    mainForm().mnuFileNew_Click();
    frmVDoc *third = child(3);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->Text9()->text().isEmpty());
    EXPECT_TRUE(table().ChildSourceFile(3).isEmpty());
    EXPECT_TRUE(third->cmdFileOpen()->isEnabled());
    EXPECT_FALSE(third->cmdFind()->isEnabled());
}

TEST_F(QuoteWorksheetTest, EachWindowFindsInTheSourceItShows)
{
    open(2);
    // F-1, F-2 and F-3 take rows 1 to 3, so a specific search for F-3 must land on row 3.
    fileOpen(1, inventory(u"First.VSF"_s, 6, {u"F-1"_s, u"F-2"_s, u"F-3"_s}));
    // Window 2 loads a source too small to index: it cannot be searched, and window 1 still can.
    dialogs.expectOpenFile(inventory(u"Small.VSF"_s, 2));
    dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::OK);
    child(2)->cmdFileOpen()->click();
    EXPECT_EQ(child(2)->partNumberIndex(), nullptr);
    dialogs.expectMessage(kNoIndex, Buttons::OK, Icon::Information, u"Varnol"_s);
    child(2)->cmdFind()->click();
    find(1, u"1"_s,
         [this] { dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, u"F-3"_s); });
    EXPECT_EQ(child(1)->vaSpread1()->ActiveRow(), 3);
}

TEST_F(QuoteWorksheetTest, FindLocatesAPartNumberOrWalksThroughAPattern)
{
    start();
    // Rows 1 to 6 get B7, ABC, AB2, AB1, ab1 and C9, mixing case and order so the searches can
    // show case sensitivity and sorted walking.
    const QString path =
        inventory(u"Stock.VSF"_s, 6, {u"B7"_s, u"ABC"_s, u"AB2"_s, u"AB1"_s, u"ab1"_s, u"C9"_s});
    fileOpen(1, path);
    vaSpread *master = child(1)->vaSpread1();

    // Answers that choose no search end Find without a word.
    for (const QString &answer : {u"3"_s, u"0"_s, u"1.5"_s, QString(), u"one"_s}) {
        find(1, answer);
    }
    find(1, u"1"_s,
         [this] { dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, u"AB2"_s); });
    // AB2 was placed in row 3, and the part-number column is 2, so the active cell becomes (2, 3).
    EXPECT_EQ(std::pair(master->ActiveCol(), master->ActiveRow()), std::pair(2, 3));
    find(1, u"1"_s, [this] {
        // Ab2 differs from AB2 only in case, and the search is case-sensitive, so it reports that
        // the record doesn't exist.
        dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, u"Ab2"_s);
        dialogs.expectMessage(u"Sorry, that Record Doesn't Exist. Check for Case sensitivity."_s, Buttons::OK,
                              Icon::None, u"Varnol"_s);
    });

    // Every match in ascending order; 1 goes on, and after the last the closing message.
    find(1, u"2"_s, [this] {
        dialogs.expectInput(kPatternPrompt, u"Pattern Search For Record"_s, u"AB"_s);
        dialogs.expectInput(matchPrompt(u"AB1"_s), u"Pattern Matches"_s, u"1"_s);
        dialogs.expectInput(matchPrompt(u"AB2"_s), u"Pattern Matches"_s, u"1"_s);
        dialogs.expectInput(matchPrompt(u"ABC"_s), u"Pattern Matches"_s, u"1"_s);
        dialogs.expectMessage(kNoMore, Buttons::OK, Icon::Information, u"Varnol"_s);
    });
    EXPECT_EQ(master->ActiveRow(), 2);
    // 2 stops at the match shown.
    find(1, u"2"_s, [this] {
        dialogs.expectInput(kPatternPrompt, u"Pattern Search For Record"_s, u"AB"_s);
        dialogs.expectInput(matchPrompt(u"AB1"_s), u"Pattern Matches"_s, u"2"_s);
    });
    EXPECT_EQ(master->ActiveRow(), 4);
    // A cancelled match question, or no match at all, ends with the message.
    find(1, u"2"_s, [this] {
        // Lower-case ab matches only ab1; an empty answer to its question counts as cancelling and
        // brings the closing message.
        dialogs.expectInput(kPatternPrompt, u"Pattern Search For Record"_s, u"ab"_s);
        dialogs.expectInput(matchPrompt(u"ab1"_s), u"Pattern Matches"_s, QString());
        dialogs.expectMessage(kNoMore, Buttons::OK, Icon::Information, u"Varnol"_s);
    });
    find(1, u"2"_s, [this] {
        dialogs.expectInput(kPatternPrompt, u"Pattern Search For Record"_s, u"Z"_s);
        dialogs.expectMessage(kNoMore, Buttons::OK, Icon::Information, u"Varnol"_s);
    });
    // A pattern of five characters is not searched.
    find(1, u"2"_s,
         [this] { dialogs.expectInput(kPatternPrompt, u"Pattern Search For Record"_s, u"ABCDE"_s); });
}

TEST_F(QuoteWorksheetTest, PasteSelectionCopiesTheFirstSelectedRowIntoTheFirstFreeRow)
{
    open(2);
    const QString path = inventory(u"Stock.VSF"_s);
    fileOpen(1, path);
    frmVDoc *w = child(1);
    vaSpread *master = w->vaSpread1();
    vaSpread *quote = w->vaSpread2();

    // Rows 3 to 5 are selected, but only row 3 is pasted, into quote row 1, the first free row.
    selectRows(master, 3, 5);
    w->cmdPasteSelection()->click();
    EXPECT_EQ(text(quote, 2, 1), text(master, 2, 3));
    EXPECT_EQ(text(quote, 18, 1), text(master, 18, 3)); // the retail price's value, not its formula
    EXPECT_TRUE(quote->sheet()->formula(18, 1).isEmpty());
    // From a .VSF source, column 14 is left empty in the quote; the .txt case at the end shows it
    // copied.
    EXPECT_TRUE(text(quote, 14, 1).isEmpty()); // the vendor's number stays out of the quote
    EXPECT_TRUE(text(quote, 2, 2).isEmpty());
    // The paste goes through the clipboard, which still holds the copied row's part number
    // afterwards.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(text(master, 2, 3)));
    EXPECT_TRUE(table().Changed(1));
    EXPECT_FALSE(master->IsBlockSelected());

    // Quote row 1 is taken, so the next single row lands in row 2.
    selectRows(master, 1, 1);
    w->cmdPasteSelection()->click();
    EXPECT_EQ(text(quote, 2, 2), text(master, 2, 1));
    // A row whose part number was cleared is filled first.
    quote->sheet()->setText(2, 1, QString());
    selectRows(master, 6, 6);
    w->cmdPasteSelection()->click();
    EXPECT_EQ(text(quote, 2, 1), text(master, 2, 6));

    // Without a selected row: the message, and the window counts as changed.
    child(1)->quote().setChanged(false);
    dialogs.expectMessage(u"Please Select A Row First Before Attempting a Copy & Paste Operation."_s,
                          Buttons::OK, Icon::None, u"Varnol"_s);
    w->cmdPasteSelection()->click();
    EXPECT_TRUE(table().Changed(1));

    // Once the quote has its quantities, no more items.
    quote->sheet()->setText(19, 0, u"Qty"_s);
    child(1)->quote().setChanged(false);
    selectRows(master, 2, 2);
    dialogs.expectMessage(
        u"The proceedure to create a quote is to select\rall records from the inventory "
        u"database first\rand paste them into the Detail Grid.  Then you\rinsert your "
        u"Quantities column and SubTotals column.\rIf you tried to add an additional record "
        u"from the database,\rafter having inserted a Quantities Column and/or the "
        u"SubTotals\rcolumn in the Detail Grid, then you will not be permitted to add\rnew "
        u"records to your quote.\rIf you have made this mistake and you want to add more "
        u"records\ryou must start with a fresh new form by clicking on File/New."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    w->cmdPasteSelection()->click();
    EXPECT_TRUE(text(quote, 2, 4).isEmpty());
    EXPECT_FALSE(master->IsBlockSelected());
    // The refused paste leaves the quote unchanged, clears the master selection and does not mark
    // the window changed.
    EXPECT_FALSE(table().Changed(1));

    // From a file that is not an inventory source file the vendor's number comes along.
    dialogs.expectOpenFile(inventory(u"Stock.txt"_s));
    dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::OK);
    child(2)->cmdFileOpen()->click();
    selectRows(child(2)->vaSpread1(), 2, 2);
    child(2)->cmdPasteSelection()->click();
    EXPECT_EQ(text(child(2)->vaSpread2(), 14, 1), text(child(2)->vaSpread1(), 14, 2));
    EXPECT_FALSE(text(child(2)->vaSpread2(), 14, 1).isEmpty());
}

TEST_F(QuoteWorksheetTest, UpdateWritesTheFileAndReloadsOnlyTheWindowsShowingIt)
{
    open(2);
    const QString a = inventory(u"A.VSF"_s);
    const QString b = inventory(u"B.VSF"_s);
    // Window 2 shows B; window 1 then opens A, so A becomes the remembered source after the change
    // question.
    fileOpen(2, b);
    dialogs.expectOpenFile(a);
    dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::OK);
    child(1)->cmdFileOpen()->click();
    // A new window loads the remembered source, A, so windows 1 and 3 share a file while window 2
    // shows B.
    mainForm().mnuFileNew_Click(); // window 3 takes window 1's file, and writes its own edits back
    ASSERT_EQ(table().ChildSourceFile(3), a);
    EXPECT_TRUE(child(3)->cmdUpdate()->isEnabled());
    mainForm().mnuViewZoomMasterGrid_Click();
    frmMasterZoom &zoom = frmMasterZoom::instance();
    ASSERT_EQ(zoom.Text9()->text(), a);

    child(1)->vaSpread1()->sheet()->setText(8, 2, u"123.45"_s);
    // The CellChanged signal is emitted by hand so the window records the edit as a master-grid
    // change, as a user's edit would.
    emit child(1)->vaSpread1()->CellChanged(8, 2);
    child(3)->vaSpread1()->sheet()->setText(8, 3, u"77.00"_s); // window 3's own edit: not written
    emit child(3)->vaSpread1()->CellChanged(8, 3);
    const QString costInB = text(child(2)->vaSpread1(), 8, 2);
    ASSERT_TRUE(table().MasterChanged());

    // Window 1's Update writes only its own master grid, so its change flag clears while window
    // 3's unwritten edit stays pending.
    update(child(1)->cmdUpdate());
    EXPECT_FALSE(child(1)->masterChanged());
    EXPECT_TRUE(child(3)->masterChanged());
    spread::Sheet saved;
    ASSERT_TRUE(saved.loadFromFile(a));
    EXPECT_EQ(saved.text(8, 2), u"123.45"_s);
    EXPECT_NE(saved.text(8, 3), u"77.00"_s);
    // Each grid that shows A, window 1, window 3 and the zoom window's SS1, is reloaded with the
    // written cost.
    for (const vaSpread *grid : {child(1)->vaSpread1(), child(3)->vaSpread1(), zoom.SS1()}) {
        EXPECT_EQ(text(grid, 8, 2), u"123.45"_s);
    }
    // Window 3 keeps its own edit, joined to what was written.
    EXPECT_EQ(text(child(3)->vaSpread1(), 8, 3), u"77.00"_s);
    for (const vaSpread *grid : {child(1)->vaSpread1(), zoom.SS1()}) {
        EXPECT_EQ(text(grid, 8, 3), saved.text(8, 3));
    }
    // Window 2 and file B are untouched, because only windows showing the written file are
    // reloaded.
    EXPECT_EQ(text(child(2)->vaSpread1(), 8, 2), costInB);
    spread::Sheet other;
    ASSERT_TRUE(other.loadFromFile(b));
    EXPECT_EQ(other.text(8, 2), costInB);

    // A write the system refuses (a folder stands where the file was): reported, nothing reloaded.
    child(3)->vaSpread1()->sheet()->setText(8, 4, u"5.00"_s);
    emit child(3)->vaSpread1()->CellChanged(8, 4);
    child(1)->vaSpread1()->sheet()->setText(8, 2, u"99.00"_s);
    // A folder replaces file A, so the write must fail; the expected reason comes from a direct
    // saveToFile attempt on the same path.
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QDir().mkdir(a));
    QString reason;
    ASSERT_FALSE(child(1)->vaSpread1()->sheet()->saveToFile(a, &reason));
    dialogs.expectMessage(u"75 "_s + reason, Buttons::OK, Icon::Critical, u"frmVDoc.cmdUpdate"_s);
    update(child(1)->cmdUpdate());
    // After the failed write nothing is reloaded: the master grid stays changed, window 3 keeps
    // its 5.00 edit and the zoom grid still shows 123.45.
    EXPECT_TRUE(table().MasterChanged());
    EXPECT_EQ(text(child(3)->vaSpread1(), 8, 4), u"5.00"_s);
    EXPECT_EQ(text(zoom.SS1(), 8, 2), u"123.45"_s);

    // The closing question's Yes reports the same and keeps the master grid changed.
    dialogs.expectMessage(kMasterQuestion, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(u"75 "_s + reason, Buttons::OK, Icon::Critical, u"Childform.SaveChangesToFile"_s);
    child(3)->close();
    flush();
    EXPECT_TRUE(table().MasterChanged());
}

TEST_F(QuoteWorksheetTest, UpdateWritesFromACopyWhileTheWindowGoesOn)
{
    start();
    const QString a = inventory(u"A.VSF"_s);
    fileOpen(1, a);
    vaSpread *master = child(1)->vaSpread1();
    master->sheet()->setText(8, 2, u"123.45"_s);
    emit master->CellChanged(8, 2);

    // Update comes back at once; it can be clicked again once the write has ended. What is changed
    // meanwhile is not written, and stays changed.
    child(1)->cmdUpdate()->click();
    EXPECT_FALSE(child(1)->cmdUpdate()->isEnabled());
    master->sheet()->setText(8, 3, u"67.89"_s);
    emit master->CellChanged(8, 3);
    QTRY_VERIFY_WITH_TIMEOUT(child(1)->cmdUpdate()->isEnabled(), 30000);
    spread::Sheet saved;
    ASSERT_TRUE(saved.loadFromFile(a));
    EXPECT_EQ(saved.text(8, 2), u"123.45"_s);
    EXPECT_NE(saved.text(8, 3), u"67.89"_s);
    EXPECT_EQ(text(master, 8, 3), u"67.89"_s);
    EXPECT_TRUE(table().MasterChanged());

    // Closing the window while its Update writes waits for the write: nothing is asked or lost.
    child(1)->cmdUpdate()->click();
    child(1)->close();
    flush();
    ASSERT_TRUE(saved.loadFromFile(a));
    EXPECT_EQ(saved.text(8, 3), u"67.89"_s);
    EXPECT_FALSE(table().MasterChanged());
}

TEST_F(QuoteWorksheetTest, ASourceThatIsNotAnInventoryFileIsNotWrittenAndSaysSo)
{
    start();
    const QString path = inventory(u"Stock.txt"_s);
    fileOpen(1, path);
    child(1)->vaSpread1()->sheet()->setText(8, 1, u"1.00"_s);
    emit child(1)->vaSpread1()->CellChanged(8, 1);
    // The message names the source path and is shown both by Update and by the Yes answer to the
    // closing question, so it is built once.
    const QString notWritten =
        u"The changes in the Master Grid have not been written to\r\n"_s + path +
        u"\r\nbecause it is not an inventory source file (its name does not end in .VSF)."_s;
    dialogs.expectMessage(notWritten, Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    update(child(1)->cmdUpdate());
    EXPECT_TRUE(table().MasterChanged());
    dialogs.expectMessage(kMasterQuestion, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(notWritten, Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    child(1)->close();
    flush();
    EXPECT_FALSE(table().MasterChanged()); // the window has gone, and its changes with it
    spread::Sheet unchanged;
    ASSERT_TRUE(unchanged.loadFromFile(path));
    EXPECT_NE(unchanged.text(8, 1), u"1.00"_s);
}

TEST_F(QuoteWorksheetTest, ZoomWindowShowsTheSourceAndWritesOnlyItsOwnFile)
{
    start();
    // Shown before any source is loaded: an empty grid with nothing to search, copy or write.
    mainForm().mnuViewZoomMasterGrid_Click();
    frmMasterZoom *zoom = &frmMasterZoom::instance();
    EXPECT_EQ(zoom->windowTitle(), u"Master Grid"_s);
    EXPECT_EQ(zoom->SS1()->MaxCols(), 26);
    EXPECT_EQ(zoom->SS1()->MaxRows(), 500);
    EXPECT_TRUE(zoom->Text9()->text().isEmpty());
    for (const QPushButton *b : {zoom->cmdFind(), zoom->cmdPasteSelection(), zoom->cmdUpdate()}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    const QString a = inventory(u"A.VSF"_s);
    fileOpen(1, a);
    // A zoom window already loaded does not pick up a source opened later; it is closed and made
    // again to show file A with its six records.
    EXPECT_TRUE(zoom->Text9()->text().isEmpty()); // loaded before: it keeps what it had
    zoom->close();
    flush();
    ASSERT_FALSE(frmMasterZoom::isLoaded());
    mainForm().mnuViewZoomMasterGrid_Click();
    zoom = &frmMasterZoom::instance();
    EXPECT_EQ(zoom->Text9()->text(), a);
    EXPECT_EQ(zoom->SS1()->LastDataRow(), 6);
    EXPECT_TRUE(zoom->cmdUpdate()->isEnabled());

    // Pasted from the zoom window into the active quote window, which is not marked changed.
    selectRows(zoom->SS1(), 2, 4);
    zoom->cmdPasteSelection()->click();
    EXPECT_EQ(text(child(1)->vaSpread2(), 2, 1), text(zoom->SS1(), 2, 2));
    EXPECT_FALSE(table().Changed(1));

    // The quote windows move to another file; the zoom window's Update writes the file it showed.
    zoom->cmdClose()->click();
    EXPECT_FALSE(zoom->isVisible());
    child(1)->close();
    flush();
    mainForm().mnuFileNew_Click();
    const int n = openNumbers().constFirst();
    const QString b = inventory(u"B.VSF"_s, 6);
    dialogs.expectOpenFile(b);
    dialogs.expectMessage(changeQuestion(), Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::OK);
    child(n)->cmdFileOpen()->click();
    const QString costInB = text(child(n)->vaSpread1(), 8, 1);
    // The zoom grid's edit to A is written by its own Update, while file B and the window showing
    // B keep their cost.
    zoom->SS1()->sheet()->setText(8, 1, u"4321.00"_s);
    update(zoom->cmdUpdate());
    spread::Sheet fileA;
    spread::Sheet fileB;
    ASSERT_TRUE(fileA.loadFromFile(a));
    ASSERT_TRUE(fileB.loadFromFile(b));
    EXPECT_EQ(fileA.number(8, 1), 4321.0);
    EXPECT_EQ(fileB.text(8, 1), costInB);
    EXPECT_EQ(text(child(n)->vaSpread1(), 8, 1), costInB);
    EXPECT_FALSE(table().MasterChanged());

    // With no quote window holding a source, Find has no part-number column to go by.
    child(n)->close();
    flush();
    dialogs.expectMessage(u"91Object variable or With block variable not set"_s, Buttons::OK, Icon::Critical,
                          u"frmMasterZoom, cmdFind"_s);
    zoom->cmdFind()->click();
}

TEST_F(QuoteWorksheetTest, EditMenuCutsCopiesAndPastesTheSelectedBlock)
{
    start();
    fileOpen(1, inventory(u"Stock.VSF"_s));
    frmVDoc *w = child(1);
    vaSpread *master = w->vaSpread1();
    vaSpread *quote = w->vaSpread2();

    // Both grids hold a block: the master grid's is copied; neither keeps its selection.
    master->setRow(2);
    master->setRow2(2);
    master->setCol(2);
    master->setCol2(3);
    master->setAction(vaSpread::ActionSelectBlock);
    selectRows(quote, 1, 1);
    mainForm().tbToolBar_ButtonClick(u"Copy"_s);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), text(master, 2, 2) + u'\t' + text(master, 3, 2));
    EXPECT_FALSE(master->IsBlockSelected());
    EXPECT_FALSE(quote->IsBlockSelected());

    // A quote block of row 5, columns 4 and 5 receives the two copied cells in order.
    quote->setRow(5);
    quote->setRow2(5);
    quote->setCol(4);
    quote->setCol2(5);
    quote->setAction(vaSpread::ActionSelectBlock);
    mainForm().mnuEditPaste_Click();
    EXPECT_EQ(text(quote, 4, 5), text(master, 2, 2));
    EXPECT_EQ(text(quote, 5, 5), text(master, 3, 2));
    // The Row, Col, Row2 and Col2 properties still describe the pasted block, so setting the
    // action again reselects it for Cut.
    quote->setAction(vaSpread::ActionSelectBlock); // the same block again
    mainForm().mnuEditCut_Click();
    EXPECT_TRUE(text(quote, 4, 5).isEmpty());

    // With no block left in either grid, each toolbar command shows the same message with its own
    // word, then a full stop.
    for (const QString &word : {u"Cut"_s, u"Copy"_s, u"Paste"_s}) {
        dialogs.expectMessage(u"Please Select a Row or Block of Cells First Before Attempting to "_s + word +
                                  u'.',
                              Buttons::OK, Icon::None, u"Varnol"_s);
        mainForm().tbToolBar_ButtonClick(word);
    }
    // With no quote window open there is nothing selected either.
    w->close();
    flush();
    dialogs.expectMessage(u"Please Select a Row or Block of Cells First Before Attempting to Copy."_s,
                          Buttons::OK, Icon::None, u"Varnol"_s);
    mainForm().mnuEditCopy_Click();
    EXPECT_TRUE(openNumbers().isEmpty());
}

TEST_F(QuoteWorksheetTest, EditingButtonsClearAndHideQuoteCells)
{
    start();
    frmVDoc *w = child(1);
    vaSpread *quote = w->vaSpread2();
    spread::Sheet &q = *quote->sheet();
    // Row 0 holds the headers; column 3 is hidden and headed "Hidden", which Unhide Columns leaves
    // hidden.
    q.setText(1, 0, u"PartNumber"_s);
    q.setText(3, 0, u"Hidden"_s);
    q.setColumnHidden(3, true);
    q.setText(1, 1, u"AB1"_s);
    q.setCellType(2, 2, spread::CellType::Float);
    q.setText(2, 2, u"12.5"_s);

    // Clear Block with nothing selected shows a message; after a whole-row selection it empties
    // row 1 and drops the selection.
    dialogs.expectMessage(u"No Cells Have Been Selected!"_s, Buttons::OK, Icon::None, u"Varnol"_s);
    w->cmdClearBlock()->click();
    selectRows(quote, 1, 1);
    w->cmdClearBlock()->click();
    EXPECT_TRUE(q.isEmpty(1, 1));
    EXPECT_FALSE(quote->IsBlockSelected());

    // Clear Cell empties only the active cell's contents, keeping its Float type.
    activate(quote, 2, 2);
    w->cmdClearCell()->click();
    EXPECT_TRUE(q.isEmpty(2, 2));
    EXPECT_EQ(q.cellType(2, 2), spread::CellType::Float); // its format stays

    // Hide Column hides the active cell's column; Unhide Columns shows it again but leaves any
    // column headed "Hidden".
    activate(quote, 4, 1);
    w->cmdHideColumn()->click();
    EXPECT_TRUE(q.columnHidden(4));
    w->cmdUnhideColumns()->click();
    EXPECT_FALSE(q.columnHidden(4));
    EXPECT_TRUE(q.columnHidden(3)); // "Hidden" stays hidden

    w->Text2()->setText(u"shown"_s);
    // Clear Grid empties headers and cells, sets cells back to Text with a maximum length of 60,
    // empties Text2 and takes away the "Hidden" heading, so column 3 can then be unhidden.
    w->cmdClearGrid()->click();
    EXPECT_TRUE(q.isEmpty(1, 0));
    EXPECT_EQ(q.cellType(2, 2), spread::CellType::Text);
    EXPECT_EQ(q.textSettings(5, 7).maxLength, 60);
    EXPECT_TRUE(w->Text2()->text().isEmpty());
    w->cmdUnhideColumns()->click();
    EXPECT_FALSE(q.columnHidden(3)); // no header reads "Hidden" any more
}

// After Clear Grid the window builds a quote again as a new window does: the next Paste Selection
// brings the price list's header row with the row, and + Qty Column inserts its column.
TEST_F(QuoteWorksheetTest, AClearedGridBuildsAQuoteAsANewWindowDoes)
{
    open(1);
    fileOpen(1, inventory(u"Stock.VSF"_s));
    // The second window opens on the same price list, and its first build is the reference the
    // cleared window must match.
    mainForm().mnuFileNew_Click(); // a new window on the same price list: what a cleared one must match
    // Pastes master row 3, then adds the quantities column at column 19, the order a quote is
    // built in.
    const auto build = [](frmVDoc *w) {
        selectRows(w->vaSpread1(), 3, 3);
        testsupport::click(w->cmdPasteSelection());
        activate(w->vaSpread2(), 19, 1);
        testsupport::click(w->cmdAddQtyColumn());
    };
    frmVDoc *cleared = child(1);
    // Each window is made active before its build, since the build runs through that window's
    // buttons.
    mainForm().mdiArea()->setActiveSubWindow(cleared);
    build(cleared);
    testsupport::click(cleared->cmdClearGrid());
    // After Clear Grid the header row is empty, so the next paste must bring the headers back.
    ASSERT_TRUE(cleared->vaSpread2()->sheet()->isEmpty(2, 0));
    build(cleared);
    mainForm().mdiArea()->setActiveSubWindow(child(2));
    build(child(2));

    const spread::Sheet &q = *cleared->vaSpread2()->sheet();
    const spread::Sheet &fresh = *child(2)->vaSpread2()->sheet();
    EXPECT_EQ(q.text(2, 0), u"PartNumber"_s);
    EXPECT_EQ(q.text(19, 0), u"Qty"_s);
    EXPECT_EQ(q.text(2, 1), text(cleared->vaSpread1(), 2, 3)); // the item under its header
    // Rows 0 to 2 and every column's width must equal the fresh window's, showing the cleared
    // window rebuilt its layout in the same way.
    for (int c = 1; c <= fresh.maxCols(); ++c) {
        for (int r = 0; r <= 2; ++r) {
            EXPECT_EQ(q.text(c, r), fresh.text(c, r)) << c << ", " << r;
        }
        EXPECT_EQ(q.columnWidth(c), fresh.columnWidth(c)) << c;
    }
}

// Hide Column and Unhide Columns change the quote: a saved quote asks before it closes, and Yes
// saves the columns as shown.
TEST_F(QuoteWorksheetTest, HidingAndShowingColumnsAreChangesToTheQuote)
{
    open(1);
    fileOpen(1, inventory(u"Stock.VSF"_s));
    selectRows(child(1)->vaSpread1(), 1, 1);
    testsupport::click(child(1)->cmdPasteSelection());
    const QString path = programPath(u"Data/Jones.VTS"_s);
    // The quote is saved first so that it starts unchanged and later Yes answers have a file to
    // write.
    ASSERT_TRUE(child(1)->quote().saveAs(path).ok());
    child(1)->setWindowTitle(path.toUpper());
    const QString question = u"The text in the Detail Grid containing["_s + path +
                             u"] has changed.\r\nDo you want to save the changes?"_s;

    const struct {
        const char *button;
        bool hidden; // column 3 in the saved quote
    } steps[] = {{"cmdHideColumn", true}, {"cmdUnhideColumns", false}};
    // After each close the file is opened again, and the window number OpenQuoteFile returns is
    // used for the next step.
    int n = 1;
    for (const auto &step : steps) {
        ASSERT_FALSE(table().Changed(n)) << step.button;
        activate(child(n)->vaSpread2(), 3, 1);
        testsupport::click(child(n)->findChild<QPushButton *>(QString::fromLatin1(step.button)));
        EXPECT_TRUE(table().Changed(n)) << step.button;
        // Closing the changed quote asks the question; Yes saves, and reading the file back shows
        // column 3 hidden after Hide Column and shown after Unhide Columns.
        dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
        mainForm().menuItem(u"mnuFileClose"_s)->trigger();
        flush();
        vaSpread saved;
        ASSERT_TRUE(saved.LoadSheetFile(path));
        EXPECT_EQ(saved.sheet()->columnHidden(3), step.hidden) << step.button;
        n = mainForm().OpenQuoteFile(path);
        ASSERT_NE(n, 0);
    }
}

TEST_F(QuoteWorksheetTest, TotalsButtonsCheckThePreferencesFirst)
{
    start();
    fileOpen(1, inventory(u"Stock.VSF"_s));
    frmVDoc *w = child(1);
    selectRows(w->vaSpread1(), 1, 1);
    w->cmdPasteSelection()->click();
    vaSpread *quote = w->vaSpread2();

    // Both tax rates at 0 and no labor rate: each totals button shows its own message and the
    // quote stays as it was, its column 1 heading still "ProductLine".
    setPreferences(u"0"_s, u"0"_s, QString());
    dialogs.expectMessage(u"Before you can use the +T and T button you must define your tax settings in "
                          u"Setup\\frmPreferences."_s,
                          Buttons::OK, Icon::None, u"Varnol"_s);
    w->cmdAddTandT()->click();
    dialogs.expectMessage(
        u"Before you can use the '+T and T' button or the '+ L & T & T' button\ryou must define "
        u"your tax settings and Labor Cost settings in Setup\\frmPreferences."_s,
        Buttons::OK, Icon::None, u"Varnol"_s);
    w->cmdAddLAndTAndT()->click();
    EXPECT_EQ(text(quote, 1, 0), u"ProductLine"_s);

    // The hours are asked before anything else is checked, and kept.
    setPreferences(u"7"_s, u"0"_s, u"45"_s);
    dialogs.expectInput(kHoursPrompt, u"Labor Cost Calculation"_s, u"3"_s);
    dialogs.expectMessage(u"SubTotal Column doesn't exist."_s, Buttons::OK, Icon::None, u"Varnol"_s);
    w->cmdAddLAndTAndT()->click();
    EXPECT_EQ(w->LaborHours(), 3.0F);
    EXPECT_EQ(text(quote, 1, 0), u"ProductLine"_s); // refused: the quote is as it was

    // A second rate that is not a number: the type error, and no summary row.
    activate(quote, 19, 1);
    w->cmdAddQtyColumn()->click();
    quote->sheet()->setText(19, 1, u"2"_s);
    activate(quote, 20, 1);
    w->cmdAddSubTC()->click();
    ASSERT_EQ(text(quote, 20, 0), u"SubTotal"_s);
    setPreferences(u"7"_s, u"x"_s, u"45"_s);
    activate(quote, 1, 2);
    selectRows(quote, 2, 2);
    // A second rate of "x" gives error 13 in cmdAddTandT and writes no summary row; with 0 the
    // TOTAL COST label appears in row 2.
    dialogs.expectMessage(u"13 Type mismatch"_s, Buttons::OK, Icon::Critical, u"cmdAddTandT"_s);
    w->cmdAddTandT()->click();
    EXPECT_TRUE(quote->sheet()->isEmpty(1, 2));
    setPreferences(u"7"_s, u"0"_s, u"45"_s);
    w->cmdAddTandT()->click();
    EXPECT_EQ(text(quote, 1, 2), u"TOTAL COST"_s);
}

} // namespace

namespace {

// A quote built from the demo price list the program ships, saved, opened again and read back.
TEST_F(QuoteWorksheetTest, DemoQuoteRoundTripKeepsItsFigures)
{
    start();
    const QString demo = programPath(u"VDemo.VSF"_s);
    // The shipped demo price list is copied into the program folder and opened from there, so the
    // test never writes to the shipped file.
    ASSERT_TRUE(QFile::copy(testsupport::shippedSource(u"VDemo.VSF"_s), demo));
    fileOpen(1, demo);
    frmVDoc *w = child(1);
    vaSpread *master = w->vaSpread1();
    vaSpread *quote = w->vaSpread2();

    // Each part is found by a specific search, checked in column 2 of the active row, and its row
    // pasted, filling quote rows 1 to 3.
    for (const QString &part : {u"APL-1140"_s, u"HW-3205"_s, u"AV-2110"_s}) {
        find(1, u"1"_s, [&] { dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, part); });
        ASSERT_EQ(text(master, 2, master->ActiveRow()), part);
        selectRows(master, master->ActiveRow(), master->ActiveRow());
        w->cmdPasteSelection()->click();
    }
    // Retail price = cost / (1 - margin): 21.40 / 0.60, 24.60 / 0.58 and 219.00 / 0.65.
    EXPECT_EQ(text(quote, 18, 1), u"35.67"_s);
    EXPECT_EQ(text(quote, 18, 2), u"42.41"_s);
    EXPECT_EQ(text(quote, 18, 3), u"336.92"_s);

    activate(quote, 19, 1);
    w->cmdAddQtyColumn()->click();
    // Quantities 2, 1 and 3 go into rows 1 to 3, each with CellChanged emitted as a user edit
    // would.
    for (const auto &[row, qty] : {std::pair{1, u"2"_s}, std::pair{2, u"1"_s}, std::pair{3, u"3"_s}}) {
        quote->sheet()->setText(19, row, qty);
        emit quote->CellChanged(19, row);
    }
    activate(quote, 20, 1);
    w->cmdAddSubTC()->click();
    // Tax rates of 7 % and 1.5 % and a labor rate of 45 feed + L & T & T, which puts its summary
    // rows from row 4 on for 2.5 hours.
    setPreferences(u"7"_s, u"1.5"_s, u"45"_s);
    activate(quote, 1, 4);
    selectRows(quote, 4, 4);
    dialogs.expectInput(kHoursPrompt, u"Labor Cost Calculation"_s, u"2.5"_s);
    w->cmdAddLAndTAndT()->click();
    // Row 7 is the S & H row, whose amount is typed in by hand.
    quote->sheet()->setText(19, 7, u"25.00"_s); // shipping and handling
    emit quote->CellChanged(19, 7);

    const QString path = programPath(u"Data/DEMO QUOTE.VTS"_s);
    // Saving asks the client question first; Yes leads to the save dialog, which is answered with
    // the quote's path.
    dialogs.expectMessage(clientQuestion(), ui::Buttons::YesNoCancel, ui::Icon::None, u"Varnol"_s,
                          ui::Answer::Yes);
    dialogs.expectSaveFile(path);
    ASSERT_TRUE(mainForm().FileSaveAs());
    w->close();
    flush();
    // The window is closed and the quote reopened from disk, so everything checked below was read
    // back from the file.
    const int n = mainForm().OpenQuoteFile(path);
    ASSERT_NE(n, 0);
    const spread::Sheet &q = *child(n)->vaSpread2()->sheet();

    const QStringList labels{u"APL-1140"_s, u"HW-3205"_s, u"AV-2110"_s, u"TOTAL COST"_s, u"GST"_s,
                             u"PST"_s,      u"S & H"_s,   u"LABOR"_s,   u"GRAND TOTAL"_s};
    // 2 x 35.67, 1 x 42.41, 3 x 336.92; 7 % and 1.5 % of 1124.51 (78.7157 and 16.86765, each
    // rounded once to cents); 2.5 hours at 45.00; the grand total is the sum of the amounts shown,
    // 1124.51 + 78.72 + 16.87 + 25.00 + 112.50.
    const QStringList amounts{u"71.34"_s, u"42.41"_s, u"1010.76"_s, u"1124.51"_s, u"78.72"_s,
                              u"16.87"_s, u"25.00"_s, u"112.50"_s,  u"$1357.60"_s};
    // Rows 1 to 9 hold the three items and then the summary rows in order, each amount
    // right-aligned in column 19.
    for (int r = 1; r <= 9; ++r) {
        EXPECT_EQ(q.text(1, r), labels[r - 1]) << r;
        EXPECT_EQ(q.text(19, r), amounts[r - 1]) << r;
        EXPECT_EQ(q.hAlign(19, r), spread::HAlign::Right) << r;
    }
    EXPECT_EQ(q.text(2, 5), u"@ 7%"_s);
    EXPECT_EQ(q.text(2, 6), u"@ 1.5%"_s);
    EXPECT_EQ(q.text(2, 8), u"2.5 Hrs. Labor @ $45\\ HOUR"_s);
    // R[-2] counts back from row 6 to row 4, the TOTAL COST row: 1124.51 x 0.015 = 16.86765,
    // rounded to 16.87.
    EXPECT_EQ(q.formula(19, 6), u"round(R[-2]C19 * 0.015, 2)"_s);
    // Column 20 is headed "Hidden" and stays hidden; it keeps the source path in row 1 and the
    // labor hours in row 8.
    EXPECT_EQ(q.text(20, 0), u"Hidden"_s);
    EXPECT_EQ(q.text(20, 1), demo);
    EXPECT_EQ(q.text(20, 8), u"2.5"_s);
    EXPECT_TRUE(q.columnHidden(20));
    // Reading the saved layout back finds three items, a labor row, SubTotal column 19 and
    // quantities column 18.
    const FieldValues f = quotelayout::fieldValues(q, u"PartNumber"_s, u"RetailPrice"_s);
    EXPECT_EQ(f.ItemCount, 3);
    EXPECT_TRUE(f.LaborRowPresent);
    EXPECT_EQ(f.SubTotalColumn, 19);
    EXPECT_EQ(f.QtyColumn, 18);
    // With TOTAL COST in row 4 and both tax rows present, the grand total falls on row 9, the last
    // labelled row checked above.
    EXPECT_EQ(quotelayout::summaryRows(4, true, true).grandTotal, 9);
}

} // namespace
