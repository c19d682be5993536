/*
 * Tests the contact database layer against a new file that the fixture creates in a temporary
 * folder before each test. The tests cover the three tables and sample rows CreateNewDatabase
 * writes, and the empty-text and width rules of the fields. They also cover how IsContactDatabase
 * tells contact databases from other files, how bringUpToDate adds keys and indexes to a file of
 * an earlier layout, and how databaseFileFor keeps typed names inside the program folder. Results
 * are read back with column and scalar queries, and error numbers are captured by errorOf, with 0
 * expected where the call must succeed.
 */
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/Sqlite.h"
#include "shell/documents/ContactTables.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/data/DataTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using contactstest::column;
using contactstest::scalar;
using datatest::errorOf;

namespace {

class ContactDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file sits in the QTemporaryDir, which removes it with the fixture, so no test sees
        // another test's changes.
        file = dir.filePath(u"Contacts.mdb"_s);
        // This date becomes the Date of the sample correspondence row, checked below as
        // "Dec/14/2026".
        contactdb::CreateNewDatabase(file, QDate(2026, 12, 14));
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(ContactDatabaseTest, CreationMakesTheThreeTablesAndTheSampleRows)
{
    data::Database db;
    db.open(file);
    EXPECT_EQ(db.fieldNames(u"Contacts"_s),
              (QStringList{u"Company"_s, u"First"_s, u"Last"_s, u"Title"_s, u"Department"_s, u"Phone"_s,
                           u"Fax"_s, u"Address1"_s, u"Address2"_s, u"City"_s, u"Province/State"_s,
                           u"Postal Code/Zip"_s, u"Country"_s, u"E-Mail Address"_s}));
    EXPECT_EQ(db.fieldNames(u"Correspondence"_s),
              (QStringList{u"First"_s, u"Last"_s, u"Quote/Letter"_s, u"Via"_s, u"Date"_s, u"Regarding"_s,
                           u"Path/FileName"_s, u"SaleIndicator"_s, u"ClientPONumber"_s}));
    EXPECT_EQ(db.fieldNames(u"Sales"_s),
              (QStringList{u"First"_s, u"Last"_s, u"Company"_s, u"Dates"_s, u"PartSold"_s, u"Qty"_s,
                           u"Cost"_s, u"RetailPrice"_s, u"SubTotal"_s}));
    db.close();

    // coalesce gives '-' only when every listed field is NULL, so the single row also shows that
    // Title, Fax, City and the e-mail address were left unset.
    EXPECT_EQ(column(file, u"SELECT First || ' ' || Last || '|' || Phone || '|' || Company || '|' || "
                           "coalesce(Title, Fax, City, \"E-Mail Address\", '-') FROM Contacts"_s),
              QStringList{u"John Doe|564 555-5655|Bogus Test Ltd.|-"_s});
    EXPECT_EQ(
        column(
            file,
            u"SELECT First || Last || '|' || \"Quote/Letter\" || '|' || Date || '|' || "
            "\"Path/FileName\" || '|' || coalesce(SaleIndicator, Via, Regarding, '-') FROM Correspondence"_s),
        QStringList{u"JohnDoe|1|Dec/14/2026|There is none.|-"_s});
    EXPECT_EQ(scalar(file, u"SELECT count(*) FROM Sales"_s).toInt(), 0);

    // A name that is taken is never replaced.
    EXPECT_EQ(errorOf([&] { contactdb::CreateNewDatabase(file, QDate(2027, 1, 1)); }),
              data::ErrDatabaseExists);
    EXPECT_EQ(scalar(file, u"SELECT Date FROM Correspondence"_s).toString(), u"Dec/14/2026"_s);
}

TEST_F(ContactDatabaseTest, EmptyTextAndWidthRulesOfTheFields)
{
    struct Case {
        QString table;
        QString field;
        QVariant value;
        int error;
    };
    const QString empty = u""_s;
    // The cases insert a zero-length string, which some fields refuse. The loop at the end instead
    // leaves every field without a value. Widths follow from the pairs: Phone refuses 13
    // characters, ClientPONumber takes 10 and refuses 11, SaleIndicator refuses 11, and First
    // refuses 31. Cost refuses a floating value but takes an integer.
    const QList<Case> cases{
        {u"Contacts"_s, u"First"_s, empty, data::ErrZeroLength},
        {u"Contacts"_s, u"Last"_s, empty, data::ErrZeroLength},
        {u"Contacts"_s, u"Phone"_s, empty, data::ErrZeroLength},
        {u"Contacts"_s, u"Company"_s, empty, 0},
        {u"Contacts"_s, u"Fax"_s, empty, 0},
        {u"Contacts"_s, u"E-Mail Address"_s, empty, 0},
        {u"Contacts"_s, u"Phone"_s, u"(564) 555-565"_s, data::ErrFieldTooSmall},
        {u"Contacts"_s, u"Fax"_s, u"564 555-5655"_s, 0},
        {u"Correspondence"_s, u"First"_s, empty, data::ErrZeroLength},
        {u"Correspondence"_s, u"Last"_s, empty, data::ErrZeroLength},
        {u"Correspondence"_s, u"Date"_s, empty, data::ErrZeroLength},
        {u"Correspondence"_s, u"Path/FileName"_s, empty, data::ErrZeroLength},
        {u"Correspondence"_s, u"SaleIndicator"_s, empty, data::ErrZeroLength},
        {u"Correspondence"_s, u"Via"_s, empty, 0},
        {u"Correspondence"_s, u"Regarding"_s, empty, 0},
        {u"Correspondence"_s, u"ClientPONumber"_s, empty, 0},
        {u"Correspondence"_s, u"SaleIndicator"_s, u"NOSALE-SOLD"_s, data::ErrFieldTooSmall},
        {u"Correspondence"_s, u"ClientPONumber"_s, u"PO-1234567"_s, 0},
        {u"Correspondence"_s, u"ClientPONumber"_s, u"PO-12345678"_s, data::ErrFieldTooSmall},
        {u"Correspondence"_s, u"First"_s, QString(31, u'a'), data::ErrFieldTooSmall},
        {u"Sales"_s, u"Cost"_s, 12.5, data::ErrFieldType},
        {u"Sales"_s, u"Cost"_s, qint64(125000), 0},
        {u"Sales"_s, u"Dates"_s, u"2026-12-14"_s, 0},
        {u"Sales"_s, u"Qty"_s, qint64(100000), 0},
    };
    data::Database db;
    db.open(file);
    for (const Case &c : cases) {
        EXPECT_EQ(errorOf([&] {
                      db.insert(c.table, {{c.field, c.value}});
                  }),
                  c.error)
            << c.table.toStdString() << "." << c.field.toStdString();
    }
    // Any field may be left without a value.
    for (const QString &table : {u"Contacts"_s, u"Correspondence"_s, u"Sales"_s}) {
        EXPECT_EQ(errorOf([&] { db.insert(table, {}); }), 0) << table.toStdString();
    }
}

TEST_F(ContactDatabaseTest, OnlyFilesWithTheThreeTablesAreContactDatabases)
{
    // Builds a file with only the named tables, each holding one ten-character First field, so the
    // check can be seen to rest on which tables exist.
    auto made = [this](const QString &name, const QStringList &tables) {
        QString path = dir.filePath(name);
        data::NewDatabaseFile f(path);
        for (const QString &t : tables) {
            f.database().createTable({t, {{u"First"_s, data::FieldType::Text, 10}}});
        }
        f.finish();
        return path;
    };
    // Its content is read back after the checks to show that IsContactDatabase does not write to a
    // file it inspects.
    QFile text(dir.filePath(u"letter.mdb"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("A letter saved under the wrong name.");
    text.close();
    // A copy of a good database with something added that we never make there.
    auto altered = [this](const QString &name, const QStringList &statements) {
        QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(file, path));
        data::Database db;
        db.open(path);
        for (const QString &statement : statements) {
            db.run(statement);
        }
        return path;
    };
    QDir(dir.path()).mkdir(u"folder.mdb"_s);
    // A named pipe under a database name. Opening a FIFO for reading blocks until a writer
    // appears, and the check must still answer false.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.mdb"_s)).constData(), 0600), 0);

    struct Case {
        QString path;
        bool contactDatabase;
    };
    // An extra table is accepted. A missing Sales table, a lower-case "sales", a trigger on
    // Correspondence and a view standing in for Sales are each refused. A view beside the three
    // tables does not disqualify the file.
    const QList<Case> cases{
        {file, true},
        {made(u"more.mdb"_s, {u"Contacts"_s, u"Correspondence"_s, u"Sales"_s, u"Notes"_s}), true},
        {made(u"nosales.mdb"_s, {u"Contacts"_s, u"Correspondence"_s}), false},
        {made(u"lower.mdb"_s, {u"Contacts"_s, u"Correspondence"_s, u"sales"_s}), false},
        {altered(u"trigger.mdb"_s, {u"CREATE TRIGGER again AFTER INSERT ON Correspondence BEGIN "
                                    "INSERT INTO Correspondence SELECT * FROM Correspondence; END"_s}),
         false},
        {altered(u"view.mdb"_s, {u"DROP TABLE Sales"_s, u"CREATE VIEW Sales AS SELECT * FROM Contacts"_s}),
         false},
        {altered(u"other view.mdb"_s, {u"CREATE VIEW Clients AS SELECT * FROM Contacts"_s}), true},
        {text.fileName(), false},
        {dir.filePath(u"folder.mdb"_s), false},
        {dir.filePath(u"pipe.mdb"_s), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(contactdb::IsContactDatabase(c.path), c.contactDatabase) << c.path.toStdString();
    }
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("A letter saved under the wrong name."));
    // A missing file raises ErrFileNotFound, and the exists check after it shows the attempt
    // created nothing.
    EXPECT_EQ(errorOf([&] { contactdb::IsContactDatabase(dir.filePath(u"none.mdb"_s)); }),
              data::ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"none.mdb"_s)));
}

