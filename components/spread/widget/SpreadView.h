#pragma once

#include <QTableView>

#include <vector>

namespace spread {

class RowHeader;

// The grid's table view. It tells its owner about the user's clicks and about every move of the
// active cell the user makes, before the move, so that the move can be refused.
//
// Every row has the same height, and the view keeps nothing per row: it places rows by arithmetic
// and numbers them in a row header of its own, so that a sheet of a million rows costs a window
// no more memory than one of a hundred. (The table's own vertical header would keep a record for
// every row of every window; it stays hidden and empty.) The row header works as a header does:
// a click selects the row, Shift extends the selection from the last row clicked (or the active
// cell's row), Ctrl adds or removes a row, and dragging selects the rows passed over.
class SpreadView final : public QTableView {
    Q_OBJECT
public:
    explicit SpreadView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    // The row numbers left of the cells.
    QWidget *rowHeader() const;
    void setRowHeaderVisible(bool visible);
    void setRowHeaderWidth(int width);
    // The height of every row, grid line included.
    int uniformRowHeight() const { return m_rowHeight; }
    // The row at the top of the cells.
    int topRow() const;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

signals:
    // Sheet coordinates (the model's row/column + 1); 0 for a header.
    void leaving(int col, int row, int newCol, int newRow, bool *cancel);
    void cellPressed(int col, int row);
    void cellDoubleClicked(int col, int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    int verticalOffset() const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    QSize viewportSizeHint() const override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class RowHeader;

    bool mayLeaveFor(const QModelIndex &next);
    QModelIndex nextIndex(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) const;
    int rowCount() const;
    int columnCount() const;
    // The rows wholly in sight (at least 1), and those in sight at all.
    int fullRowsInView() const;
    int rowsInView() const;
    // The model's row at `y` of the viewport, by arithmetic (also outside the viewport).
    int rowAtY(int y) const;
    // The next column in sight from `column` in `step` (+1/-1), or -1.
    int nextShownColumn(int column, int step) const;
    // A press (or, with `pressed` false, a drag) on the header of `line`: selects whole rows
    // (Qt::Vertical) or columns from the anchor line to `line` and makes the line's cell current.
    void selectLines(Qt::Orientation orientation, int line, bool pressed, Qt::KeyboardModifiers modifiers);
    void modelShapeChanged();

    RowHeader *m_rowHeader = nullptr;
    int m_rowHeight = 0;
    int m_rowHeaderWidth = -1;
    // The rows the layout was made for.
    int m_laidRows = -1;
    bool m_laying = false;
    // The line a Shift-press on a header extends from; -1: the active cell's.
    int m_rowAnchor = -1;
    int m_columnAnchor = -1;
    bool m_selectingLines = false;
    QItemSelectionModel::SelectionFlags m_dragCommand = QItemSelectionModel::SelectCurrent;
    std::vector<QMetaObject::Connection> m_modelConnections;
    std::vector<QMetaObject::Connection> m_selectionConnections;
};

} // namespace spread
