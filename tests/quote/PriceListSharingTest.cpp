// One price list shared by quote windows, Pelkin windows and other processes: Find always searches
// what its window shows, and nobody's changes are lost when two of them save.

#include "tests/frame/FrameFixture.h"

#include "components/basic/Checkpoints.h"
#include "components/spread/SheetFileStamp.h"
#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinController.h"
#include "inventory/RecordRules.h"
#include "shell/documents/PriceList.h"
#include "shell/rules/InventoryLayout.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InventoryFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cstring>
#include <memory>
#include <new>

#include <malloc.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using testsupport::FrameTest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

constexpr int kPart = inventory::PartNumber;
constexpr int kStock = inventory::InStock;
constexpr int kCost = inventory::Cost;

const QString kChoosePrompt = u"You have two potential options to run your search for Part Numbers.\r"
                              u"Choose one of the options by entering its numeric value.\r\r"
                              u"1) Specific\r2) Pattern"_s;
const QString kSpecificPrompt = u"Enter Record Name. Be aware of Case sensitivity."_s;
const QString kMasterQuestion = u"The data has changed in the Master Grid. Do you wish to save it?"_s;

int rowOf(const spread::Sheet &s, const QString &part)
{
    for (int r = 1; r <= s.lastDataRow(); ++r) {
        if (s.text(kPart, r) == part) {
            return r;
        }
    }
    return 0;
}

// The text of column `col` of the record `part` in the file as it is on disk.
QString onDisk(const QString &path, int col, const QString &part)
{
    spread::Sheet s;
    if (!s.loadFromFile(path)) {
        return u"<unreadable>"_s;
    }
    const int r = rowOf(s, part);
    return r == 0 ? u"<no record>"_s : s.text(col, r);
}

// Another program's save of `path`: read, changed, written, as a program that knows nothing of
// this one does.
// Clicks Update and waits, as the user does, until it can be clicked again: the write has ended.
void update(QPushButton *button)
{
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
}

void saveElsewhere(const QString &path, const std::function<void(spread::Sheet &)> &change)
{
    spread::Sheet s;
    ASSERT_TRUE(s.loadFromFile(path));
    change(s);
    ASSERT_TRUE(s.saveToFile(path));
}

// Pelkin on the same list: its controller and grid, as its main window has them.
struct Pelkin {
    vaSpread grid;
    PelkinController c{grid};
    Pelkin()
    {
        grid.setMaxCols(pelkin::kNewGridCols);
        grid.setMaxRows(pelkin::kNewGridRows);
    }
    QString cell(int col, const QString &part) const
    {
        return grid.sheet()->text(col, rowOf(*grid.sheet(), part));
    }
    void edit(int col, const QString &part, const QString &text)
    {
        grid.sheet()->setText(col, rowOf(*grid.sheet(), part), text);
        c.GridChanged = true;
    }
    // The record `part` deleted, the rows below moving up with their retail formulas.
    void deleteRecord(const QString &part)
    {
        grid.sheet()->deleteRows(rowOf(*grid.sheet(), part));
        c.GridChanged = true;
    }
    void addRecord(const QString &part, const QString &cost, const QString &stock)
    {
        spread::Sheet &s = *grid.sheet();
        const int row = s.lastDataRow() + 1;
        s.setText(inventory::ProductLine, row, u"Disks"_s);
        s.setText(kPart, row, part);
        s.setText(kCost, row, cost);
        s.setText(kStock, row, stock);
        s.setFormula(inventory::RetailPrice, row, inventory::retailPriceFormula(row));
        c.GridChanged = true;
    }
};

class PriceListSharingTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (startsInTest()) {
            start();
        }
    }
    // Whether the program starts in the test's own process.
    virtual bool startsInTest() const { return true; }

    // Lets the program take in the activation of a window now, as it does before a user can click
    // anything. An activation taken in later, during a wait of the test (Pelkin's save, an Update),
    // would offer the list as another program saved it meanwhile: a question no user is asked at
    // that point.
    void takeInActivation()
    {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(); // the offers the activation queued: nothing changed yet
    }
    // File New: one more window on the list, activated.
    void newWindow()
    {
        mainForm().mnuFileNew_Click();
        takeInActivation();
    }
    // The user activates window n (1 or 2) of two: a window whose list changed on disk offers it.
    void activate(int n)
    {
        QMdiArea *area = mainForm().mdiArea();
        area->setActiveSubWindow(child(n == 1 ? 2 : 1));
        area->setActiveSubWindow(child(n));
        QCoreApplication::processEvents();
    }

    // A price list whose records P-1 .. P-`records` each have a stock of 50.
    QString priceList(const QString &name, int records = 8)
    {
        spread::Sheet s(18, 0);
        testsupport::fillInventory(s, records);
        for (int r = 1; r <= records; ++r) {
            s.setText(kPart, r, u"P-"_s + QString::number(r));
            s.setText(kStock, r, u"50"_s);
        }
        QString path = programPath(name);
        EXPECT_TRUE(s.saveToFile(path));
        return path;
    }
    void fileOpen(int n, const QString &path)
    {
        dialogs.expectOpenFile(path);
        child(n)->cmdFileOpen()->click();
        ASSERT_EQ(child(n)->sourceFile(), path);
    }
    std::unique_ptr<Pelkin> pelkinOn(const QString &path)
    {
        auto p = std::make_unique<Pelkin>();
        dialogs.expectOpenFile(path);
        p->c.mnuFileOpen_Click();
        EXPECT_EQ(p->c.CurrentFileName, path);
        return p;
    }
    // A user's edit of a master cell of window n, by part number.
    static void editMaster(int n, int col, const QString &part, const QString &text)
    {
        vaSpread *g = child(n)->vaSpread1();
        const int row = rowOf(*g->sheet(), part);
        ASSERT_NE(row, 0) << part.toStdString();
        g->setCol(col);
        g->setRow(row);
        g->setText(text);
        emit g->CellChanged(col, row);
    }
    static QString master(int n, int col, const QString &part)
    {
        const spread::Sheet &s = *child(n)->vaSpread1()->sheet();
        return s.text(col, rowOf(s, part));
    }
    // A click on Update of window n, brought to the front; returns once the write has ended.
    void clickUpdate(int n)
    {
        ASSERT_TRUE(testsupport::activateWindow(&mainForm()));
        mainForm().mdiArea()->setActiveSubWindow(child(n));
        QPushButton *button = child(n)->cmdUpdate();
        ASSERT_TRUE(button->isEnabled());
        testsupport::click(button);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
    }
    // Find of one part number in window n, as the user answers its questions; the active row.
    int find(int n, const QString &part)
    {
        dialogs.expectInput(kChoosePrompt, u"Choose Search Method"_s, u"1"_s);
        dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, part);
        child(n)->cmdFind()->click();
        return child(n)->vaSpread1()->ActiveRow();
    }
    // Pelkin's question when it and another program both changed the cells `names`.
    static QString pelkinQuestion(const QString &path, const QString &names)
    {
        return u"The price list\r\n"_s + path +
               u"\r\nwas changed by another program after it was opened here. Both changed "_s + names +
               u".\r\n\r\nSave Over It: these keep the values shown here; every other change of the other "
               u"program is kept.\r\n"
               u"Reload: the list as the other program saved it is shown, and the changes made here are "
               u"dropped.\r\nCancel: nothing is saved now."_s;
    }
    // Pelkin's question when its records cannot be matched to what another program saved.
    static QString pelkinUnmatchedQuestion(const QString &path, const QString &reason)
    {
        return u"The price list\r\n"_s + path +
               u"\r\nwas changed by another program after it was opened here, and the changes made here "
               u"cannot be joined to its list: "_s +
               reason +
               u".\r\n\r\nSave Over It: the list as shown here replaces the file, and every change the other "
               u"program made is lost.\r\n"
               u"Reload: the list as the other program saved it is shown, and the changes made here are "
               u"dropped.\r\nCancel: nothing is saved now."_s;
    }
    static QString reloadOffer(const QString &path)
    {
        return u"The price list\r\n"_s + path +
               u"\r\nwas changed by another program after it was shown here. Do you want to see the changed "
               u"list?"_s;
    }
};

TEST_F(PriceListSharingTest, FindSearchesTheVeryListItsWindowShows)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    ASSERT_EQ(find(1, u"P-7"_s), 7);

    // Pelkin adds a record at the top and saves: a new window shows it, the old one its own list.
    saveElsewhere(path, [](spread::Sheet &s) {
        s.insertRows(1);
        s.setText(kPart, 1, u"APL-1200"_s);
        s.setText(kStock, 1, u"5"_s);
    });
    newWindow();
    ASSERT_EQ(child(2)->sourceFile(), path);
    EXPECT_EQ(child(2)->vaSpread1()->sheet()->text(kPart, 1), u"APL-1200"_s);
    EXPECT_EQ(find(2, u"APL-1200"_s), 1);
    EXPECT_EQ(find(2, u"P-7"_s), 8);
    EXPECT_EQ(find(1, u"P-7"_s), 7);
    for (int n : {1, 2}) {
        const spread::Sheet &shown = *child(n)->vaSpread1()->sheet();
        for (int r = 1; r <= shown.lastDataRow(); ++r) {
            const QString part = shown.text(kPart, r);
            EXPECT_EQ(shown.text(kPart, int(child(n)->partNumberIndex()->BinarySearch(part))), part)
                << "window " << n << ", " << part.toStdString();
        }
    }

    // A part number typed into the master grid is found where it was typed.
    editMaster(1, kPart, u"P-3"_s, u"Q-33"_s);
    EXPECT_EQ(find(1, u"Q-33"_s), 3);
    dialogs.expectInput(kChoosePrompt, u"Choose Search Method"_s, u"1"_s);
    dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, u"P-3"_s);
    dialogs.expectMessage(u"Sorry, that Record Doesn't Exist. Check for Case sensitivity."_s, Buttons::OK,
                          Icon::None, u"Varnol"_s);
    child(1)->cmdFind()->click();
}