TEST_F(ContactDatabaseTest, ADatabaseOfAnEarlierVersionGainsKeysWithoutLoss)
{
    // The tables as an earlier version made them: no key column, no indexes.
    const QString old = dir.filePath(u"Old.mdb"_s);
    {
        // The columns come from the current field definitions through columnDefinition, but a
        // plain CREATE TABLE adds no key column and no index.
        data::NewDatabaseFile f(old);
        data::Database &db = f.database();
        for (const data::TableDef *table :
             {&contactdb::ContactsTable(), &contactdb::CorrespondenceTable(), &contactdb::SalesTable()}) {
            QStringList columns;
            for (const data::FieldDef &field : table->fields) {
                columns.append(data::Sqlite::columnDefinition(db.connection(), table->name, field));
            }
            db.run(u"CREATE TABLE \""_s + table->name + u"\" ("_s + columns.join(u", "_s) + u')');
        }
        db.run(u"INSERT INTO Contacts (First, Last, Phone, Company) VALUES ('Ann', 'Lee', '555 123-4567', "
               "'Lee & Co.'), ('Bob', 'Ray', '555 765-4321', NULL)"_s);
        db.run(u"INSERT INTO Correspondence (First, Last, \"Quote/Letter\", Date, \"Path/FileName\", "
               "SaleIndicator) VALUES ('Ann', 'Lee', 0, 'Dec/01/2026', '/q.VTS', 'SOLD')"_s);
        db.run(u"INSERT INTO Sales (First, Last, Dates, Qty, Cost) VALUES ('Ann', 'Lee', '2026-12-01', 2, "
               "15000)"_s);
        f.finish();
    }
    // rowid is part of each line, so the comparison after the update shows that rows kept their
    // ids as well as their content.
    const auto everything = [&] {
        return column(
                   old,
                   u"SELECT rowid || '|' || First || Last || '|' || ifnull(Company, '-') FROM Contacts"_s) +
               column(old, u"SELECT rowid || '|' || First || \"Quote/Letter\" || \"Path/FileName\" || "
                           "SaleIndicator FROM Correspondence"_s) +
               column(old, u"SELECT rowid || '|' || First || Dates || Qty || Cost FROM Sales"_s);
    };
    const QStringList before = everything();
    ASSERT_TRUE(contactdb::IsContactDatabase(old));
    {
        data::Database db;
        db.open(old);
        // Afterwards each table must have stable keys, and the Contacts fields must still match
        // ContactsTable in order, so no added key column appears among them.
        contactdb::bringUpToDate(db);
        for (const QString &table : {u"Contacts"_s, u"Correspondence"_s, u"Sales"_s}) {
            EXPECT_TRUE(db.hasStableKeys(table)) << table.toStdString();
        }
        QStringList fields;
        for (const data::FieldDef &field : contactdb::ContactsTable().fields) {
            fields.append(field.name);
        }
        EXPECT_EQ(db.fieldNames(u"Contacts"_s), fields);
    }
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(contactdb::IsContactDatabase(old));
    // The count includes the invoice indexes, so bringing this file up to date must also make
    // those, although only the three contact tables were created above.
    EXPECT_EQ(scalar(old, u"SELECT count(*) FROM sqlite_master WHERE type = 'index'"_s).toInt(),
              static_cast<int>(contactdb::ContactIndexes().size() + contactdb::InvoiceIndexes().size()));
}

TEST_F(ContactDatabaseTest, TypedNamesStayInTheProgramFolder)
{
    // ".mdb" is appended even to a name that already ends in ".mdb", and ".." is allowed when it
    // is only part of a longer name.
    EXPECT_EQ(contactdb::databaseFileFor(u"/p"_s, u"Branch Office"_s), u"/p/Branch Office.mdb"_s);
    EXPECT_EQ(contactdb::databaseFileFor(u"/p"_s, u"Old.mdb"_s), u"/p/Old.mdb.mdb"_s);
    EXPECT_EQ(contactdb::databaseFileFor(u"/p"_s, u"..x"_s), u"/p/..x.mdb"_s);
    // A name holding "/" or "\", or one that is exactly "." or "..", raises ErrBadFileNameOrNumber
    // instead of pointing outside the folder.
    for (const QString &name : {u"../Contacts"_s, u"sub/Contacts"_s, u"sub\\Contacts"_s, u".."_s, u"."_s}) {
        EXPECT_EQ(errorOf([&] { contactdb::databaseFileFor(u"/p"_s, name); }), basic::ErrBadFileNameOrNumber)
            << name.toStdString();
    }
}

} // namespace
