/*
 * Tests data::BoundGrid bound to a data::DataControl over a 450-row People table: reading rows
 * page by page, per-column locks, and the cell button's click signal. SetUp builds the file, sets
 * the control's source, gives the grid two columns, attaches the control and then calls Refresh to
 * fill the grid; showing the grid at 400 by 300 gives cells real geometry for the mouse test.
 */
#include "components/data/widget/BoundGrid.h"
#include "components/data/Database.h"
#include "components/data/widget/DataControl.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BoundGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(u"log.db"_s);
        std::vector<datatest::Values> rows;
        rows.reserve(450);
        for (int i = 0; i < 450; ++i) {
            // Age cycles 0, 1, 2, so the picture column paints red for 1 and blue for 0 and 2.
            rows.push_back({{u"Name"_s, u"Row %1"_s.arg(i)}, {u"Age"_s, i % 3}});
        }
        datatest::makeDatabase(file, datatest::peopleTable(), rows);
        control.setDatabaseName(file);
        control.setRecordSource({u"People"_s, {}, {}, {}});
        std::vector<data::GridColumn> columns(2);
        // Column 0 starts locked, as the lock test relies on.
        columns[0] = {u"Name"_s, u"Name"_s, 120, true, {}, {}, {}};
        columns[1].caption = u"Kind"_s;
        columns[1].field = u"Age"_s;
        columns[1].picture = [](const QVariant &v) {
            QPixmap p(8, 8);
            p.fill(v.toInt() == 1 ? Qt::red : Qt::blue);
            return QIcon(p);
        };
        columns[1].button = QIcon(QPixmap(8, 8));
        grid.setColumns(std::move(columns));
        grid.setDataControl(&control);
        control.Refresh();
        grid.resize(400, 300);
        grid.show();
    }

    testsupport::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QString file;
    data::DataControl control;
    data::BoundGrid grid;
};

TEST_F(BoundGridTest, RowsAreReadPageByPage)
{
    // Only 200 rows are loaded at first; the loop fetches until canFetchMore is false, reaching
    // all 450.
    EXPECT_EQ(grid.rowCount(), 200);
    while (grid.model()->canFetchMore({})) {
        grid.model()->fetchMore({});
    }
    EXPECT_EQ(grid.rowCount(), 450);
    EXPECT_EQ(grid.value(449, 0).toString(), u"Row 449"_s);
}

TEST_F(BoundGridTest, LocksRefuseTheUserOnly)
{
    const QModelIndex name = grid.model()->index(0, 0);
    EXPECT_FALSE(grid.model()->flags(name) & Qt::ItemIsEditable);
    grid.setLocked(0, false);
    EXPECT_TRUE(grid.model()->flags(name) & Qt::ItemIsEditable);
    // Once unlocked, setData through the model is the user's edit path and is written to the file.
    EXPECT_TRUE(grid.model()->setData(name, u"Edited"_s, Qt::EditRole));
    grid.setLocked(0, true);
    // setValue writes even to the locked column, because locks refuse only the user.
    grid.setValue(1, 0, u"By the program"_s);

    data::Database db;
    db.open(file);
    EXPECT_EQ(
        datatest::scalar(db, u"SELECT count(*) FROM People WHERE Name IN ('Edited', 'By the program')"_s)
            .toInt(),
        2);
    EXPECT_EQ(grid.value(1, 0).toString(), u"By the program"_s);
}

TEST_F(BoundGridTest, CellButtonsReportTheirColumnOnTheCurrentRow)
{
    QSignalSpy clicks(&grid, &data::BoundGrid::ButtonClick);
    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    // A point 3 px inside the cell's right edge lands on the button; one 3 px from the left edge
    // does not.
    const QPoint onButton(cell.right() - 3, cell.center().y());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, onButton);
    ASSERT_EQ(clicks.size(), 1);
    // The signal carries column 1, and the click also makes row 2 current.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(grid.currentRowIndex(), 2);
    EXPECT_EQ(grid.Value(0).toString(), u"Row 2"_s);
    // The rest of the cell is not the button.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
    EXPECT_EQ(clicks.size(), 1);
}

} // namespace