// The index made of a list serves what a write-back wrote only while its part numbers stayed where
// they were read.
TEST_F(PriceListSharingTest, FindAfterAWriteBackSearchesWhatWasWritten)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    newWindow();
    ASSERT_EQ(find(2, u"P-7"_s), 7);

    editMaster(1, kStock, u"P-5"_s, u"3"_s);
    update(child(1)->cmdUpdate());
    ASSERT_EQ(master(2, kStock, u"P-5"_s), u"3"_s);
    for (int n : {1, 2}) {
        EXPECT_EQ(find(n, u"P-7"_s), 7) << "window " << n;
    }

    editMaster(1, kPart, u"P-3"_s, u"Q-33"_s);
    update(child(1)->cmdUpdate());
    ASSERT_EQ(onDisk(path, kStock, u"Q-33"_s), u"50"_s);
    editMaster(1, kStock, u"Q-33"_s, u"4"_s);
    update(child(1)->cmdUpdate());
    for (int n : {1, 2}) {
        EXPECT_EQ(find(n, u"Q-33"_s), 3) << "window " << n;
        EXPECT_EQ(find(n, u"P-8"_s), 8) << "window " << n;
    }
}

// Update answers at once; the pointer shows the write in the background until it has ended.
TEST_F(PriceListSharingTest, UpdateShowsItsWriteInThePointerUntilItHasEnded)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    editMaster(1, kStock, u"P-5"_s, u"3"_s);
    QPushButton *button = child(1)->cmdUpdate();
    button->click();
    EXPECT_FALSE(button->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"3"_s);
}

// Pelkin and the quote windows of one program share one reading of the list: a window opened on
// the list Pelkin read or saved shows that reading, without reading the file again.
TEST_F(PriceListSharingTest, PelkinAndTheQuoteWindowsShareOneReading)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    const std::shared_ptr<PriceList> list = PriceList::of(path);
    const std::shared_ptr<const PriceListContent> read = list->latest();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sheet().text(kStock, rowOf(read->sheet(), u"P-3"_s)), u"50"_s);
    fileOpen(1, path);
    EXPECT_EQ(list->latest(), read);

    pelkin->edit(kCost, u"P-3"_s, u"3.30"_s);
    ASSERT_TRUE(pelkin->c.mnufileSave_Click());
    const std::shared_ptr<const PriceListContent> saved = list->latest();
    ASSERT_TRUE(saved);
    EXPECT_NE(saved, read);
    EXPECT_FALSE(list->changedOnDisk(*saved));
    QString error;
    EXPECT_EQ(list->content(&error), saved);
    EXPECT_EQ(saved->sheet().text(kCost, rowOf(saved->sheet(), u"P-3"_s)), u"3.30"_s);
}

// The list by another of its names (a path through "..", a link to it) is the same document, so
// Pelkin and the quote windows share it whichever name each was given.
TEST_F(PriceListSharingTest, OneFileByAnyOfItsNamesIsOneDocument)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const QFileInfo info(path);
    const QString link = info.absolutePath() + u"/Link.VSF"_s;
    ASSERT_TRUE(QFile::link(path, link));
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    const std::shared_ptr<PriceList> list = PriceList::of(path);
    for (const QString &name :
         {QString(info.absolutePath() + u"/../"_s + info.dir().dirName() + u"/Stock.VSF"_s), link}) {
        EXPECT_EQ(PriceList::of(name), list) << name.toStdString();
    }
}

// Pelkin saves through the document the quote windows of the program share: they show each of
// its saves at once (File Save, the Save from the menu that writes in the background, and a save
// joined to what another program saved), and no window offers the list as changed on disk.
TEST_F(PriceListSharingTest, TheQuoteWindowsShowPelkinsSavesAtOnce)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    newWindow(); // window 2 shows the list too
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    QSignalSpy saved(PriceList::of(path).get(), &PriceList::saved);

    pelkin->edit(kCost, u"P-3"_s, u"3.30"_s);
    ASSERT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(saved.count(), 1);
    pelkin->edit(kCost, u"P-4"_s, u"4.40"_s);
    pelkin->c.saveInBackground();
    pelkin->c.finishSaving();
    EXPECT_EQ(saved.count(), 2);
    ASSERT_FALSE(pelkin->c.GridChanged);
    for (int n : {1, 2}) {
        EXPECT_EQ(master(n, kCost, u"P-3"_s), u"3.30"_s) << "window " << n;
        EXPECT_EQ(master(n, kCost, u"P-4"_s), u"4.40"_s) << "window " << n;
    }
    activate(1);
    activate(2);

    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kStock, 5, u"45"_s); });
    pelkin->edit(kCost, u"P-6"_s, u"6.60"_s);
    pelkin->c.saveInBackground();
    pelkin->c.finishSaving();
    EXPECT_EQ(saved.count(), 3);
    for (int n : {1, 2}) {
        EXPECT_EQ(master(n, kCost, u"P-6"_s), u"6.60"_s) << "window " << n;
        EXPECT_EQ(master(n, kStock, u"P-5"_s), u"45"_s) << "window " << n;
    }
    QCoreApplication::processEvents(); // Pelkin shows the joined list
    EXPECT_EQ(pelkin->cell(kStock, u"P-5"_s), u"45"_s);
    EXPECT_FALSE(pelkin->c.GridChanged);
    activate(1);
    activate(2);
    pelkin->c.offerChangedFile();
}

