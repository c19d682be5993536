/*
 * Shows the rows of a DataControl's recordset in a table view and writes edits back to them.
 * BoundGridModel reads rows in pages of kPage as the view scrolls and keeps them with their
 * bookmarks. GridDelegate paints picture columns and cell buttons and edits value lists in a
 * drop-down. BoundGrid sets up the view and forwards its calls to the model. An edit goes setData,
 * then store, then Recordset::writeField, then readAgain. The control's refreshed signal, or a new
 * control, drops every row and reads the first page again.
 */
#include "components/data/widget/BoundGrid.h"

#include "components/basic/BasicError.h"
#include "components/data/DataError.h"
#include "components/data/widget/DataControl.h"
#include "components/ui/Dialogs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// Rows read at a time as the grid scrolls.
constexpr int kPage = 200;

} // namespace

class BoundGridModel : public QAbstractTableModel {
public:
    explicit BoundGridModel(QObject *parent) : QAbstractTableModel(parent) {}

    std::vector<GridColumn> columns;
    // A QPointer, so recordset() returns null once the control is destroyed, and every read then
    // yields nothing.
    QPointer<DataControl> control;
    int current = -1;

    Recordset *recordset() const { return control ? control->recordset() : nullptr; }

    void setColumns(std::vector<GridColumn> list)
    {
        beginResetModel();
        columns = std::move(list);
        endResetModel();
    }

    // Repaints the old and the new row's header sections so the marker moves. -1 on either side
    // means there is no row.
    void markCurrent(int row)
    {
        const int before = current;
        current = row;
        if (before >= 0) {
            emit headerDataChanged(Qt::Vertical, before, before);
        }
        if (row >= 0) {
            emit headerDataChanged(Qt::Vertical, row, row);
        }
    }

    // Also forgets the current row, and reads the first page from an empty Bookmark inside the
    // reset, so the view sees the new rows at once.
    void reload()
    {
        beginResetModel();
        m_rows.clear();
        m_more = false;
        current = -1;
        if (recordset() != nullptr) {
            readPage(Bookmark{});
        }
        endResetModel();
    }

