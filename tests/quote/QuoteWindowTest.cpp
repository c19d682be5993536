/*
 * Drives the quote windows of the main frame through the FrameTest fixture: it opens windows with
 * File New, gives them inventory sources, edits their grids the way a user would, and then checks
 * buttons, the shared table's flags, files on disk and the dialogs shown. Each dialog a step
 * should raise is queued on `dialogs` before that step, with the answer it will get. flush() lets
 * the close or save work finish before the checks read its results. The helpers reach grid cells
 * the way the grid control does, by moving its current column and row and then reading or writing
 * there.
 */
#include "tests/frame/FrameFixture.h"

#include "components/spread/widget/vaSpread.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InventoryFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

using namespace Qt::StringLiterals;
using testsupport::FrameTest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Compared word for word with the question the window asks, so any change to that wording has to
// be made here too.
const QString kMasterQuestion = u"The data has changed in the Master Grid. Do you wish to save it?"_s;

// Asks about an untitled quote, which is named by its default title; n = 2 gives "...named VDoc2
// has changed.\rDo you want to save the changes?". It uses a lone \r, while the titled form in the
// tests below uses \r\n.
QString untitledQuestion(int n)
{
    return u"The text in the Detail Grid named VDoc"_s + QString::number(n) +
           u" has changed.\rDo you want to save the changes?"_s;
}

// The grid reads the text at its current cell, so the cursor is moved first. It is left at (col,
// row) afterwards.
QString cellText(vaSpread *grid, int col, int row)
{
    grid->setCol(col);
    grid->setRow(row);
    return grid->Text();
}

// Writes through the current cell. It emits no CellChanged, so on its own the window does not
// treat the write as an edit.
void setCell(vaSpread *grid, int col, int row, const QString &text)
{
    grid->setCol(col);
    grid->setRow(row);
    grid->setText(text);
}

class QuoteWindowTest : public FrameTest {
protected:
    // Quote windows 1 to `count`, window `count` active.
    void open(int count)
    {
        // start() opens window 1, and each File New after it adds the next number.
        start();
        for (int i = 2; i <= count; ++i) {
            mainForm().mnuFileNew_Click();
        }
    }
    // Makes window n hold an inventory source as if it had opened `path` itself.
    static void holdSource(int n, const QString &path)
    {
        // The inventory-opened flag in the table is set here by hand rather than being left to
        // showPriceList.
        ASSERT_TRUE(child(n)->showPriceList(path, u"test"_s));
        table().setInventoryOpened();
    }
    // Writes `records` inventory records under the program folder. A failed write fails the test
    // with its error text, but the path is still returned.
    QString inventory(const QString &name, int records = 5)
    {
        QString path = programPath(name);
        QString error;
        EXPECT_TRUE(testsupport::writeInventoryFile(path, records, 1, &error)) << error.toStdString();
        return path;
    }
    // A user's edit of a detail cell.
    static void editDetail(int n, const QString &text)
    {
        // The emitted CellChanged is what makes the window record its quote as changed; later
        // tests assert table().Changed(n) right after this.
        setCell(child(n)->vaSpread2(), 1, 1, text);
        emit child(n)->vaSpread2()->CellChanged(1, 1);
    }
};

