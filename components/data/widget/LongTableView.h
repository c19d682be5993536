#pragma once

#include <QPointer>
#include <QTableView>

#include <memory>

namespace data {

class RowWindow;

// A read-only table for models of millions of rows, all of one height. A table view keeps a record
// for every row of its model: for ten million rows that takes a second and a hundred and thirty
// megabytes before the first screen shows. This one gives its table only the rows that fit on the
// screen, a window onto the model that moves as the user scrolls, and runs its scroll bar over all
// of the model's rows; the row headers number the model's rows. One row is current (no extended
// selection); it stays current while it is scrolled out of sight and back.
class LongTableView : public QTableView {
    Q_OBJECT
public:
    explicit LongTableView(QWidget *parent = nullptr);
    ~LongTableView() override;

    // The model shown (not owned); null shows nothing. Its rows may be removed or added later.
    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // The model's row shown at the top, and the rows that fit wholly on the screen.
    int topRow() const { return m_top; }
    int rowsOnScreen() const;
    // The current row of the model (-1: none); setting it scrolls it into sight.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row, int column = -1);
    // Scrolls so that the model's row `row` is seen where `hint` says.
    void scrollToRow(int row, ScrollHint hint = EnsureVisible);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    // The current row of the model changed (-1: none).
    void currentRowChanged(int row);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    int sourceRows() const;
    int lastTop() const;
    void setTop(int top);
    // The window's size and place after the screen or the model's rows changed.
    void fit();
    // Marks the current row in the window when it is in sight.
    void showCurrent();

    std::unique_ptr<RowWindow> m_window;
    QPointer<QAbstractItemModel> m_source;
    int m_top = 0;
    int m_current = -1;
    int m_currentColumn = 0;
    // Inside the table's own layout: its scroll bar's moves are not the user's.
    bool m_laying = false;
    // The current row marked again after a scroll: the view stays where it is.
    bool m_restoring = false;
};

} // namespace data
