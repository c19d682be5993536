// The File menu's state table, its error boxes and what each command leaves behind when a save is
// cancelled or fails; the main window's closing steps.

#include "tests/inventory/FullDisk.h"
#include "tests/inventory/PelkinFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PdfReader.h"

#include "components/help/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace pelkintest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

class FileCommandsTest : public PelkinTest {
protected:
    void SetUp() override
    {
        PelkinTest::SetUp();
        storeSelected({u"Bath"_s, u"Lumber"_s});
        listPath = writeList(u"Stock.VSF"_s, {{u"Bath"_s, u"B-1"_s}, {u"Lumber"_s, u"L-1"_s}});
    }
    void expectUnsaved(Answer a)
    {
        dialogs.expectMessage(kUnsavedQuestion, Buttons::YesNo, Icon::Information, u"Pelkin"_s, a);
    }
    void expectClosing(Answer a)
    {
        dialogs.expectMessage(kClosingQuestion, Buttons::YesNo, Icon::Question, u"Pelkin"_s, a);
    }
    // A user's edit of a cell.
    void edit(int col, int row, const QString &text)
    {
        sheet().setText(col, row, text);
        c->SS1_CellChanged(col, row);
    }
    // What a price list on disk holds in (col, row).
    static QString onDisk(const QString &path, int col, int row)
    {
        spread::Sheet s;
        return s.loadFromFile(path) ? s.text(col, row) : u"<not a sheet>"_s;
    }
    // Why writing the grid to `path` fails, as the grid reports it.
    QString writeError(const QString &path)
    {
        vaSpread probe;
        probe.setSheet(grid->sharedSheet());
        probe.SaveToFile(path, false);
        return probe.fileError();
    }
    static QString loadError(const QString &path)
    {
        spread::Sheet s;
        QString error;
        s.loadFromFile(path, &error);
        return error;
    }
    void expectState(const QString &file, bool newGrid, bool changed, bool menus)
    {
        EXPECT_EQ(c->CurrentFileName, file);
        EXPECT_EQ(c->NewGrid, newGrid);
        EXPECT_EQ(c->GridChanged, changed);
        EXPECT_EQ(c->gridMenuItemsEnabled(), menus);
    }

    QString listPath;
};

TEST_F(FileCommandsTest, NewWritesTheTemplateUnlessThereAreNoProductLines)
{
    expectState(QString(), false, false, false);
    c->mnuFileNew_Click();
    expectState(QString(), true, true, true);
    EXPECT_EQ(cell(1, 0), u"ProductLine"_s);
    EXPECT_EQ(cell(18, 0), u"RetailPrice"_s);
    EXPECT_EQ(c->Text2(), QString());

    // A changed file open: Close asks first, and New makes its grid after a No too.
    expectUnsaved(Answer::No);
    c->mnuFileClose_Click();
    open(listPath);
    edit(3, 1, u"changed"_s);
    expectUnsaved(Answer::No);
    c->mnuFileNew_Click();
    expectState(QString(), true, true, true);
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(onDisk(listPath, 3, 1), u"Item B-1"_s);
}

TEST_F(FileCommandsTest, NewWithoutProductLinesMakesNothing)
{
    storeSelected({QString()});
    dialogs.expectMessage(kFirstLaunch, Buttons::OK, Icon::Information, u"Pelkin"_s);
    c->mnuFileNew_Click();
    expectState(QString(), false, false, false);
    EXPECT_EQ(cell(1, 0), QString());
}

TEST_F(FileCommandsTest, OpenLoadsTheFileAndShowsItsPathInCapitals)
{
    c->mnuFileNew_Click();
    c->ReorderHighlighted = true;
    expectUnsaved(Answer::No);
    dialogs.expectOpenFile(listPath, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open"_s);
        EXPECT_EQ(r.filter, u"Varnol Source file (*.VSF)|*.VSF"_s);
        EXPECT_EQ(r.folder, programFolder());
    });
    c->mnuFileOpen_Click();
    // Open leaves NewGrid as it was: both are set until the next Save As or Close.
    expectState(listPath, true, false, true);
    EXPECT_FALSE(c->ReorderHighlighted);
    EXPECT_EQ(c->Text2(), listPath.toUpper());
    EXPECT_EQ(cell(2, 2), u"L-1"_s);
    EXPECT_EQ(grid->LastDataRow(), 2);
}