TEST_F(QuoteWindowTest, ControlsAndTheirStartStates)
{
    open(1);
    frmVDoc *w = child(1);
    struct Control {
        QString name;
        QString caption;
        bool enabled;
    };
    // On a Qt button "&&" shows a single ampersand and "&" marks a mnemonic. Find, Paste
    // Selection, Update and Sale start disabled because the window has no source yet.
    const QList<Control> controls{
        {u"cmdFileOpen"_s, u"File Open >>"_s, true},
        {u"cmdFind"_s, u"&Find"_s, false},
        {u"cmdPasteSelection"_s, u"Paste Selection"_s, false},
        {u"cmdUpdate"_s, u"Update"_s, false},
        {u"cmdClearGrid"_s, u"Clear Grid"_s, true},
        {u"cmdClearCell"_s, u"Clear Cell"_s, true},
        {u"cmdClearBlock"_s, u"Clear Block"_s, true},
        {u"cmdHideColumn"_s, u"Hide Column"_s, true},
        {u"cmdUnhideColumns"_s, u"Unhide Columns"_s, true},
        {u"cmdAddQtyColumn"_s, u"+ Qty Column"_s, true},
        {u"cmdAddSubTC"_s, u"+ SubT Column"_s, true},
        {u"cmdAddTR"_s, u"+ Totals Row"_s, true},
        {u"cmdAddTandT"_s, u"+ T && T"_s, true},
        {u"cmdAddLAndTAndT"_s, u"+ L && T && T"_s, true},
        {u"cmdSale"_s, u"Sale"_s, false},
    };
    for (const Control &c : controls) {
        const auto *b = w->findChild<QPushButton *>(c.name);
        ASSERT_NE(b, nullptr) << c.name.toStdString();
        EXPECT_EQ(b->text(), c.caption) << c.name.toStdString();
        EXPECT_EQ(b->isEnabled(), c.enabled) << c.name.toStdString();
    }
    const QList<QPair<QString, QString>> labels{{u"Label1"_s, u"Master Grid"_s},
                                                {u"Label28"_s, u"Database Source File"_s},
                                                {u"Label2"_s, u"Cell Contents Display>>"_s},
                                                {u"Label3"_s, u"Detail Grid"_s},
                                                {u"Label4"_s, u"Cell Contents Display >>"_s}};
    for (const auto &[name, caption] : labels) {
        const auto *l = w->findChild<QLabel *>(name);
        ASSERT_NE(l, nullptr) << name.toStdString();
        EXPECT_EQ(l->text(), caption);
    }
    EXPECT_EQ(w->Check1()->text(), u"Record Sale >>"_s);
    EXPECT_FALSE(w->Check1()->isChecked());
    EXPECT_TRUE(w->Text9()->isReadOnly());
    EXPECT_EQ(w->findChild<vaSpread *>(u"vaSpread1"_s), w->vaSpread1());
    // The master grid is 500 by 500, and the detail grid is 26 by 100, the same size as the quote
    // sheets in the row tests.
    EXPECT_EQ(w->vaSpread1()->MaxCols(), 500);
    EXPECT_EQ(w->vaSpread1()->MaxRows(), 500);
    EXPECT_EQ(w->vaSpread2()->MaxCols(), 26);
    EXPECT_EQ(w->vaSpread2()->MaxRows(), 100);
}

TEST_F(QuoteWindowTest, NewWindowTakesTheLowestWindowsSource)
{
    // Windows 2 and 5 hold sources of 5 and 8 records, and window 3 is closed. The new window
    // reuses number 3 and takes window 2's source, the lowest-numbered one. LastDataRow 5 rather
    // than 8 shows which source it got.
    open(5);
    const QString two = inventory(u"Two.VSF"_s);
    const QString five = inventory(u"Five.VSF"_s, 8);
    holdSource(2, two);
    holdSource(5, five);
    child(3)->close();
    flush();

    mainForm().mnuFileNew_Click();
    frmVDoc *w = child(3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text9()->text(), two);
    EXPECT_EQ(table().ChildSourceFile(3), two);
    EXPECT_EQ(w->partNumberField(), u"PartNumber"_s);
    EXPECT_EQ(w->retailPriceField(), u"RetailPrice"_s);
    EXPECT_EQ(w->vaSpread1()->LastDataRow(), 5);
    const QStringList headers = testsupport::inventoryHeaders();
    // The detail grid receives the 18 inventory headers in row 0, columns 1 to 18.
    for (int c = 1; c <= 18; ++c) {
        EXPECT_EQ(cellText(w->vaSpread2(), c, 0), headers[c - 1]);
    }
    // With a source in place the start states reverse: File Open turns off and the source-bound
    // buttons turn on.
    EXPECT_FALSE(w->cmdFileOpen()->isEnabled());
    EXPECT_TRUE(w->cmdFind()->isEnabled());
    EXPECT_TRUE(w->cmdPasteSelection()->isEnabled());
    EXPECT_TRUE(w->cmdUpdate()->isEnabled());
}

