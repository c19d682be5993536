#include "components/data/Transaction.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/Sqlite.h"
#include "tests/data/DataTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using datatest::errorOf;
using datatest::scalar;

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(u"people.db"_s);
        std::vector<datatest::Values> rows;
        rows.reserve(100);
        for (int i = 0; i < 100; ++i) {
            rows.push_back({{u"Name"_s, u"P%1"_s.arg(i)}, {u"Age"_s, i}});
        }
        datatest::makeDatabase(file, datatest::peopleTable(), rows);
        db.open(file);
    }
    qint64 count(data::Database &on) { return scalar(on, u"SELECT count(*) FROM People"_s).toLongLong(); }
    void add(const QString &name) { db.insert(u"People"_s, {{u"Name"_s, name}}); }

    QTemporaryDir dir;
    QString file;
    data::Database db;
};

TEST_F(TransactionTest, WorkIsStoredWholeOrNotAtAll)
{
    data::Database other;
    other.open(file, true);
    // A step that fails half way leaves nothing of the work.
    EXPECT_THROW(
        {
            data::Transaction t(db);
            add(u"first half"_s);
            EXPECT_EQ(count(db), 101);
            throw std::runtime_error("the second half fails");
        },
        std::runtime_error);
    EXPECT_EQ(count(db), 100);

    // An inner part undone alone; the outer work is stored at its commit, and only then seen by
    // another connection.
    {
        data::Transaction outer(db);
        add(u"kept"_s);
        {
            data::Transaction inner(db);
            add(u"undone"_s);
        }
        {
            data::Transaction inner(db);
            add(u"kept too"_s);
            inner.commit();
        }
        EXPECT_EQ(count(other), 100);
        outer.commit();
    }
    EXPECT_EQ(count(other), 102);
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM People WHERE Name = 'undone'"_s).toInt(), 0);
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(TransactionTest, AStatementThatNeverEndsIsStoppedAndReported)
{
    const auto before = data::Sqlite::setStatementLimit(std::chrono::milliseconds(300));
    // A hundred rows joined with themselves six times over: it would run for days.
    const QString endless =
        u"SELECT count(*) FROM People a, People b, People c, People d, People e, People f"_s;
    EXPECT_EQ(errorOf([&] { db.run(endless); }), data::ErrTooLong);
    // The connection works on, and a write stopped inside a transaction stores nothing.
    EXPECT_EQ(count(db), 100);
    EXPECT_EQ(errorOf([&] {
                  data::Transaction t(db);
                  add(u"lost"_s);
                  db.run(u"INSERT INTO People (Name) SELECT 'x' FROM People a, People b, People c, People d, "
                         "People e, People f"_s);
                  t.commit();
              }),
              data::ErrTooLong);
    EXPECT_EQ(count(db), 100);
    data::Sqlite::setStatementLimit(before);
}

} // namespace