// A background save that joins Pelkin's changes to another program's list keeps the edits made
// while it wrote; the next save joins them to the file in turn: a stock difference is joined once,
// and no change of the other program is undone.
TEST_F(PriceListSharingTest, EditsMadeWhilePelkinsBackgroundSaveJoinsAreJoinedByTheNextSave)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    saveElsewhere(path, [](spread::Sheet &s) {
        s.setText(kStock, 5, u"45"_s);
        s.setText(kCost, 2, u"20.00"_s);
    });
    pelkin->edit(kStock, u"P-1"_s, u"40"_s);
    pelkin->c.saveInBackground();
    pelkin->edit(kCost, u"P-6"_s, u"6.60"_s);
    pelkin->c.finishSaving();
    QCoreApplication::processEvents();
    EXPECT_EQ(onDisk(path, kStock, u"P-1"_s), u"40"_s);
    EXPECT_EQ(pelkin->cell(kCost, u"P-6"_s), u"6.60"_s);
    EXPECT_TRUE(pelkin->c.GridChanged);

    ASSERT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-6"_s), u"6.60"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-1"_s), u"40"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"45"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-2"_s), u"20.00"_s);
    EXPECT_EQ(pelkin->cell(kStock, u"P-5"_s), u"45"_s);
    EXPECT_FALSE(pelkin->c.GridChanged);
}

TEST_F(PriceListSharingTest, UpdateAndPelkinJoinTheirChangesToWhatTheOtherSaved)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    newWindow(); // window 2 shows the list too
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);

    // Pelkin saves a cost change; the quote window then writes back a stock of 3 on P-5.
    pelkin->edit(kCost, u"P-7"_s, u"77.00"_s);
    ASSERT_TRUE(pelkin->c.mnufileSave_Click());
    editMaster(1, kStock, u"P-5"_s, u"3"_s);
    ASSERT_TRUE(table().MasterChanged());
    update(child(1)->cmdUpdate());
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"3"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"77.00"_s);
    EXPECT_FALSE(table().MasterChanged());
    for (int n : {1, 2}) {
        EXPECT_EQ(master(n, kStock, u"P-5"_s), u"3"_s);
        EXPECT_EQ(master(n, kCost, u"P-7"_s), u"77.00"_s);
    }

    // Pelkin, which read the list before the write-back, joins its change to it: the stock the
    // sale left stays, and Pelkin shows it.
    pelkin->edit(kCost, u"P-2"_s, u"22.00"_s);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-2"_s), u"22.00"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"3"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"77.00"_s);
    EXPECT_EQ(pelkin->cell(kStock, u"P-5"_s), u"3"_s);
    EXPECT_EQ(pelkin->cell(kCost, u"P-2"_s), u"22.00"_s);
    EXPECT_FALSE(pelkin->c.GridChanged);

    // A cell both changed: Pelkin asks, naming it. Cancel writes nothing; Reload shows the list
    // with the quote's cost, and a save after it asks nothing.
    editMaster(1, kCost, u"P-3"_s, u"33.00"_s);
    update(child(1)->cmdUpdate());
    pelkin->edit(kCost, u"P-3"_s, u"3.30"_s);
    const QString question = pelkinQuestion(path, u"Cost of P-3"_s);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Cancel);
    EXPECT_FALSE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(dialogs.shownButtonTexts.constLast(),
              (QStringList{u"Save Over It"_s, u"Reload"_s, u"Cancel"_s}));
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_TRUE(pelkin->c.GridChanged);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::No);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(pelkin->cell(kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_FALSE(pelkin->c.GridChanged);
    pelkin->edit(kCost, u"P-2"_s, u"2.20"_s);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-2"_s), u"2.20"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"3"_s);
}

// Pelkin asks only about the cells it and another program both changed; Save Over It keeps its
// values there and every other change of the other program: the stock its sales left, the costs
// changed; a record it changed that Pelkin deleted goes as the user chose, one it did not change
// goes, and one Pelkin added is added.
TEST_F(PriceListSharingTest, PelkinsSaveOverItKeepsEveryOtherChangeOfTheOtherProgram)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    saveElsewhere(path, [](spread::Sheet &s) {
        for (int r : {1, 2, 3, 4, 5, 7, 8}) {
            s.setText(kStock, r, QString::number(50 - r)); // P-r sold r times
        }
        s.setText(kCost, 3, u"33.00"_s);
        s.setText(kCost, 4, u"44.00"_s);
    });
    pelkin->edit(kCost, u"P-3"_s, u"3.30"_s);
    pelkin->edit(kCost, u"P-5"_s, u"5.50"_s);
    pelkin->deleteRecord(u"P-6"_s);
    pelkin->deleteRecord(u"P-7"_s);
    pelkin->addRecord(u"P-NEW"_s, u"9.00"_s, u"12"_s);
    const QString onDiskBefore = onDisk(path, kCost, u"P-3"_s);

    const QString question = pelkinQuestion(path, u"Cost of P-3 and the record P-7"_s);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Cancel);
    EXPECT_FALSE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), onDiskBefore);
    EXPECT_EQ(onDisk(path, kPart, u"P-NEW"_s), u"<no record>"_s);
    EXPECT_TRUE(pelkin->c.GridChanged);

    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_FALSE(pelkin->c.GridChanged);
    for (int r : {1, 2, 3, 4, 5, 8}) {
        const QString part = u"P-"_s + QString::number(r);
        EXPECT_EQ(onDisk(path, kStock, part), QString::number(50 - r)) << part.toStdString();
        EXPECT_EQ(pelkin->cell(kStock, part), QString::number(50 - r)) << part.toStdString();
    }
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), u"3.30"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-4"_s), u"44.00"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-5"_s), u"5.50"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-6"_s), u"<no record>"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"<no record>"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-NEW"_s), u"9.00"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-NEW"_s), u"12"_s);
    EXPECT_EQ(pelkin->cell(kCost, u"P-4"_s), u"44.00"_s);
}

