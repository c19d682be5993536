#pragma once

#include "components/spread/widget/vaSpread.h"
#include "frame/QuoteWindows.h"
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/documents/ContactTables.h"
#include "tests/support/TestProgram.h"
#include "tests/support/UserInput.h"
#include "windows/UserInfo.h"
#include "windows/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QTableView>
#include <QTest>

namespace testsupport {

// The quoting program started in-process on a fresh program folder. Every test ends with the
// program gone: no window of it is left for the next test.
class FrameTest : public ProgramTest {
protected:
    void TearDown() override
    {
        Module1::Shutdown();
        flush();
        QStringList left;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (const QWidget *w : windows) {
            left.append(QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName());
        }
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1String(", ")).toStdString();
        ProgramTest::TearDown();
    }

    // Runs the start routine and lets the start settle, as it has before a user clicks anything:
    // the splash ends now, not after its seconds (a slow, loaded run reaches them mid-test, and for
    // a nameless user the splash's end opens the user form, which takes the keyboard), and the
    // program takes in the activation of its windows (taken in later, during a wait of the test,
    // it would look for price lists changed on disk then).
    void start()
    {
        startShowingSplash();
        if (frmSplash::isLoaded()) {
            frmSplash::instance().Timer2_Timer();
        }
        flush();
        // The user form, opened for a nameless user, is the window activated; with a known user
        // no window is until the user clicks one.
        if (UserInfo::isLoaded() && UserInfo::instance().isVisible()) {
            ASSERT_TRUE(
                QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    // The start routine alone, the splash still showing. The tutorial text and the default contact
    // database are put in place so that opening the tutorial window and the contacts window asks
    // nothing.
    void startShowingSplash()
    {
        QFile rtf(programPath(QStringLiteral("QuickStart.rtf")));
        if (!rtf.exists() && rtf.open(QIODevice::WriteOnly)) {
            rtf.write("{\\rtf1\\ansi Quick Start\\par}");
        }
        rtf.close();
        const QString contacts = programPath(QStringLiteral("Contacts.mdb"));
        if (!QFile::exists(contacts)) {
            contactdb::CreateNewDatabase(contacts, fixedNow().date());
        }
        Module1::Main();
        ASSERT_NE(Module1::MainForm(), nullptr);
    }

    frmMain &mainForm() { return *Module1::MainForm(); }
    static ProgramState &state() { return programState(); }
    static QuoteWindowTable &table() { return QuoteWindowTable::instance(); }

    // The window of entry n, null when it has none.
    static frmVDoc *child(int n) { return Module2::ChildForm(n); }
    // The numbers of the open quote windows, ascending.
    static QList<int> openNumbers()
    {
        QList<int> numbers;
        for (const frmVDoc *w : table().openWindows()) {
            numbers.append(w->number());
        }
        return numbers;
    }
    static int activeNumber() { return Module1::MainForm()->WhatIsActiveFormNum(); }

    // Save As's question whether the quote is for the client the contacts window shows ("John Doe"
    // on the default database).
    static QString clientQuestion(const QString &client = QStringLiteral("John Doe"))
    {
        return QStringLiteral("Your Client ") + client +
               QStringLiteral(" is the currently listed Client in Vadoruzo Raradav. Are you \r"
                              "sure you want to save this document under this Client's name?\r"
                              "Click [Yes] to proceed; [No] if you want to return to Vadoruzo Raradav \r"
                              "to change the Client name for whom the Quote is intended.");
    }

    // Makes the quote of window n the quote file `path` and then takes the file's folder away, so
    // that every later write of it fails as on a lost drive. The quote counts as changed.
    static void titleWithLostFile(int n, const QString &path)
    {
        const QString folder = QFileInfo(path).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(child(n)->quote().saveAs(path).ok());
        ASSERT_TRUE(QDir(folder).removeRecursively());
        child(n)->quote().setChanged(true);
    }

    // A user's edit of the cell (col, row) of window n's master grid: the window brought to the
    // front, the cell scrolled into view and clicked, the text typed and Return pressed.
    void typeIntoMaster(int n, int col, int row, const QString &text)
    {
        ASSERT_TRUE(activateWindow(&mainForm()));
        mainForm().mdiArea()->setActiveSubWindow(child(n));
        QTableView *view = child(n)->vaSpread1()->view();
        const QModelIndex cell = view->model()->index(row - 1, col - 1);
        view->scrollTo(cell);
        click(view->viewport(), view->visualRect(cell).center());
        typeText(text);
        pressKey(Qt::Key_Return);
    }

    // Deletes what was closed (the event loop would do it).
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace testsupport