TEST_F(FileCommandsTest, AFileThatDoesNotLoadIsReportedAndChangesNothing)
{
    open(listPath);
    edit(3, 1, u"typed"_s);
    QFile damaged(programPath(u"Damaged.VSF"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("VNSHEET\x1a not really");
    damaged.close();
    QDir(programFolder()).mkdir(u"Folder.VSF"_s);
    const QString fifo = programPath(u"Pipe.VSF"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto notAFile = [](const QString &path) -> QString {
        return path + u" is not a price list file."_s;
    };
    const struct {
        QString path;
        int number;
        QString description;
    } cases[] = {
        {damaged.fileName(), 321, loadError(damaged.fileName())},
        {programPath(u"Missing.VSF"_s), 53, loadError(programPath(u"Missing.VSF"_s))},
        {programPath(u"Folder.VSF"_s), 75, notAFile(programPath(u"Folder.VSF"_s))},
        {fifo, 75, notAFile(fifo)}, // never opened: it would wait for a writer
        {u"/dev/zero"_s, 75, notAFile(u"/dev/zero"_s)},
    };
    for (const auto &t : cases) {
        expectUnsaved(Answer::No);
        dialogs.expectOpenFile(t.path).expectMessage(u"Error: "_s + QString::number(t.number) +
                                                         u" Description: "_s + t.description,
                                                     Buttons::OK, Icon::Critical, u"frmPelkin.mnuFileOpen"_s);
        c->mnuFileOpen_Click();
        expectState(listPath, false, true, true);
        EXPECT_EQ(cell(3, 1), u"typed"_s);
        EXPECT_EQ(c->Text2(), listPath.toUpper());
    }
}

TEST_F(FileCommandsTest, OpenAfterSavingLeavesNoFileNameWhenTheDialogIsCancelled)
{
    open(listPath);
    edit(3, 1, u"typed"_s);
    expectUnsaved(Answer::Yes);
    dialogs.expectOpenFile(std::nullopt);
    c->mnuFileOpen_Click();
    EXPECT_EQ(onDisk(listPath, 3, 1), u"typed"_s);
    EXPECT_EQ(grid->LastDataRow(), 0);
    EXPECT_EQ(c->Text2(), QString());
    expectState(QString(), false, false, false);

    // Typing into the empty grid and saving asks for a name instead of emptying the file.
    edit(1, 1, u"x"_s);
    dialogs.expectSaveFile(std::nullopt);
    EXPECT_FALSE(c->mnufileSave_Click());
    EXPECT_EQ(onDisk(listPath, 2, 2), u"L-1"_s);
}

TEST_F(FileCommandsTest, ACancelledSaveAsStopsTheCommandThatAskedAndKeepsTheGrid)
{
    c->mnuFileNew_Click();
    edit(1, 1, u"Bath"_s);
    // Open, Close, New and Exit each stop after Yes and a cancelled Save As.
    expectUnsaved(Answer::Yes);
    dialogs.expectSaveFile(std::nullopt);
    c->mnuFileOpen_Click();
    expectUnsaved(Answer::Yes);
    dialogs.expectSaveFile(std::nullopt);
    EXPECT_FALSE(c->mnuFileClose_Click());
    expectUnsaved(Answer::Yes);
    dialogs.expectSaveFile(std::nullopt);
    c->mnuFileNew_Click();
    QSignalSpy closing(c.get(), &PelkinController::closeRequested);
    expectUnsaved(Answer::Yes);
    dialogs.expectSaveFile(std::nullopt);
    EXPECT_FALSE(c->mnuFileExit_Click());
    EXPECT_EQ(closing.count(), 0);

    expectState(QString(), true, true, true);
    EXPECT_EQ(cell(1, 1), u"Bath"_s);
    EXPECT_EQ(cell(1, 0), u"ProductLine"_s);
}

TEST_F(FileCommandsTest, CloseResetsEverything)
{
    open(listPath);
    click(3, 2);
    c->ReorderHighlighted = true;
    sheet().setBackColor(spread::CellRange{1, 1, 18, 1}, inventory::kHighlightColor);
    edit(3, 1, u"typed"_s);
    expectUnsaved(Answer::Yes);
    EXPECT_TRUE(c->mnuFileClose_Click());
    expectState(QString(), false, false, false);
    EXPECT_FALSE(c->ReorderHighlighted);
    EXPECT_EQ(c->Text1(), QString());
    EXPECT_EQ(c->Text2(), QString());
    EXPECT_EQ(onDisk(listPath, 3, 1), u"typed"_s);
    // An empty text grid of the same size, with default headers and no colours.
    EXPECT_EQ(grid->LastDataRow(), 0);
    EXPECT_EQ(cell(1, 0), QString());
    EXPECT_EQ(grid->MaxRows(), 2000);
    EXPECT_EQ(sheet().cellType(8, 1), spread::CellType::Text);
    EXPECT_EQ(color(5, 1), spread::kWhite);
}

TEST_F(FileCommandsTest, SaveWritesOnlyAChangedGridAndSaveAsKeepsTheChangedMark)
{
    open(listPath);
    QFile::remove(listPath);
    EXPECT_TRUE(c->mnufileSave_Click()); // nothing changed: nothing written
    EXPECT_FALSE(QFileInfo::exists(listPath));

    edit(3, 1, u"typed"_s);
    const QString other = programPath(u"Other"_s);
    dialogs.expectSaveFile(other, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"SaveAs..."_s);
        EXPECT_EQ(r.filter, u"Varnol Source Files (*.VSF)|*.VSF"_s);
        EXPECT_EQ(r.defaultExtension, u"VSF"_s);
        EXPECT_EQ(r.folder, programFolder());
    });
    EXPECT_TRUE(c->mnuFileSaveAs_Click());
    expectState(other + u".VSF"_s, false, true, true);
    EXPECT_EQ(c->Text2(), other + u".VSF"_s); // as chosen, not in capitals
    EXPECT_EQ(onDisk(other + u".VSF"_s, 3, 1), u"typed"_s);

    EXPECT_TRUE(c->mnufileSave_Click());
    EXPECT_FALSE(c->GridChanged);
}

TEST_F(FileCommandsTest, AWriteThatFailsIsReportedAndKeepsTheChanges)
{
    open(listPath);
    edit(3, 1, u"typed"_s);
    // A full disk: the list is larger than the files may grow.
    const int failedSave = withFileSizeLimit(4096, [this] {
        dialogs.expectMessage(u"Error: 75 Description: "_s + writeError(listPath), Buttons::OK,
                              Icon::Critical, u"frmPelkin.mnuFileSave"_s);
        const bool saved = c->mnufileSave_Click();
        return saved || !c->GridChanged || !dialogs.done() ? 1 : 0;
    });
    EXPECT_EQ(failedSave, 0);
    EXPECT_EQ(onDisk(listPath, 3, 1), u"Item B-1"_s);
    EXPECT_TRUE(c->GridChanged);

    // A folder where the file belongs: Save As keeps the name it had.
    const QString taken = programPath(u"Taken.VSF"_s);
    QDir(programFolder()).mkdir(u"Taken.VSF"_s);
    dialogs.expectSaveFile(taken).expectMessage(u"Error: 75 Description: "_s + writeError(taken), Buttons::OK,
                                                Icon::Critical, u"frmPelkin.mnuFileSaveAs"_s);
    EXPECT_FALSE(c->mnuFileSaveAs_Click());
    expectState(listPath, false, true, true);
    EXPECT_EQ(c->Text2(), listPath.toUpper());
}

TEST_F(FileCommandsTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    open(listPath);
    edit(3, 1, u"typed"_s);
    const int status = testsupport::runInChild([this] {
        // As `ulimit -f` leaves a program: files limited, and a write past the limit raising the
        // signal that ends a program by default. The program's start turns that into an error.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        AppContext::instance().start(u"Pelkin"_s, programFolder());
        dialogs.expectMessage(u"Error: 75 Description: "_s + writeError(listPath), Buttons::OK,
                              Icon::Critical, u"frmPelkin.mnuFileSave"_s);
        EXPECT_FALSE(c->mnufileSave_Click());
        EXPECT_TRUE(c->GridChanged);
        EXPECT_TRUE(dialogs.done());
    });
    EXPECT_EQ(status, 0) << "the write past the limit ended the program (signal " << -status << ")";
    EXPECT_EQ(onDisk(listPath, 3, 1), u"Item B-1"_s);
}

TEST_F(FileCommandsTest, SaveFromTheMenuWritesInTheBackgroundAndLosesNothing)
{
    open(listPath);
    edit(3, 1, u"first"_s);
    c->saveInBackground();
    // The window answers while the copy is written: an edit now is not in the file being written,
    // so the list stays changed once the write has ended.
    edit(3, 2, u"second"_s);
    c->finishSaving();
    EXPECT_FALSE(c->savingInBackground());
    EXPECT_EQ(onDisk(listPath, 3, 1), u"first"_s);
    EXPECT_EQ(onDisk(listPath, 3, 2), u"Item L-1"_s);
    EXPECT_TRUE(c->GridChanged);

    // Nothing changed during the write: the list is saved.
    c->saveInBackground();
    c->finishSaving();
    EXPECT_EQ(onDisk(listPath, 3, 2), u"second"_s);
    EXPECT_FALSE(c->GridChanged);

    // A full disk: the failed write is told when it has ended, the file stays as it was and the
    // list stays changed; quitting waits for the write and then asks about the changes.
    edit(3, 1, u"third"_s);
    const int failed = withFileSizeLimit(4096, [this] {
        dialogs.expectMessage(u"Error: 75 Description: "_s + writeError(listPath), Buttons::OK,
                              Icon::Critical, u"frmPelkin.mnuFileSave"_s);
        expectClosing(Answer::No);
        c->saveInBackground();
        const bool mayClose = c->QueryUnload();
        return !mayClose || !c->GridChanged || !dialogs.done() ? 1 : 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(onDisk(listPath, 3, 1), u"first"_s);
    EXPECT_TRUE(c->GridChanged);
}

TEST_F(FileCommandsTest, PrintWritesTheRecordsWithThePathAndDateAtTheTop)
{
    dialogs.expectMessage(kNoRecords, Buttons::OK, Icon::Information, u"Pelkin"_s);
    c->mnuFilePrint_Click();

    QList<Rec> many;
    for (int i = 1; i <= 120; ++i) {
        many.append({i <= 60 ? u"Bath"_s : u"Lumber"_s, u"PN-"_s + QString::number(i)});
    }
    open(writeList(u"Many.VSF"_s, many));
    dialogs.expectPrint({}); // cancelled: nothing printed
    c->mnuFilePrint_Click();
    EXPECT_TRUE(printedJobs().isEmpty());
    EXPECT_FALSE(dialogs.shownPrintFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dialogs.shownPrintFile));

    ui::PrintDialogResult ok;
    ok.accepted = true;
    dialogs.expectPrint(ok);
    c->mnuFilePrint_Click();
    ASSERT_EQ(printedJobs().size(), 1);
    const QString pdf = printedJobs().constFirst();
    EXPECT_EQ(pdf, dialogs.shownPrintFile); // the file the dialog named is the file written

    // A path typed into the dialog is where the file goes.
    ok.outputFile = programPath(u"Mine.pdf"_s);
    dialogs.expectPrint(ok);
    c->mnuFilePrint_Click();
    EXPECT_EQ(printedJobs().size(), 1);
    EXPECT_GE(testsupport::pdfPageCount(ok.outputFile), 2);
    EXPECT_GE(testsupport::pdfPageCount(pdf), 2);
    const QString first = testsupport::pdfText(pdf, 1);
    EXPECT_TRUE(first.contains(u"Many.VSF"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"12/14/2026 9:30:00 AM"_s));
    EXPECT_TRUE(first.contains(u"RetailPrice"_s));
    EXPECT_TRUE(first.contains(u"PN-1 "_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, 2).contains(u"Page # 2"_s));
    EXPECT_TRUE(testsupport::pdfText(pdf).contains(u"PN-120"_s));
}

TEST_F(FileCommandsTest, ExitAsksThenTheClosingStepsAskAgainAfterANo)
{
    QSignalSpy closing(c.get(), &PelkinController::closeRequested);
    open(listPath);
    edit(3, 1, u"typed"_s);
    expectUnsaved(Answer::No);
    EXPECT_TRUE(c->mnuFileExit_Click());
    EXPECT_EQ(closing.count(), 1);
    expectClosing(Answer::Yes);
    EXPECT_TRUE(c->QueryUnload());
    EXPECT_EQ(onDisk(listPath, 3, 1), u"typed"_s);

    // Yes saves; the closing steps then have nothing to ask.
    edit(3, 1, u"again"_s);
    expectUnsaved(Answer::Yes);
    EXPECT_TRUE(c->mnuFileExit_Click());
    EXPECT_TRUE(c->QueryUnload());
    EXPECT_EQ(onDisk(listPath, 3, 1), u"again"_s);
}

TEST_F(FileCommandsTest, ClosingStepsTable)
{
    // Nothing open, typed into the start grid: nothing to ask.
    edit(1, 1, u"x"_s);
    EXPECT_TRUE(c->QueryUnload());

    // A new grid: step 1 saves through Save As, and step 2 asks again (Save As keeps the mark).
    expectUnsaved(Answer::No);
    c->mnuFileClose_Click();
    c->mnuFileNew_Click();
    const QString fresh = programPath(u"Fresh.VSF"_s);
    expectClosing(Answer::Yes);
    dialogs.expectSaveFile(fresh);
    expectClosing(Answer::Yes);
    EXPECT_TRUE(c->QueryUnload());
    EXPECT_FALSE(c->GridChanged);
    EXPECT_EQ(onDisk(fresh, 1, 0), u"ProductLine"_s);

    // Yes and a cancelled Save As keep the window.
    c->mnuFileClose_Click();
    c->mnuFileNew_Click();
    expectClosing(Answer::Yes);
    dialogs.expectSaveFile(std::nullopt);
    EXPECT_FALSE(c->QueryUnload());
    EXPECT_TRUE(c->GridChanged);
}

TEST_F(FileCommandsTest, ClosingWithHighlightingRemovesItAndSavesOnlyWhatTheUserWants)
{
    open(listPath);
    c->HighlightProductLine(u"Bath"_s);
    ASSERT_EQ(color(2, 1), inventory::kHighlightColor);

    // Nothing changed: the colours go on screen and nothing is written.
    EXPECT_TRUE(c->QueryUnload());
    EXPECT_EQ(color(2, 1), spread::kWhite);
    EXPECT_FALSE(c->ReorderHighlighted);

    // Changed, and No to saving: the highlighting goes, and the file stays as it was.
    c->HighlightProductLine(u"Bath"_s);
    edit(3, 2, u"typed"_s);
    expectClosing(Answer::No);
    EXPECT_TRUE(c->QueryUnload());
    EXPECT_EQ(color(2, 1), spread::kWhite);
    EXPECT_EQ(onDisk(listPath, 3, 2), u"Item L-1"_s);

    // Changed and highlighted, Yes: the file is written.
    c->HighlightProductLine(u"Bath"_s);
    expectClosing(Answer::Yes);
    EXPECT_TRUE(c->QueryUnload());
    EXPECT_EQ(onDisk(listPath, 3, 2), u"typed"_s);
}

TEST_F(FileCommandsTest, HelpOpensThePriceListEditorsTopics)
{
    dialogs.expectMessage(
        u"Unable to display Help Contents. There is no Help associated with this project."_s, Buttons::OK,
        Icon::Information, u"Varnol  INVENTORY"_s);
    c->mnuHelpSearch_Click();

    QDir(programFolder()).mkpath(u"help/pelkin"_s);
    const QDir shipped(testsupport::buildProgramFolder() + u"/help/pelkin"_s);
    const QStringList topics = shipped.entryList({u"*.html"_s});
    ASSERT_FALSE(topics.isEmpty());
    for (const QString &t : topics) {
        QFile::copy(shipped.filePath(t), programPath(u"help/pelkin/"_s + t));
    }
    c->mnuHelpSearch_Click();
    help::HelpWindow *w = help::openHelpWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->index().topics().size(), topics.size());
    EXPECT_EQ(w->windowTitle(), u"Pelkin Help"_s);
}

} // namespace