// Where Pelkin's records cannot be matched to the other program's (a part number in two rows), it
// says so, and writes its grid over the other's list only when the user chooses to lose its changes.
TEST_F(PriceListSharingTest, PelkinWritesOverAListItCannotJoinOnlyWhenTheUserChoosesToLoseItsChanges)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kStock, 2, u"45"_s); });
    pelkin->edit(kPart, u"P-5"_s, u"P-3"_s);
    const QString question =
        pelkinUnmatchedQuestion(path, u"the part number P-3 stands in more than one row"_s);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Cancel);
    EXPECT_FALSE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kStock, u"P-2"_s), u"45"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"50"_s);

    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kStock, u"P-2"_s), u"50"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"<no record>"_s);
}

TEST_F(PriceListSharingTest, TwoPelkinWindowsOnOneList)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const std::unique_ptr<Pelkin> first = pelkinOn(path);
    const std::unique_ptr<Pelkin> second = pelkinOn(path);
    first->edit(kCost, u"P-2"_s, u"2.22"_s);
    ASSERT_TRUE(first->c.mnufileSave_Click());

    // The second joins its change to the first's.
    second->edit(kCost, u"P-4"_s, u"4.44"_s);
    ASSERT_TRUE(second->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-4"_s), u"4.44"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-2"_s), u"2.22"_s);

    // The first changes the same cell: a Save As over its own file asks, and so does Save; Save
    // Over It writes its list, as the user chose. Save As to another file asks nothing.
    first->edit(kCost, u"P-4"_s, u"6.66"_s);
    const QString question = pelkinQuestion(path, u"Cost of P-4"_s);
    dialogs.expectSaveFile(path);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Cancel);
    EXPECT_FALSE(first->c.mnuFileSaveAs_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-4"_s), u"4.44"_s);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    EXPECT_TRUE(first->c.mnufileSave_Click());
    EXPECT_EQ(onDisk(path, kCost, u"P-4"_s), u"6.66"_s);
    const QString copy = programPath(u"Copy.VSF"_s);
    first->edit(kCost, u"P-6"_s, u"6.00"_s);
    dialogs.expectSaveFile(copy);
    EXPECT_TRUE(first->c.mnuFileSaveAs_Click());
    EXPECT_EQ(onDisk(copy, kCost, u"P-6"_s), u"6.00"_s);
}

// Sales in another program write their stock back while Pelkin edits costs: Pelkin's saves join
// its edits to the write-backs, and every sale's stock and every edit is in the file.
TEST_F(PriceListSharingTest, PelkinSavesJoinTheWriteBacksOfAnotherProgramsSales)
{
    const QString path = priceList(u"Stock.VSF"_s);
    // Another Varnol (a process of its own) sells one item at a time, each sale written back to the
    // list through the quote windows' document: `sales` of them, from the `first` on.
    const auto sell = [path](int first, int sales) {
        const std::shared_ptr<PriceList> list = PriceList::of(path);
        QString error;
        std::shared_ptr<const PriceListContent> shown = list->content(&error);
        ASSERT_TRUE(shown) << error.toStdString();
        for (int i = first; i < first + sales; ++i) {
            std::shared_ptr<spread::Sheet> edited = shown->copy();
            const int row = rowOf(*edited, u"P-"_s + QString::number(1 + i % 8));
            edited->setText(kStock, row, QString::number(edited->text(kStock, row).toInt() - 1));
            const FileResult result =
                list->save(edited, shown, {.rows = std::set<int>{row}, .partsAsRead = true});
            ASSERT_TRUE(result.ok()) << result.reason.toStdString();
            shown = list->latest();
        }
    };
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    testsupport::ChildRun varnol([&](testsupport::ChildRun &run) {
        sell(0, 30);
        run.pause();
        sell(30, 35);
    });
    ASSERT_TRUE(varnol.waitUntilPaused());
    pelkin->edit(kCost, u"P-7"_s, u"77.00"_s);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());
    EXPECT_EQ(pelkin->cell(kStock, u"P-1"_s), u"46"_s);
    varnol.resume();
    EXPECT_EQ(varnol.finish(), 0);
    pelkin->edit(kCost, u"P-2"_s, u"22.00"_s);
    EXPECT_TRUE(pelkin->c.mnufileSave_Click());

    // 65 sales over P-1 .. P-8: P-1 sold 9 times, every other part 8.
    for (int p = 1; p <= 8; ++p) {
        const QString part = u"P-"_s + QString::number(p);
        EXPECT_EQ(onDisk(path, kStock, part), p == 1 ? u"41"_s : u"42"_s) << part.toStdString();
        EXPECT_EQ(pelkin->cell(kStock, part), onDisk(path, kStock, part));
    }
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"77.00"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-2"_s), u"22.00"_s);
}

