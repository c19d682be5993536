/*
 * Starts each program through its Main inside the fixture's temporary program folder, checks the
 * main window it leaves, then shuts it down. Also checks AppContext's letter-case-blind entry
 * lookup and its clock. Expected message boxes go to the fixture's dialogs before the start that
 * shows them.
 */
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "inventory/PelkinProgram.h"
#include "inventory/frmPelkin.h"
#include "quote/QuoteWindowTable.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "tests/support/TestProgram.h"

#include <QDir>
#include <QMdiArea>

using namespace Qt::StringLiterals;

namespace {

class ProgramStartTest : public testsupport::ProgramTest {};

TEST_F(ProgramStartTest, VarnolStartsInItsProgramFolder)
{
    // A first start: no contact database yet, which the contacts window says.
    dialogs.expectMessage(u"The file "_s + programPath(u"Contacts.mdb"_s) +
                              u" has either been corrupted, moved, or deleted."_s,
                          ui::Buttons::OK, ui::Icon::None, u"Varnol"_s);
    // Main runs only after the message is expected, because the contacts window reports the
    // missing database while starting.
    Module1::Main();
    ASSERT_NE(Module1::MainForm(), nullptr);
    EXPECT_EQ(Module1::MainForm()->windowTitle(), u"Varnol"_s);
    EXPECT_EQ(Module1::MainForm()->objectName(), u"frmMain"_s);
    EXPECT_TRUE(Module1::MainForm()->isMaximized());
    EXPECT_EQ(Module1::MainForm()->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(AppContext::instance().programFolder().startsWith(tempDir.path()));
    // Shutdown must clear the main form and leave no quote window entries behind.
    Module1::Shutdown();
    EXPECT_EQ(Module1::MainForm(), nullptr);
    EXPECT_EQ(QuoteWindowTable::instance().entryCount(), 0);
}

TEST_F(ProgramStartTest, PelkinStartsWithItsOwnTitle)
{
    startAs(u"Pelkin"_s);
    PelkinProgram::Main();
    ASSERT_NE(PelkinProgram::MainForm(), nullptr);
    EXPECT_EQ(PelkinProgram::MainForm()->windowTitle(), u"Varnol  INVENTORY"_s);
    EXPECT_TRUE(PelkinProgram::MainForm()->isMaximized());
    PelkinProgram::Shutdown();
}

TEST_F(ProgramStartTest, FindsEntriesInAnyLetterCase)
{
    QDir(programFolder()).mkdir(u"DATA"_s);
    // The lookup returns the name as stored on disk, not the name asked for; a missing entry gives
    // an empty string.
    EXPECT_EQ(AppContext::findEntryNoCase(programFolder(), u"Data"_s), u"DATA"_s);
    EXPECT_EQ(AppContext::findEntryNoCase(programFolder(), u"Forms"_s), QString());
}

TEST_F(ProgramStartTest, ClockCanBeFixed)
{
    // This date holds only because the fixture fixes the clock.
    EXPECT_EQ(AppContext::instance().today(), QDate(2026, 12, 14));
}

} // namespace