    // Only when every row is already read: the stored row is read by its bookmark and added at the
    // end. A null result from readRow adds nothing.
    void append(const Bookmark &mark)
    {
        Recordset *rs = recordset();
        if (rs == nullptr || m_more) {
            // The row comes with the next page read.
            return;
        }
        if (auto row = rs->readRow(mark, true)) {
            const int at = static_cast<int>(m_rows.size());
            beginInsertRows({}, at, at);
            m_rows.push_back(*row);
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }

    // m_more stays true only while the last page came back full. With 450 rows, the pages hold
    // 200, 200 and 50, and fetching stops after the 50.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_more; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || !m_more || recordset() == nullptr) {
            return;
        }
        // Continues after the last row held, or from an empty Bookmark when none is held.
        const Bookmark after = m_rows.empty() ? Bookmark{} : m_rows.back().bookmark;
        std::vector<Row> page;
        try {
            page = recordset()->rowsAfter(after, kPage);
        } catch (const basic::BasicError &) {
            // A failed read stops further fetching instead of retrying on every scroll.
            m_more = false;
            return;
        }
        m_more = static_cast<int>(page.size()) == kPage;
        // With exactly 400 rows, the third fetch returns nothing: m_more turns false and no rows
        // are inserted.
        if (page.empty()) {
            return;
        }
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
        for (Row &r : page) {
            m_rows.push_back(std::move(r));
        }
        endInsertRows();
    }

    // Looks up the column's field in the recordset on each call. An out-of-range row, column or
    // field yields a null QVariant.
    QVariant rawValue(int row, int column) const
    {
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 ||
            column >= static_cast<int>(columns.size())) {
            return {};
        }
        const Recordset *rs = recordset();
        const int field = rs != nullptr ? rs->fieldIndex(columns[column].field) : -1;
        const Row &r = m_rows[row];
        return field >= 0 && field < r.values.size() ? r.values.at(field) : QVariant();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid()) {
            return {};
        }
        const GridColumn &c = columns[index.column()];
        const QVariant v = rawValue(index.row(), index.column());
        // Picture columns show only the picture that the column's function makes from the value,
        // with no text and no tool tip.
        if (role == Qt::DecorationRole && c.picture) {
            return c.picture(v);
        }
        if (role == Qt::DisplayRole) {
            // A null value shows as empty text.
            return c.picture ? QVariant() : (v.isNull() ? QVariant(QString()) : QVariant(v.toString()));
        }
        if (role == Qt::EditRole) {
            return v.isNull() ? QString() : v.toString();
        }
        if (role == Qt::ToolTipRole && !c.picture && !v.isNull()) {
            return v.toString();
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) {
            return {};
        }
        if (orientation == Qt::Horizontal) {
            return section < static_cast<int>(columns.size()) ? columns[section].caption : QString();
        }
        // The record selector marks the current row.
        return section == current ? u"\u25B6"_s : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // A cell is editable unless its column is locked or shows a picture.
        if (index.isValid() && !columns[index.column()].locked && !columns[index.column()].picture) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    // Stores a value of a row; throws basic::BasicError. A row another writer changed since it was
    // read is refused and shown again as it is stored now.
    void store(int row, int column, const QVariant &value)
    {
        Recordset *rs = recordset();
        if (rs == nullptr || row < 0 || row >= static_cast<int>(m_rows.size())) {
            throw basic::BasicError(basic::ErrNoCurrentRecord);
        }
        try {
            // readAgain runs on both paths, so after a write or a refusal the row shows what is
            // stored now.
            rs->writeField(m_rows[row], columns[column].field, value);
        } catch (const basic::BasicError &) {
            readAgain(row);
            throw;
        }
        readAgain(row);
    }

    void readAgain(int row)
    {
        Row &r = m_rows[row];
        try {
            // If the row can no longer be read, the old values are kept. dataChanged still covers
            // every column of the row.
            if (auto fresh = recordset()->readRow(r.bookmark, true)) {
                r = *fresh;
            }
        } catch (const basic::BasicError &) {
            // The row shows as it was until the grid is read again.
        }
        emit dataChanged(index(row, 0), index(row, static_cast<int>(columns.size()) - 1));
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) {
            return false;
        }
        // The texts are compared, so a value re-entered unchanged (for example "5" over 5) writes
        // nothing.
        if (rawValue(index.row(), index.column()).toString() == value.toString()) {
            return false;
        }
        try {
            store(index.row(), index.column(), value);
            return true;
        } catch (const basic::BasicError &e) {
            // The failure is reported here rather than thrown through the view. Returning false
            // leaves the cell at its stored value.
            reportStoreFailure(e);
            return false;
        }
    }

private:
    // Used only by reload. A failed read leaves the grid with no rows held and m_more false.
    void readPage(const Bookmark &after)
    {
        try {
            std::vector<Row> page = recordset()->rowsAfter(after, kPage);
            m_more = static_cast<int>(page.size()) == kPage;
            for (Row &r : page) {
                m_rows.push_back(std::move(r));
            }
        } catch (const basic::BasicError &) {
            m_more = false;
        }
    }

    std::vector<Row> m_rows;
    bool m_more = false;
};

namespace {

// Draws pictures and cell buttons, and offers the value list of a column in a drop-down.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(BoundGrid *grid, BoundGridModel *model)
        : QStyledItemDelegate(grid), m_grid(grid), m_model(model)
    {
    }