// Two other programs sell 50 times each from the list while Pelkin saves 30 cost edits, all at
// the same time: every sale's stock and every edit is in the file at the end.
TEST_F(PriceListSharingTest, TwoSellingProgramsAndPelkinSavingAtTheSameTimeLoseNothing)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const auto seller = [path](int offset) {
        return [path, offset](testsupport::ChildRun &) {
            const std::shared_ptr<PriceList> list = PriceList::of(path);
            QString error;
            std::shared_ptr<const PriceListContent> shown = list->content(&error);
            ASSERT_TRUE(shown) << error.toStdString();
            for (int i = 0; i < 50; ++i) {
                const QString part = u"P-"_s + QString::number(1 + (i + offset) % 8);
                // A write-back refused because the file kept changing is clicked again.
                for (int attempt = 0;; ++attempt) {
                    std::shared_ptr<spread::Sheet> edited = shown->copy();
                    const int row = rowOf(*edited, part);
                    edited->setText(kStock, row, QString::number(edited->text(kStock, row).toInt() - 1));
                    const FileResult result =
                        list->save(edited, shown, {.rows = std::set<int>{row}, .partsAsRead = true});
                    if (result.ok()) {
                        shown = list->latest();
                        break;
                    }
                    ASSERT_EQ(result.outcome, FileResult::Outcome::Refused) << result.reason.toStdString();
                    ASSERT_LT(attempt, 20) << result.reason.toStdString();
                    shown = list->content(&error);
                    ASSERT_TRUE(shown) << error.toStdString();
                }
            }
        };
    };
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    testsupport::ChildRun first(seller(0));
    testsupport::ChildRun second(seller(3));
    QHash<QString, QString> costs;
    for (int i = 0; i < 30; ++i) {
        const QString part = u"P-"_s + QString::number(1 + i % 8);
        const QString cost = QString::number(100 + i) + u".00"_s;
        pelkin->edit(kCost, part, cost);
        ASSERT_TRUE(pelkin->c.mnufileSave_Click()) << i;
        costs.insert(part, cost);
    }
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);

    // The 100 sales, counted per part.
    QHash<QString, int> sold;
    for (int offset : {0, 3}) {
        for (int i = 0; i < 50; ++i) {
            ++sold[u"P-"_s + QString::number(1 + (i + offset) % 8)];
        }
    }
    for (int p = 1; p <= 8; ++p) {
        const QString part = u"P-"_s + QString::number(p);
        EXPECT_EQ(onDisk(path, kStock, part), QString::number(50 - sold.value(part))) << part.toStdString();
    }
    for (auto it = costs.cbegin(); it != costs.cend(); ++it) {
        EXPECT_EQ(onDisk(path, kCost, it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(PriceListSharingTest, AWriteBackThatCannotJoinKeepsTheWindowsChanges)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    editMaster(1, kCost, u"P-5"_s, u"55.00"_s);
    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kCost, 5, u"99.00"_s); });

    dialogs.expectMessage(
        u"The changes in the Master Grid have not been written to\r\n"_s + path +
            u"\r\nbecause another program saved it after it was shown here, and Cost of P-5 "
            u"was changed here and by the other program.\r\nNothing was written; the Master "
            u"Grid keeps its changes."_s,
        Buttons::OK, Icon::Exclamation, u"frmVDoc.cmdUpdate"_s);
    update(child(1)->cmdUpdate());
    EXPECT_EQ(onDisk(path, kCost, u"P-5"_s), u"99.00"_s);
    EXPECT_EQ(master(1, kCost, u"P-5"_s), u"55.00"_s);
    EXPECT_TRUE(table().MasterChanged());
}

TEST_F(PriceListSharingTest, AWriteBackJoinsWhatAnotherProcessSaved)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    editMaster(1, kStock, u"P-5"_s, u"47"_s);
    // A real second process reads the list, changes a cost and a stock, and saves.
    const int other = testsupport::runInChild([&] {
        spread::Sheet s;
        spread::SheetFileStamp read;
        ASSERT_TRUE(spread::loadSheetWithStamp(s, path, &read));
        s.setText(kCost, 7, u"70.00"_s);
        s.setText(kStock, 5, u"60"_s);
        spread::SheetFileStamp written;
        EXPECT_EQ(spread::saveSheetUnlessChanged(s, path, &read, &written), spread::GuardedSave::Saved);
    });
    ASSERT_EQ(other, 0);
    update(child(1)->cmdUpdate());
    EXPECT_EQ(onDisk(path, kStock, u"P-5"_s), u"57"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"70.00"_s);
    EXPECT_EQ(master(1, kStock, u"P-5"_s), u"57"_s);
}

