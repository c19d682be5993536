/*
 * Shows a source model of any length by exposing to the table only the rows in sight, through the
 * RowWindow model. The view keeps its own position in source rows (m_top, the current row
 * m_current and m_currentColumn) and drives the vertical scroll bar in whole rows instead of
 * pixels. fit sizes the window to the viewport and clamps the positions. setTop and scrollToRow
 * move the window. showCurrent marks the current row whenever it is in sight. m_laying stops the
 * scroll bar, updateGeometries and scrollContentsBy from re-entering one another, and m_restoring
 * keeps scrollTo from reacting to the view's own marking.
 */
#include "components/data/widget/LongTableView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace data {

// The rows [top, top + size) of the source model, as rows 0 to size - 1; read-only.
class RowWindow final : public QAbstractTableModel {
public:
    // The callback runs whenever the source's rows move or reset, so the owning view can refit and
    // remark its current row.
    explicit RowWindow(std::function<void()> rowsChanged) : m_rowsChanged(std::move(rowsChanged)) {}

    void setSource(QAbstractItemModel *source)
    {
        // Old connections are cut and the window emptied first, so no signal of the previous
        // source reaches the new state.
        beginResetModel();
        for (const QMetaObject::Connection &c : m_connections) {
            disconnect(c);
        }
        m_connections.clear();
        m_source = source;
        m_top = 0;
        m_size = 0;
        endResetModel();
        if (source == nullptr) {
            return;
        }
        m_connections = {
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                        // Source changes are clipped to the window. With top 100 and size 20, rows
                        // 90 to 105 map to window rows 0 to 5; rows wholly outside it give first
                        // greater than last and emit nothing.
                        const int first = std::max(from.row(), m_top) - m_top;
                        const int last = std::min(to.row(), m_top + m_size - 1) - m_top;
                        if (first <= last) {
                            emit dataChanged(index(first, from.column()), index(last, to.column()), roles);
                        }
                    }),
            connect(source, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation orientation, int first, int last) {
                        if (orientation == Qt::Horizontal) {
                            emit headerDataChanged(orientation, first, last);
                        } else if (m_size > 0) {
                            // Any vertical header change refreshes every window row, since a
                            // window row's header is a source row number.
                            emit headerDataChanged(orientation, 0, m_size - 1);
                        }
                    }),
            // Rows added or removed anywhere move the rows in sight: all of them are shown anew.
            connect(source, &QAbstractItemModel::rowsInserted, this, [this] { rowsMoved(); }),
            connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { rowsMoved(); }),
            connect(source, &QAbstractItemModel::rowsMoved, this, [this] { rowsMoved(); }),
            connect(source, &QAbstractItemModel::layoutChanged, this, [this] { rowsMoved(); }),
            connect(source, &QAbstractItemModel::modelReset, this, [this] { reset(); }),
            connect(source, &QAbstractItemModel::columnsInserted, this, [this] { reset(); }),
            connect(source, &QAbstractItemModel::columnsRemoved, this, [this] { reset(); }),
        };
    }

    int top() const { return m_top; }
    int size() const { return m_size; }

    // Shows the source's rows [top, top + size). Rows that stay in sight keep their marks (the
    // current row, the selection); the others lose them.
    void place(int top, int size)
    {
        if (top != m_top) {
            // Persistent indexes, which hold the current row and the selection, are moved to their
            // new window rows. Going from top 10 to 13, window row 5 (source 15) becomes row 2,
            // while row 1 (source 11) falls out and becomes invalid.
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            const QModelIndexList before = persistentIndexList();
            QModelIndexList after;
            after.reserve(before.size());
            for (const QModelIndex &i : before) {
                const int row = i.row() + m_top - top;
                after.append(row >= 0 && row < m_size ? createIndex(row, i.column()) : QModelIndex());
            }
            changePersistentIndexList(before, after);
            m_top = top;
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            if (m_size > 0) {
                // Every row's number shifted with the top, so all vertical headers are shown anew.
                emit headerDataChanged(Qt::Vertical, 0, m_size - 1);
            }
        }
        // The size is changed after the top, through insert or remove notifications, so the view
        // adds or drops only the rows at the end.
        if (size > m_size) {
            beginInsertRows({}, m_size, size - 1);
            m_size = size;
            endInsertRows();
        } else if (size < m_size) {
            beginRemoveRows({}, size, m_size - 1);
            m_size = size;
            endRemoveRows();
        }
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_size; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || m_source == nullptr ? 0 : m_source->columnCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return m_source == nullptr ? QVariant() : m_source->data(sourceIndex(index), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (m_source == nullptr) {
            return {};
        }
        return m_source->headerData(orientation == Qt::Vertical ? m_top + section : section, orientation,
                                    role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The editable flag is stripped, so nothing can be edited through the window whatever the
        // source allows.
        return m_source == nullptr ? Qt::NoItemFlags
                                   : m_source->flags(sourceIndex(index)) & ~Qt::ItemIsEditable;
    }

private:
    QModelIndex sourceIndex(const QModelIndex &index) const
    {
        // A window row r is the source row m_top + r; an invalid index stays invalid.
        return index.isValid() ? m_source->index(m_top + index.row(), index.column()) : QModelIndex();
    }
    void rowsMoved()
    {
        // The view refits first, so the repaint below covers the rows as placed now.
        m_rowsChanged();
        if (m_size > 0 && columnCount() > 0) {
            emit dataChanged(index(0, 0), index(m_size - 1, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, 0, m_size - 1);
        }
    }
    void reset()
    {
        // Column changes and source resets empty the window, and the callback then refits it to
        // the new shape.
        beginResetModel();
        m_top = 0;
        m_size = 0;
        endResetModel();
        m_rowsChanged();
    }

    std::function<void()> m_rowsChanged;
    QPointer<QAbstractItemModel> m_source;
    std::vector<QMetaObject::Connection> m_connections;
    int m_top = 0;
    int m_size = 0;
};

LongTableView::LongTableView(QWidget *parent)
    : QTableView(parent), m_window(std::make_unique<RowWindow>([this] {
          // A refit can clamp the current row when source rows go; the signal tells of that
          // change.
          const int was = m_current;
          fit();
          showCurrent();
          updateGeometries();
          if (m_current != was) {
              emit currentRowChanged(m_current);
          }
      }))
{
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setVerticalScrollMode(ScrollPerItem);
    // Fixed row heights let the rows on screen be counted from the default section size alone.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QTableView::setModel(m_window.get());
}

LongTableView::~LongTableView()
{
    // The table lets go of the window before the window goes.
    QTableView::setModel(nullptr);
}

void LongTableView::setSourceModel(QAbstractItemModel *model)
{
    m_source = model;
    m_top = 0;
    // A new source starts at its first row with no current row.
    m_current = -1;
    m_window->setSource(model);
    fit();
    updateGeometries();
}

int LongTableView::sourceRows() const
{
    return m_source == nullptr ? 0 : m_source->rowCount();
}

int LongTableView::rowsOnScreen() const
{
    // Counts whole rows only, at least one. A viewport of 100 pixels with rows of 30 holds 3.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

int LongTableView::lastTop() const
{
    // The highest top that still fills the screen: 10 rows with 3 on screen give 7, and fewer rows
    // than the screen gives 0.
    return std::max(0, sourceRows() - rowsOnScreen());
}

void LongTableView::fit()
{
    const int total = sourceRows();
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // The rows in sight, the last one perhaps in part.
    const int shown = std::max(1, (viewport()->height() + rowHeight - 1) / rowHeight);
    m_top = std::clamp(m_top, 0, lastTop());
    // With an empty source the current row becomes -1.
    m_current = std::min(m_current, total - 1);
    m_window->place(m_top, std::min(shown, total - m_top));
    // The row numbers keep one width from the first row to the last.
    const QString widest = QString(QString::number(std::max(total, 1)).size(), u'8');
    verticalHeader()->setMinimumWidth(verticalHeader()->fontMetrics().horizontalAdvance(widest) + 12);
}

void LongTableView::setTop(int top)
{
    top = std::clamp(top, 0, lastTop());
    if (top == m_top) {
        return;
    }
    m_top = top;
    fit();
    showCurrent();
    if (!m_laying) {
        // Setting the scroll bar would call scrollContentsBy and so setTop again; m_laying breaks
        // that loop when the bar itself caused the move.
        const QScopedValueRollback laying(m_laying, true);
        verticalScrollBar()->setValue(m_top);
    }
    viewport()->update();
}

void LongTableView::showCurrent()
{
    // Nothing is marked while the current row is out of the window or there is no selection model
    // yet; the row stays current.
    if (m_current < m_top || m_current >= m_top + m_window->size() || selectionModel() == nullptr) {
        return;
    }
    const int column = std::max(0, currentIndex().isValid() ? currentIndex().column() : m_currentColumn);
    const QModelIndex at = m_window->index(m_current - m_top, column);
    if (at != currentIndex()) {
        // Marked where it is: the view does not scroll to it.
        const QScopedValueRollback restoring(m_restoring, true);
        selectionModel()->setCurrentIndex(at,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void LongTableView::setCurrentRow(int row, int column)
{
    const int total = sourceRows();
    if (total == 0) {
        return;
    }
    // Out-of-range rows clamp to the ends. A negative column keeps the column remembered from
    // before.
    row = std::clamp(row, 0, total - 1);
    if (column >= 0) {
        m_currentColumn = column;
    }
    // The window moves first, so the new row's window index below is computed against the new top.
    scrollToRow(row);
    if (row != m_current) {
        m_current = row;
        emit currentRowChanged(row);
    }
    if (column >= 0 && currentIndex().isValid() && currentIndex().column() != column) {
        selectionModel()->setCurrentIndex(m_window->index(row - m_top, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    showCurrent();
}

void LongTableView::scrollToRow(int row, ScrollHint hint)
{
    const int full = rowsOnScreen();
    int top = m_top;
    switch (hint) {
    case EnsureVisible:
        if (row < m_top) {
            top = row;
        } else if (row >= m_top + full) {
            // Trace: with top 10 and 5 rows on screen, row 17 gives top 13, making it the bottom
            // row; setTop clamps any result.
            top = row - full + 1;
        }
        break;
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - full + 1; break;
    // With row 20 and 5 rows on screen the top becomes 18, two rows above it.
    case PositionAtCenter: top = row - full / 2; break;
    }
    setTop(top);
}

void LongTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Requests made while showCurrent marks the row, and indexes of any other model, are ignored.
    if (m_restoring || !index.isValid() || index.model() != m_window.get()) {
        return;
    }
    const int row = m_top + index.row();
    {
        // The table scrolls sideways only; the window does the rest.
        const QScopedValueRollback laying(m_laying, true);
        QTableView::scrollTo(index, EnsureVisible);
        // Any vertical pixel scroll the base class made is undone, so only the window moves
        // vertically.
        verticalScrollBar()->setValue(m_top);
        verticalHeader()->setOffset(0);
    }
    scrollToRow(row, hint);
}

void LongTableView::updateGeometries()
{
    // Inside a lay-out already under way only the base geometry runs, so fit is not entered again.
    if (m_laying) {
        QTableView::updateGeometries();
        verticalHeader()->setOffset(0);
        return;
    }
    const QScopedValueRollback laying(m_laying, true);
    fit();
    QTableView::updateGeometries();
    verticalHeader()->setOffset(0);
    QScrollBar *bar = verticalScrollBar();
    // The scroll bar counts source rows: its value is the top row, and a page is one screenful.
    bar->setRange(0, lastTop());
    bar->setPageStep(rowsOnScreen());
    bar->setSingleStep(1);
    bar->setValue(m_top);
}

void LongTableView::scrollContentsBy(int dx, int dy)
{
    if (dy != 0 && !m_laying) {
        // The bar's value is taken as the new top row; the vertical pixel delta itself is never
        // applied to the contents.
        setTop(verticalScrollBar()->value());
    }
    if (dx != 0) {
        QTableView::scrollContentsBy(dx, 0);
    }
}

QModelIndex LongTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int total = sourceRows();
    if (total == 0) {
        return {};
    }
    // Without a current row the moves start from row 0, and MoveDown picks row 0 itself.
    const int from = std::max(0, m_current);
    const bool control = modifiers & Qt::ControlModifier;
    int row = -1;
    switch (cursorAction) {
    case MoveUp: row = from - 1; break;
    case MoveDown: row = m_current < 0 ? 0 : from + 1; break;
    case MovePageUp: row = from - rowsOnScreen(); break;
    case MovePageDown: row = from + rowsOnScreen(); break;
    // Home and End without Control, like every other action, leave row at -1 and go to the base
    // class below.
    case MoveHome: row = control ? 0 : -1; break;
    case MoveEnd: row = control ? total - 1 : -1; break;
    default: break;
    }
    // Up and PageUp past the top also give negative rows, but these clamp to row 0 instead: from
    // row 0, MoveUp yields -1 and stays on 0.
    if (row < 0 && !(cursorAction == MoveUp || cursorAction == MovePageUp)) {
        // Along the current row: the table moves, once the row is in sight.
        scrollToRow(from);
        showCurrent();
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    row = std::clamp(row, 0, total - 1);
    scrollToRow(row);
    const int column = currentIndex().isValid() ? currentIndex().column() : std::max(0, m_currentColumn);
    // The window is moved to the target row first, so the returned index points at it within the
    // new window.
    return m_window->index(row - m_top, column);
}

void LongTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) {
        // Scrolled out of sight: the row stays current.
        return;
    }
    m_currentColumn = current.column();
    // The window row is turned back into a source row before it is compared with the current row.
    const int row = m_top + current.row();
    if (row != m_current) {
        m_current = row;
        emit currentRowChanged(row);
    }
}

} // namespace data
