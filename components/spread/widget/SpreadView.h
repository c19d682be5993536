#pragma once

#include <QTableView>

namespace spread {

// The grid's table view. It tells its owner about the user's clicks and about every move of the
// active cell the user makes, before the move, so that the move can be refused.
class SpreadView final : public QTableView {
    Q_OBJECT
public:
    explicit SpreadView(QWidget *parent = nullptr);

signals:
    // Sheet coordinates (the model's row/column + 1); 0 for a header.
    void leaving(int col, int row, int newCol, int newRow, bool *cancel);
    void cellPressed(int col, int row);
    void cellDoubleClicked(int col, int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool mayLeaveFor(const QModelIndex &next);
};

} // namespace spread