TEST_F(PriceListSharingTest, AListChangedOnDiskIsOfferedOnceWhenAWindowIsActivated)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    newWindow();
    // Nothing changed: nothing asked.
    activate(2);
    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kCost, 2, u"20.00"_s); });
    dialogs.expectMessage(reloadOffer(path), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::No);
    activate(1);
    activate(2);
    EXPECT_NE(master(1, kCost, u"P-2"_s), u"20.00"_s);

    // The next change is offered again; Yes shows it in every window on the list. The window asked
    // drops its own changes, as its question says; the other window keeps its own, joined to it.
    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kCost, 3, u"30.00"_s); });
    editMaster(1, kStock, u"P-4"_s, u"4"_s);
    editMaster(2, kStock, u"P-1"_s, u"1"_s);
    dialogs.expectMessage(
        reloadOffer(path) + u"\r\nThe changes in the Master Grid that were not written back are then lost."_s,
        Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
    activate(1);
    for (int n : {1, 2}) {
        EXPECT_EQ(master(n, kCost, u"P-2"_s), u"20.00"_s);
        EXPECT_EQ(master(n, kCost, u"P-3"_s), u"30.00"_s);
        EXPECT_EQ(master(n, kStock, u"P-4"_s), u"50"_s);
    }
    EXPECT_EQ(master(1, kStock, u"P-1"_s), u"50"_s);
    EXPECT_FALSE(child(1)->masterChanged());
    EXPECT_EQ(master(2, kStock, u"P-1"_s), u"1"_s);
    EXPECT_TRUE(child(2)->masterChanged());
    activate(2);
}

TEST_F(PriceListSharingTest, PelkinOffersAListChangedOnDisk)
{
    const QString path = priceList(u"Stock.VSF"_s);
    const std::unique_ptr<Pelkin> pelkin = pelkinOn(path);
    pelkin->c.offerChangedFile();
    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kCost, 2, u"20.00"_s); });
    const QString offer =
        u"The price list\r\n"_s + path +
        u"\r\nwas changed by another program after it was opened here. Do you want to reload it?"_s;
    dialogs.expectMessage(offer, Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::No);
    pelkin->c.offerChangedFile();
    pelkin->c.offerChangedFile();
    EXPECT_NE(pelkin->cell(kCost, u"P-2"_s), u"20.00"_s);

    saveElsewhere(path, [](spread::Sheet &s) { s.setText(kCost, 3, u"30.00"_s); });
    pelkin->edit(kCost, u"P-4"_s, u"40.00"_s);
    dialogs.expectMessage(offer + u"\r\nThe changes made here that were not saved are then lost."_s,
                          Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
    pelkin->c.offerChangedFile();
    EXPECT_EQ(pelkin->cell(kCost, u"P-2"_s), u"20.00"_s);
    EXPECT_EQ(pelkin->cell(kCost, u"P-3"_s), u"30.00"_s);
    EXPECT_FALSE(pelkin->c.GridChanged);
}

} // namespace

