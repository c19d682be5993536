#pragma once

#include "components/richtext/RichTextControl.h"
#include "components/spell/SpellChecker.h"
#include "letter/TrovelHost.h"
#include "letter/frmCover.h"
#include "shell/api/Correspondence.h"
#include "shell/api/LetterWindow.h"
#include "shell/api/ProgramState.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/documents/ContactDocument.h"
#include "tests/support/TestProgram.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace lettertest {

using namespace Qt::StringLiterals;

// The contacts window as the letter window sees it: the open database (a new one in a folder of its
// own while `open`), the contact shown, and the log rows asked for (also written into `events`).
class FakeContacts final : public Correspondence {
public:
    bool open = true;
    ContactShown contact{u"Ann"_s,     u"Lee"_s,         u"Acme Tools"_s, u"Director"_s, u"12 Harbour Road"_s,
                         u"Suite 4"_s, u"Springfield"_s, u"IL"_s,         u"USA"_s,      u"62701"_s};
    QStringList *events = nullptr;
    QStringList rows;
    int shown = 0;

    void Show() override
    {
        ++shown;
        if (events != nullptr) {
            events->append(u"contacts shown"_s);
        }
    }
    std::shared_ptr<ContactDocument> document() override
    {
        if (!open) {
            return nullptr;
        }
        if (!m_document) {
            const QString path = m_folder.filePath(u"Contacts.mdb"_s);
            contactdb::CreateNewDatabase(path, QDate(2026, 12, 14));
            m_document = ContactDocument::of(path);
        }
        return m_document;
    }
    ContactShown CurrentContact() override { return contact; }
    void AddRecordToCorrespondence(int i, const QString &pf) override
    {
        rows.append(QString::number(i) + u' ' + pf);
        if (events != nullptr) {
            events->append(u"log row "_s + pf);
        }
    }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<ContactDocument> m_document;
};

class FakeUser final : public UserRecord {
public:
    UserDetails details = [] {
        UserDetails d;
        d.FirstName = u"John"_s;
        d.LastName = u"Smith"_s;
        d.Title = u"Account Manager"_s;
        return d;
    }();
    UserDetails values() override { return details; }
    void Show() override {}
};

// A dictionary of a few words with fixed suggestions.
class FakeSpeller final : public spell::SpellChecker {
public:
    QSet<QString> known;
    QHash<QString, QStringList> offers;
    QStringList added;
    QStringList prepared; // the words whose suggestions were asked for ahead, in order
    bool check(const QString &word) override
    {
        return known.contains(word.toLower()) || added.contains(word);
    }
    QStringList suggest(const QString &word) override
    {
        return check(word) ? QStringList() : offers.value(word);
    }
    void add(const QString &word) override { added.append(word); }
    void prepare(const QString &word) override { prepared.append(word); }
};

class LetterTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        letter::TrovelHost::setLibraryFolder(testsupport::buildProgramFolder());
        contacts.events = &events;
        programState().setPort<Correspondence>(&contacts);
        programState().setPort<UserRecord>(&user);
        speller.known = {u"dear"_s, u"ann"_s, u"the"_s, u"letter"_s, u"is"_s, u"here"_s, u"a"_s, u"and"_s};
        spell::setChecker(&speller);
        QDir(programFolder()).mkpath(u"Data"_s);
    }
    void TearDown() override
    {
        if (frmCover::isLoaded()) {
            frmCover::discard();
        }
        spell::restoreDefault();
        ProgramTest::TearDown();
    }

    frmCover &window() { return frmCover::instance(); }
    richtext::RichTextControl &letterText() { return *window().ATX321(); }
    QString dataPath(const QString &name) const { return programFolder() + u"/Data/"_s + name; }

    // Shows the window and types `text` as a user does: to the focused widget of the window.
    void showAndType(const QString &text) { QTest::keyClicks(keyTarget(), text); }
    // The widget that has the keyboard in the shown, active letter window.
    QWidget *keyTarget()
    {
        frmCover &w = window();
        if (!w.isVisible()) {
            w.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        }
        QApplication::setActiveWindow(&w);
        if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != &w) {
            letterText().setFocus();
        }
        QWidget *focused = QApplication::focusWidget();
        EXPECT_NE(focused, nullptr);
        return focused != nullptr ? focused : w.ATX321();
    }
    void trigger(const QString &name)
    {
        QAction *a = window().action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        a->trigger();
    }
    // Runs `step` on the next modal window that opens (a dialog of our own), from inside its loop.
    // The letter window holds the timer: a step that never ran ends with the test's window instead
    // of acting on the next test's dialogs.
    void whenModal(std::function<void(QWidget *)> step)
    {
        QTimer::singleShot(0, &window(), [step = std::move(step)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                ADD_FAILURE() << "no modal window opened";
                return;
            }
            const QPointer<QWidget> open(modal);
            step(modal);
            // A step that stopped early must not leave the test waiting on the window.
            if (open != nullptr && open->isVisible()) {
                if (auto *dialog = qobject_cast<QDialog *>(open.data())) {
                    dialog->reject();
                }
            }
        });
    }

    QStringList events;
    FakeContacts contacts;
    FakeUser user;
    FakeSpeller speller;
};

} // namespace lettertest
