#include "components/data/widget/LongTableView.h"
#include "tests/support/UserInput.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::pressKey;

namespace {

// Rows whose cells name themselves ("r7c2"), as many as asked, none stored.
class NamedRows final : public QAbstractTableModel {
public:
    explicit NamedRows(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(u"r%1c%2"_s.arg(index.row()).arg(index.column()))
                                       : QVariant();
    }
    void removeLast(int count)
    {
        beginRemoveRows({}, m_rows - count, m_rows - 1);
        m_rows -= count;
        endRemoveRows();
    }

private:
    int m_rows;
};

class LongTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->setDefaultSectionSize(20);
        window.resize(500, 400);
        view->setSourceModel(&model);
        ASSERT_TRUE(testsupport::focus(view));
    }
    // The text of the current cell as the table holds it, and the rows it holds.
    QString current() const { return view->currentIndex().data().toString(); }
    int tableRows() const { return view->model()->rowCount(); }

    NamedRows model{10'000'000};
    QWidget window;
    data::LongTableView *view = new data::LongTableView;
};

// Ten million rows: the table holds only what fits on the screen, the scroll bar runs over all of
// them, and the keys move through the whole model, scrolling at the edges of the screen.
TEST_F(LongTableViewTest, KeysAndTheScrollBarReachEveryRow)
{
    const int full = view->rowsOnScreen();
    ASSERT_GT(full, 5);
    EXPECT_LE(tableRows(), full + 1);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 10'000'000 - full);

    EXPECT_EQ(view->currentRow(), 0) << "the first row is current once the table has the focus";
    EXPECT_EQ(current(), u"r0c0"_s);
    for (int i = 0; i < full; ++i) {
        pressKey(Qt::Key_Down);
    }
    EXPECT_EQ(view->currentRow(), full);
    EXPECT_EQ(view->topRow(), 1) << "the row below the screen scrolls it by one";
    EXPECT_EQ(current(), u"r%1c0"_s.arg(full));

    pressKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), u"r9999999c0"_s);
    EXPECT_EQ(view->topRow(), 10'000'000 - full);
    EXPECT_EQ(view->model()->headerData(view->currentIndex().row(), Qt::Vertical).toInt(), 10'000'000);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(current(), u"r9999999c1"_s);
    pressKey(Qt::Key_PageUp);
    EXPECT_EQ(current(), u"r%1c1"_s.arg(9'999'999 - full));

    // Scrolled away with the bar and back: the row is still the current one, marked.
    view->verticalScrollBar()->setValue(5'000'000);
    EXPECT_EQ(view->topRow(), 5'000'000);
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), u"r5000000c2"_s);
    EXPECT_EQ(view->currentRow(), 9'999'999 - full);
    EXPECT_FALSE(view->currentIndex().isValid());
    pressKey(Qt::Key_Down);
    EXPECT_EQ(current(), u"r%1c1"_s.arg(10'000'000 - full)) << "the keys go on from the current row";
    EXPECT_TRUE(view->selectionModel()->isRowSelected(view->currentIndex().row(), {}));

    pressKey(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), u"r0c1"_s);
    EXPECT_EQ(view->topRow(), 0);
    EXPECT_LE(tableRows(), full + 1);
}

// A click marks the row under the pointer; rows that leave the model take the screen and the
// current row back to the model's end; an empty model shows nothing.
TEST_F(LongTableViewTest, ClicksAndRowsThatGo)
{
    view->setCurrentRow(9'999'990);
    const int full = view->rowsOnScreen();
    EXPECT_EQ(current(), u"r9999990c0"_s);
    const int third = view->topRow() + 2;
    testsupport::click(view->viewport(), view->visualRect(view->model()->index(2, 1)).center());
    EXPECT_EQ(view->currentRow(), third);
    EXPECT_EQ(current(), u"r%1c1"_s.arg(third));

    model.removeLast(1'000'000);
    EXPECT_EQ(view->currentRow(), 8'999'999);
    EXPECT_EQ(view->topRow(), 9'000'000 - full);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 9'000'000 - full);
    EXPECT_EQ(view->model()->index(full - 1, 0).data().toString(), u"r8999999c0"_s);

    model.removeLast(9'000'000);
    EXPECT_EQ(tableRows(), 0);
    EXPECT_EQ(view->currentRow(), -1);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(view->currentRow(), -1);
}

} // namespace