// Each quote window's master-grid edits are its own. Another window's write-back shows what it
// wrote in every window on the list with that window's own edits joined to it (stock as the
// difference made), or, where both changed a cell, leaves the window as it is; the closing question
// of each window asks about its own edits, and its Yes writes them.
TEST_F(PriceListSharingTest, AnotherWindowsUpdateKeepsAWindowsOwnEdits)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    newWindow(); // window 2 shows the list too, and writes its own edits back
    EXPECT_TRUE(child(2)->cmdUpdate()->isEnabled());
    const QString cost3 = onDisk(path, kCost, u"P-3"_s);

    typeIntoMaster(1, kCost, 3, u"33.00"_s);
    typeIntoMaster(1, kStock, 6, u"48"_s);
    typeIntoMaster(2, kStock, 6, u"45"_s);
    typeIntoMaster(2, kCost, 7, u"77.00"_s);
    ASSERT_EQ(master(1, kCost, u"P-3"_s), u"33.00"_s);
    ASSERT_EQ(master(2, kCost, u"P-7"_s), u"77.00"_s);
    clickUpdate(2);
    EXPECT_EQ(onDisk(path, kStock, u"P-6"_s), u"45"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"77.00"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), cost3);
    EXPECT_EQ(master(1, kCost, u"P-7"_s), u"77.00"_s);
    EXPECT_EQ(master(1, kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_EQ(master(1, kStock, u"P-6"_s), u"43"_s);
    EXPECT_FALSE(child(2)->masterChanged());
    EXPECT_TRUE(table().MasterChanged());

    // A cost both windows changed: window 1 stays as it was, its edits all kept.
    typeIntoMaster(1, kCost, 8, u"8.10"_s);
    typeIntoMaster(2, kCost, 8, u"8.20"_s);
    typeIntoMaster(2, kCost, 2, u"2.20"_s);
    clickUpdate(2);
    EXPECT_EQ(onDisk(path, kCost, u"P-8"_s), u"8.20"_s);
    EXPECT_EQ(master(1, kCost, u"P-8"_s), u"8.10"_s);
    EXPECT_EQ(master(1, kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_NE(master(1, kCost, u"P-2"_s), u"2.20"_s);
    EXPECT_TRUE(child(1)->masterChanged());

    // Window 2, unchanged, closes without a question about the master grid. Window 1, turned to
    // again, offers the list as written; No keeps its edits, and its closing question's Yes writes
    // them once nothing both changed is left.
    dialogs.expectMessage(
        reloadOffer(path) + u"\r\nThe changes in the Master Grid that were not written back are then lost."_s,
        Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::No);
    child(2)->close();
    flush();
    EXPECT_EQ(openNumbers(), QList<int>{1});
    typeIntoMaster(1, kCost, 8, onDisk(path, kCost, u"P-8"_s));
    dialogs.expectMessage(kMasterQuestion, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    child(1)->close();
    flush();
    EXPECT_TRUE(openNumbers().isEmpty());
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_EQ(onDisk(path, kStock, u"P-6"_s), u"43"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-2"_s), u"2.20"_s);
    EXPECT_EQ(onDisk(path, kCost, u"P-7"_s), u"77.00"_s);
}

namespace {

// Makes the writes of price lists fail for want of memory, as a write of a large list does when
// the system has none left: the write's thread runs out at the point the file is complete.
void hookOutOfMemory(const char *name)
{
    if (std::strcmp(name, "file.written") == 0 && QThread::currentThread() != qApp->thread()) {
        throw std::bad_alloc();
    }
}

} // namespace

// A write-back whose work fails (out of memory) is a write-back that failed: the user is told,
// the file is as it was, and the master grid keeps its changes for the next Update.
TEST_F(PriceListSharingTest, AWriteBackThatRunsOutOfMemoryFailsAndKeepsTheChanges)
{
    const QString path = priceList(u"Stock.VSF"_s);
    fileOpen(1, path);
    const QString cost3 = onDisk(path, kCost, u"P-3"_s);
    typeIntoMaster(1, kCost, 3, u"33.00"_s);
    basic::setCheckpointHook(hookOutOfMemory);
    const auto unhook = qScopeGuard([] { basic::setCheckpointHook(nullptr); });
    dialogs.expectMessage(u"7 Out of memory"_s, Buttons::OK, Icon::Critical, u"frmVDoc.cmdUpdate"_s);
    clickUpdate(1);
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), cost3);
    EXPECT_EQ(master(1, kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_TRUE(child(1)->masterChanged());

    basic::setCheckpointHook(nullptr);
    clickUpdate(1);
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), u"33.00"_s);
    EXPECT_FALSE(child(1)->masterChanged());
}

namespace {

// The program started in a forked copy of the test, not in the test: a copy of a process in which
// Qt's thread pool already runs has its pool's threads on record but not running, and waits for
// them for ever.
class PriceListMemoryTest : public PriceListSharingTest {
protected:
    bool startsInTest() const override { return false; }
};

// The address space this process has mapped, in bytes (0 when it cannot be told).
qint64 mappedBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            return line.mid(7).trimmed().split(' ').constFirst().toLongLong() * 1024;
        }
    }
    return 0;
}

} // namespace

// The same with memory really short: a list of 200,000 records written back by a process whose
// address space leaves no room for the write. Where memory runs out, AddressSanitizer ends the
// process on purpose instead of throwing std::bad_alloc, so a build with it runs only the failure
// made above.
TEST_F(PriceListMemoryTest, ALargeWriteBackWithoutRoomInMemoryFailsAndKeepsTheChanges)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends a process that runs out of memory";
#endif
    const QString path = priceList(u"Large.VSF"_s, 200000);
    const QString cost3 = onDisk(path, kCost, u"P-3"_s);
    const int status = testsupport::runInChild([&] {
        // One heap for every thread, so that the memory used up below is used up for the write's
        // thread too.
        ::setenv("MALLOC_ARENA_MAX", "1", 1);
        ASSERT_EQ(mallopt(M_ARENA_MAX, 1), 1);
        start();
        fileOpen(1, path);
        typeIntoMaster(1, kCost, 3, u"33.00"_s);
        // No room for more mapped memory, and the heap's free room used up but for a little that
        // the click and the message take.
        std::vector<std::pair<void *, size_t>> taken;
        taken.reserve(1 << 20);
        const qint64 mapped = mappedBytes();
        ASSERT_GT(mapped, 0);
        const rlimit limit{rlim_t(mapped), rlim_t(mapped)};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        for (size_t size = 64 << 20; size >= 16 && taken.size() < taken.capacity();) {
            if (void *p = std::malloc(size)) {
                taken.emplace_back(p, size);
            } else {
                size /= 2;
            }
        }
        for (size_t freed = 0; freed < (4 << 20) && !taken.empty();) {
            freed += taken.back().second;
            std::free(taken.back().first);
            taken.pop_back();
        }
        dialogs.expectMessage(u"7 Out of memory"_s, Buttons::OK, Icon::Critical, u"frmVDoc.cmdUpdate"_s);
        clickUpdate(1);
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(master(1, kCost, u"P-3"_s), u"33.00"_s);
        EXPECT_TRUE(child(1)->masterChanged());
        for (const auto &[p, size] : taken) {
            std::free(p);
        }
    });
    EXPECT_EQ(status, 0) << "the write-back without room ended the program (signal " << -status << ")";
    EXPECT_EQ(onDisk(path, kCost, u"P-3"_s), cost3);
}