    // A square at the cell's right edge, centred in its height, with side min(height - 2, 20). A
    // cell 24 high, top 100, right 300 gives side 20 at x 280, y 102.
    static QRect buttonRect(const QRect &cell)
    {
        const int side = qMin(cell.height() - 2, 20);
        return {cell.right() - side, cell.top() + (cell.height() - side) / 2, side, side};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn &c = m_model->columns[index.column()];
        // Plain text columns only change the elide mode to the column's own.
        if (!c.picture && c.button.isNull()) {
            QStyleOptionViewItem elided = option;
            elided.textElideMode = c.elide;
            QStyledItemDelegate::paint(painter, elided, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The picture is sized to the row height less 4 pixels.
        opt.decorationSize = QSize(opt.rect.height() - 4, opt.rect.height() - 4);
        if (!c.button.isNull()) {
            // Text and picture stop 2 pixels left of the button, so they never run under it.
            opt.rect.setRight(buttonRect(option.rect).left() - 2);
        }
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_grid);
        if (!c.button.isNull()) {
            QStyleOptionButton b;
            b.rect = buttonRect(option.rect);
            b.icon = c.button;
            b.iconSize = b.rect.size() - QSize(4, 4);
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
        }
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const GridColumn &c = m_model->columns[index.column()];
        // A left release inside the button makes that row current and emits ButtonClick with the
        // column. Returning true consumes the event, so the click does not start an edit.
        if (!c.button.isNull() && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_grid->setCurrentRowIndex(index.row());
                emit m_grid->ButtonClick(index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const GridColumn &c = m_model->columns[index.column()];
        // Columns with a value list edit in a combo box of its entries; the others use the default
        // editor.
        if (c.valueList.isEmpty()) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto *combo = new QComboBox(parent);
        combo->addItems(c.valueList);
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A value not in the list gives -1, so the combo opens with nothing chosen.
            const int at = combo->findText(index.data(Qt::EditRole).toString());
            combo->setCurrentIndex(at);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // With nothing chosen, nothing is written, so the stored value stays.
            if (combo->currentIndex() >= 0) {
                model->setData(index, combo->currentText(), Qt::EditRole);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    BoundGrid *m_grid;
    BoundGridModel *m_model;
};

} // namespace

// The model is parented to the grid and owned by it. The delegate gets both so it can read column
// settings and emit the grid's signals.
BoundGrid::BoundGrid(QWidget *parent) : QTableView(parent), m_model(new BoundGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this, m_model));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setMinimumWidth(18);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    setWordWrap(false);
    // Connected after setModel, because setModel replaces the selection model whose signal this
    // listens to.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) { m_model->markCurrent(now.isValid() ? now.row() : -1); });
}

BoundGrid::~BoundGrid() = default;

void BoundGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
    // Widths are set after the model reset so they apply to the new columns; the fill column is
    // then stretched over them.
    for (int i = 0; i < static_cast<int>(m_model->columns.size()); ++i) {
        setColumnWidth(i, m_model->columns[i].width);
    }
    fitFillColumn();
}

void BoundGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The fill column is refitted on each resize to track the viewport width.
    fitFillColumn();
}

// Only the first column marked fill is widened. It takes the viewport width minus the widths of
// the visible columns before it, but never less than its own width. With a viewport of 600 and
// columns of 100 and 150 before it, it gets 350, or 400 if its width is 400. Columns after it are
// not counted.
void BoundGrid::fitFillColumn()
{
    int before = 0;
    for (int i = 0; i < static_cast<int>(m_model->columns.size()); ++i) {
        const GridColumn &c = m_model->columns[static_cast<size_t>(i)];
        if (c.fill) {
            setColumnWidth(i, std::max(c.width, viewport()->width() - before));
            return;
        }
        if (!isColumnHidden(i)) {
            before += columnWidth(i);
        }
    }
}

void BoundGrid::setDataControl(DataControl *control)
{
    // Drops every connection from the old control to this grid, so its refreshes no longer reload
    // the grid.
    if (m_control) {
        disconnect(m_control, nullptr, this, nullptr);
    }
    m_control = control;
    m_model->control = control;
    if (control != nullptr) {
        connect(control, &DataControl::refreshed, this, &BoundGrid::reload);
    }
    // Reloads at once, so the rows of a new control, or none for null, show without waiting for a
    // refresh.
    reload();
}

int BoundGrid::columnCount() const
{
    return static_cast<int>(m_model->columns.size());
}

bool BoundGrid::Locked(int column) const
{
    // An out-of-range column counts as not locked, and setLocked ignores it.
    return column >= 0 && column < columnCount() && m_model->columns[column].locked;
}

void BoundGrid::setLocked(int column, bool locked)
{
    if (column >= 0 && column < columnCount()) {
        m_model->columns[column].locked = locked;
    }
}

int BoundGrid::rowCount() const
{
    return m_model->rowCount();
}

int BoundGrid::currentRowIndex() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void BoundGrid::setCurrentRowIndex(int row)
{
    // Keeps the current column when there is one, otherwise column 0.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, column));
}

QVariant BoundGrid::value(int row, int column) const
{
    return m_model->rawValue(row, column);
}

// Unlike an edit in the view, this throws basic::BasicError to the caller instead of reporting it.
void BoundGrid::setValue(int row, int column, const QVariant &value)
{
    m_model->store(row, column, value);
}

void BoundGrid::reload()
{
    m_model->reload();
}

// Errors are swallowed here, and the row appears on the next reload.
void BoundGrid::appendStored(const Bookmark &mark)
{
    try {
        m_model->append(mark);
    } catch (const basic::BasicError &) {
        // The row shows when the grid is read again.
    }
}

} // namespace data
