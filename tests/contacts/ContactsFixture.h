/*
 * Shared helpers and a fixture for the contacts window tests. The helpers build contact and
 * correspondence rows, open a short-lived connection to append rows or read back one value or one
 * column, and store or read a program setting. ContactsTest gives each test its own program folder
 * with a freshly made default contacts database. Its teardown discards the window singleton and
 * runs deferred deletes so the next test starts with no window. A test seeds rows and settings
 * first, then calls load() to get the window that shows them.
 */
#pragma once

#include "components/data/Database.h"
#include "contacts/frmDocument.h"
#include "shell/common/AppContext.h"
#include "shell/common/Registry.h"
#include "shell/documents/ContactTables.h"
#include "tests/support/TestProgram.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>

#include <utility>
#include <vector>

namespace contactstest {

using Values = std::vector<std::pair<QString, QVariant>>;

// A contact: first, last, phone and company; other fields empty.
inline Values contact(const QString &first, const QString &last,
                      const QString &phone = QStringLiteral("555 123-4567"), const QString &company = {})
{
    // Only the three fields the window requires are always set; Company is added only when given.
    Values v{
        {QStringLiteral("First"), first}, {QStringLiteral("Last"), last}, {QStringLiteral("Phone"), phone}};
    if (!company.isEmpty()) {
        v.emplace_back(QStringLiteral("Company"), company);
    }
    return v;
}

// A correspondence row of kind `kind` for first last.
inline Values logged(const QString &first, const QString &last, int kind, const QString &path)
{
    Values v{{QStringLiteral("First"), first},
             {QStringLiteral("Last"), last},
             {QStringLiteral("Quote/Letter"), kind},
             {QStringLiteral("Date"), QStringLiteral("Dec/01/2026")},
             {QStringLiteral("Path/FileName"), path}};
    // Only a quote row (kind 0) carries the NOSALE mark, as logRowValues writes it for kind 0.
    if (kind == 0) {
        v.emplace_back(QStringLiteral("SaleIndicator"), QStringLiteral("NOSALE"));
    }
    return v;
}

// Rows appended to a table of an existing database.
inline void append(const QString &file, const QString &table, const std::vector<Values> &rows)
{
    data::Database db;
    db.open(file);
    // All rows go in one transaction that is committed after the loop, before any test opens the
    // window.
    db.transaction();
    for (const Values &row : rows) {
        db.insert(table, row);
    }
    db.commit();
}

// One value of a query.
inline QVariant scalar(const QString &file, const QString &sql, const QVariantList &values = {})
{
    data::Database db;
    db.open(file);
    QSqlQuery q = db.run(sql, values);
    // A query that returns no row gives a null QVariant, which count() turns into 0 through
    // toLongLong.
    return q.next() ? q.value(0) : QVariant();
}

inline QStringList column(const QString &file, const QString &sql, const QVariantList &values = {})
{
    data::Database db;
    db.open(file);
    QSqlQuery q = db.run(sql, values);
    QStringList out;
    while (q.next()) {
        // SQL NULL is listed as "<null>" so a test can tell it apart from an empty string.
        out.append(q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    }
    return out;
}

inline void storeSetting(const QString &section, const QString &key, const QString &value)
{
    Registry r;
    // The same application name, section and key pair is used by storedSetting, so a test reads
    // back what the window saved.
    r.Appname = QStringLiteral("Varnol");
    r.Section = section;
    r.Key = key;
    r.Setting = value;
    r.RegSave();
}

inline QString storedSetting(const QString &section, const QString &key)
{
    Registry r;
    r.Appname = QStringLiteral("Varnol");
    r.Section = section;
    r.Key = key;
    // RegGet fills Setting from the store; the value is returned as is.
    r.RegGet();
    return r.Setting;
}

// The "no database" message of the record commands.
inline QString noDatabaseText()
{
    // Lines are joined with bare carriage returns, and tests compare the message text exactly.
    return QStringLiteral("You must open a contact database before attempting\r"
                          "this function.  If you are running Varnol for the\r"
                          "first time click on File/Open Database in Vadoruzo\r"
                          "Raradav.  When the Open dialog box appears select\r"
                          "Contacts.mdb");
}

// The contacts window on a program folder of its own, with the default database made (John Doe
// first) plus what a test adds before it calls load().
class ContactsTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        database = programPath(QStringLiteral("Contacts.mdb"));
        // The default database is created for the fixed clock's date; its one contact, John Doe,
        // is what a freshly loaded window shows first.
        contactdb::CreateNewDatabase(database, fixedNow().date());
    }

    void TearDown() override
    {
        // discard drops the singleton; the deferred-delete flush then destroys the widget before
        // the base teardown runs.
        frmDocument::discard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramTest::TearDown();
    }

    // Both return the same singleton: load() marks the call that builds the window for a test, and
    // window() reaches the one already shown.
    frmDocument &load() { return frmDocument::instance(); }
    frmDocument &window() { return frmDocument::instance(); }

    // Path of the default database inside this test's program folder.
    QString database;
};

} // namespace contactstest