TEST_F(QuoteWindowTest, ClosingTheLastWindowWithASourceClearsInventoryOpened)
{
    open(3);
    const QString path = inventory(u"Stock.VSF"_s);
    holdSource(1, path);
    holdSource(2, path);
    // Closing window 1 clears its own source entry, but the shared flag stays set while window 2
    // still holds a source.
    child(1)->close();
    flush();
    EXPECT_TRUE(table().InventoryOpened());
    EXPECT_EQ(table().ChildSourceFile(1), QString());
    child(2)->close();
    flush();
    EXPECT_FALSE(table().InventoryOpened());
}

TEST_F(QuoteWindowTest, TitledQuoteYesSavesToItsOwnFile)
{
    open(1);
    const QString path = programPath(u"Data/Jones.VTS"_s);
    ASSERT_TRUE(child(1)->quote().saveAs(path).ok());
    // The title is set to the path in upper case, while the question quotes the path as saved,
    // inside brackets and with \r\n.
    child(1)->setWindowTitle(path.toUpper());
    editDetail(1, u"Two widgets"_s);
    ASSERT_TRUE(table().Changed(1));

    dialogs.expectMessage(u"The text in the Detail Grid containing["_s + path +
                              u"] has changed.\r\nDo you want to save the changes?"_s,
                          Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    // Yes on a titled quote writes straight to its own file, so no file dialog is queued. Loading
    // the file back proves the edit reached the disk.
    mainForm().mnuFileClose_Click();
    flush();
    EXPECT_TRUE(openNumbers().isEmpty());
    vaSpread saved;
    ASSERT_TRUE(saved.LoadSheetFile(path));
    EXPECT_EQ(cellText(&saved, 1, 1), u"Two widgets"_s);
}

TEST_F(QuoteWindowTest, UntitledQuoteYesRunsSaveAsOnThatWindow)
{
    open(4);
    editDetail(2, u"Quote for Lee"_s);
    // Window 4 is made active before window 2 closes, so the later check shows that the closing
    // window takes the focus while its dialogs run.
    mainForm().mdiArea()->setActiveSubWindow(child(4));
    const QString path = programPath(u"Data/Lee.VTS"_s);

    // The order here is the quote question, then the fixture's client question, then the Save As
    // dialog.
    dialogs.expectMessage(untitledQuestion(2), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(clientQuestion(), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectSaveFile(path, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"SaveFileAs"_s);
        EXPECT_EQ(r.filter, u"Varnol Files (*.VTS)|*.VTS"_s);
        EXPECT_EQ(r.defaultExtension, u"VTS"_s);
        EXPECT_EQ(r.folder, programPath(u"Data"_s));
        // The window asking is the active one while it asks.
        EXPECT_EQ(activeNumber(), 2);
    });
    child(2)->close();
    flush();
    // Only window 2 goes; the other numbers keep their windows.
    EXPECT_EQ(openNumbers(), (QList<int>{1, 3, 4}));
    vaSpread saved;
    ASSERT_TRUE(saved.LoadSheetFile(path));
    EXPECT_EQ(cellText(&saved, 1, 1), u"Quote for Lee"_s);
}

// File > Exit, Yes, Save As over an existing quote on a full disk: the message gives the reason,
// and the program, the old file and the quote in its window all stay.
TEST_F(QuoteWindowTest, ExitOntoAFullDiskSaysWhyAndKeepsTheProgramTheFileAndTheQuote)
{
    open(1);
    const QString path = programPath(u"Data/Lee.VTS"_s);
    vaSpread old;
    setCell(&old, 1, 1, u"The old quote"_s);
    // The old quote is written before the size limit is set, so it is a full file that the failed
    // save must not damage.
    ASSERT_TRUE(old.SaveToFile(path, false));
    editDetail(1, u"The new quote"_s);
    testsupport::runWithFileSizeLimit(64, [&] {
        dialogs.expectMessage(untitledQuestion(1), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                              Answer::Yes);
        dialogs.expectMessage(clientQuestion(), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
        dialogs.expectSaveFile(path);
        // The error text joins its parts with no separators: the number 75, "Description: ", the
        // writer's reason, then "Source: Varnol".
        dialogs.expectMessage(u"75 Description: The sheet file "_s + path +
                                  u" could not be written: File too largeSource: Varnol"_s,
                              Buttons::OK, Icon::Critical, u"Varnol"_s);
        mainForm().mnuFileExit_Click();
        flush();
        // Checks that every queued dialog was shown while the limit was in force.
        dialogs.verify();
        ASSERT_NE(Module1::MainForm(), nullptr);
        EXPECT_TRUE(Module1::MainForm()->isVisible());
        EXPECT_EQ(openNumbers(), QList<int>{1});
        EXPECT_TRUE(table().Changed(1));
        // No quote file is recorded for the window, so it still counts as untitled and changed.
        EXPECT_EQ(table().ChildQuoteFile(1), QString());
        EXPECT_EQ(cellText(child(1)->vaSpread2(), 1, 1), u"The new quote"_s);
    });
    vaSpread saved;
    // Read back after the limit is lifted, the file still holds the old text, so the refused write
    // left the existing file as it was.
    ASSERT_TRUE(saved.LoadSheetFile(path)) << saved.fileError().toStdString();
    EXPECT_EQ(cellText(&saved, 1, 1), u"The old quote"_s);
}

TEST_F(QuoteWindowTest, QuoteIsKeptWhenItsSaveDoesNotHappen)
{
    open(1);
    editDetail(1, u"Keep me"_s);
    const QString question = untitledQuestion(1);

    // Save As cancelled.
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(clientQuestion(), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    // std::nullopt answers the save dialog with Cancel. The window stays open and its changed flag
    // stays set.
    dialogs.expectSaveFile(std::nullopt);
    child(1)->close();
    flush();
    EXPECT_EQ(openNumbers(), QList<int>{1});
    EXPECT_TRUE(table().Changed(1));

    // Save As to a place that cannot be written: reported, nothing recorded.
    const QString bad = programPath(u"Missing/Folder/Q.VTS"_s);
    vaSpread writer;
    // The expected failure text is built from a writer's own error for the same path. That way it
    // matches whatever reason the platform gives for the missing folder.
    ASSERT_FALSE(writer.SaveToFile(bad, false));
    const QString failure = u"75 Description: "_s + writer.fileError() + u"Source: Varnol"_s;
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(clientQuestion(), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectSaveFile(bad);
    dialogs.expectMessage(failure, Buttons::OK, Icon::Critical, u"Varnol"_s);
    child(1)->close();
    flush();
    EXPECT_EQ(openNumbers(), QList<int>{1});
    EXPECT_EQ(table().ChildQuoteFile(1), QString());
    EXPECT_EQ(child(1)->windowTitle(), u"VDoc1"_s);
    EXPECT_TRUE(table().Changed(1));

    // A titled quote whose file cannot be written stays open and changed too.
    titleWithLostFile(1, bad);
    child(1)->setWindowTitle(bad.toUpper());
    dialogs.expectMessage(u"The text in the Detail Grid containing["_s + bad +
                              u"] has changed.\r\nDo you want to save the changes?"_s,
                          Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(failure, Buttons::OK, Icon::Critical, u"Varnol"_s);
    child(1)->close();
    flush();
    EXPECT_EQ(openNumbers(), QList<int>{1});
    EXPECT_TRUE(table().Changed(1));

    // No discards it.
    dialogs.expectMessage(u"The text in the Detail Grid containing["_s + bad +
                              u"] has changed.\r\nDo you want to save the changes?"_s,
                          Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    // No discards the changes and lets the window close without writing.
    child(1)->close();
    flush();
    EXPECT_TRUE(openNumbers().isEmpty());
}

TEST_F(QuoteWindowTest, MasterQuestionFollowsEveryCloseWhileTheWindowsMasterChanged)
{
    open(2);
    const QString path = inventory(u"Stock.VSF"_s);
    holdSource(1, path);
    holdSource(2, path);
    // Both windows share one source. An edited master cell in window 1 sets the table's shared
    // master-changed flag.
    setCell(child(1)->vaSpread1(), 8, 1, u"99.5"_s);
    emit child(1)->vaSpread1()->CellChanged(8, 1);
    ASSERT_TRUE(table().MasterChanged());
    editDetail(1, u"x"_s);

    // Cancel on the quote question: the master question still comes; the window stays.
    dialogs.expectMessage(untitledQuestion(1), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Cancel);
    // The master question still follows a Cancel on the quote question. No keeps the flag set and
    // the window open.
    dialogs.expectMessage(kMasterQuestion, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::No);
    child(1)->close();
    flush();
    EXPECT_EQ(openNumbers(), (QList<int>{1, 2}));
    EXPECT_TRUE(table().MasterChanged());

    // A window whose own master grid holds no changes asks nothing about it: its Yes would write
    // nothing of the other window's.
    child(2)->close();
    flush();
    EXPECT_EQ(openNumbers(), QList<int>{1});
    EXPECT_TRUE(table().MasterChanged());

    // Yes writes the master grid back to its source file.
    mainForm().mnuFileNew_Click();
    dialogs.expectMessage(untitledQuestion(1), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    dialogs.expectMessage(kMasterQuestion, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    child(1)->close();
    flush();
    EXPECT_FALSE(table().MasterChanged());
    vaSpread saved;
    ASSERT_TRUE(saved.LoadSheetFile(path));
    EXPECT_EQ(cellText(&saved, 8, 1), cellText(child(2)->vaSpread1(), 8, 1));
    // startsWith is used because the stored text may carry more digits than the "99.5" that was
    // typed.
    EXPECT_TRUE(cellText(&saved, 8, 1).startsWith(u"99.5"_s)) << cellText(&saved, 8, 1).toStdString();
}

TEST_F(QuoteWindowTest, SmallTiledWindowsNeverLayControlsOverOneAnother)
{
    open(4);
    frmMain &main = mainForm();
    main.showNormal();
    // At 700 by 850, four tiled windows come out smaller than their contents need, whichever of
    // the two arrangements is chosen.
    main.resize(700, 850);
    // Tiled one above the other the windows are too low for their controls, side by side too
    // narrow: the controls are cut off, never squeezed together.
    for (int arrangement : {1, 2}) {
        main.Arrange(arrangement);
        QApplication::processEvents();
        for (int n = 1; n <= 4; ++n) {
            frmVDoc *w = child(n);
            const auto *body = w->findChild<QWidget *>(u"frmVDocBody"_s);
            ASSERT_NE(body, nullptr);
            // This guard ensures the cramped case really occurs: the window must be shorter than
            // the layout needs at its width, or narrower than the body's minimum width.
            ASSERT_TRUE(w->height() < body->layout()->minimumHeightForWidth(body->width()) ||
                        w->width() < body->minimumSizeHint().width())
                << "arrangement " << arrangement << " window " << n;
            // Controls sit in nested widgets, so their origins are mapped into window coordinates
            // before they are compared.
            const auto top = [w](const QWidget *control) { return control->mapTo(w, QPoint(0, 0)).y(); };
            const auto bottom = [&top](const QWidget *control) { return top(control) + control->height(); };
            const QList<QPair<QWidget *, QWidget *>> aboveBelow{
                {w->Text9(), w->vaSpread1()},        {w->vaSpread1(), w->cmdFind()},
                {w->Text1(), w->Label3()},           {w->Label3(), w->vaSpread2()},
                {w->vaSpread2(), w->cmdClearGrid()}, {w->cmdClearGrid(), w->Text2()}};
            // In each pair the upper control must end at or above the top of the lower one, so
            // none of them overlap.
            for (const auto &[above, below] : aboveBelow) {
                EXPECT_LE(bottom(above), top(below))
                    << "arrangement " << arrangement << " window " << n << ": "
                    << above->objectName().toStdString() << " over " << below->objectName().toStdString();
            }
            // The detail grid keeps at least 60 pixels of height however cramped the window gets.
            EXPECT_GE(w->vaSpread2()->height(), 60);
        }
    }
}

TEST_F(QuoteWindowTest, InStockEditsColourTheCell)
{
    open(3);
    holdSource(1, inventory(u"Stock.VSF"_s));
    holdSource(2, inventory(u"lower.vsf"_s));
    holdSource(3, inventory(u"Other.TXT"_s));
    struct Case {
        int window;
        QString typed;
        quint32 colour;
    };
    const QList<Case> cases{
        {1, u"0"_s, frmVDoc::StockOutColor},
        {1, u"-3"_s, frmVDoc::StockOutColor},
        {1, u"abc"_s, frmVDoc::StockOutColor},
        {1, u"12"_s, frmVDoc::StockInColor},
        {2, u"0"_s, frmVDoc::StockOutColor}, // ".VSF" in any letter case is an inventory source file
        {3, u"0"_s, 0x123456},               // another file is left alone
    };
    // An edit of any column changes the window's master grid.
    EXPECT_FALSE(table().MasterChanged());
    setCell(child(1)->vaSpread1(), 3, 1, u"edited"_s);
    // An edit to a column other than the stock column still sets the window's own master-changed
    // flag.
    emit child(1)->vaSpread1()->CellChanged(3, 1);
    EXPECT_TRUE(child(1)->masterChanged());
    for (const Case &c : cases) {
        vaSpread *grid = child(c.window)->vaSpread1();
        grid->setCol(10);
        grid->setRow(2);
        // Each case presets 0x123456 first, so a colour left unchanged shows the window did not
        // touch it. The .TXT source expects exactly that.
        grid->setBackColor(0x123456);
        grid->setText(c.typed);
        emit grid->CellChanged(10, 2);
        // Reading the colour also goes through the current cell, so it is set back to (10, 2)
        // after the signal.
        grid->setCol(10);
        grid->setRow(2);
        EXPECT_EQ(grid->BackColor(), c.colour) << c.typed.toStdString();
        EXPECT_TRUE(child(c.window)->masterChanged());
    }
}

TEST_F(QuoteWindowTest, CellClicksShowFormulasAndDoubleClicksOutsideCostOrMarginWarn)
{
    open(1);
    holdSource(1, inventory(u"Stock.VSF"_s));
    frmVDoc *w = child(1);
    // Column 18 holds a formula, so the display shows the formula; a plain cell like column 3
    // shows its text.
    emit w->vaSpread1()->CellClicked(18, 2);
    EXPECT_EQ(w->Text1()->text(), testsupport::retailPriceFormula(2));
    emit w->vaSpread1()->CellClicked(3, 2);
    EXPECT_EQ(w->Text1()->text(), cellText(w->vaSpread1(), 3, 2));

    w->vaSpread2()->setCol(4);
    w->vaSpread2()->setRow(3);
    w->vaSpread2()->setFormula(u"SUM(B1:B2)"_s);
    emit w->vaSpread2()->CellClicked(4, 3);
    EXPECT_EQ(w->Text2()->text(), u"SUM(B1:B2)"_s);

    // Double-clicks in columns 8 and 17 raise no message, since none is queued. Columns 0, 3 and
    // 10 each get the information message.
    for (int col : {8, 17}) {
        emit w->vaSpread1()->CellDoubleClicked(col, 1);
    }
    for (int col : {0, 3, 10}) {
        dialogs.expectMessage(u"You can only change values in the Cost or Margin columns."_s, Buttons::OK,
                              Icon::Information, u"Varnol"_s);
        emit w->vaSpread1()->CellDoubleClicked(col, 1);
    }
}

} // namespace
