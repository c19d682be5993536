/*
 * Shows a model as a grid whose rows all have one height and whose vertical scroll bar counts rows
 * rather than pixels, so no per-row record is kept. The table's vertical header is swapped for a
 * hidden one that takes no model, and RowHeader paints only the rows in sight. updateGeometries
 * places the viewport, the column header and the row header and sets both scroll bars, and
 * paintEvent, indexAt and visualRect work from topRow() and the fixed row height. Whole rows and
 * columns are selected through selectLines with a kept anchor. Moves of the current cell pass
 * through mayLeaveFor, whose leaving signal may refuse them. The signals give one-based column and
 * row, where 0 stands for a header.
 */
#include "components/spread/widget/SpreadView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>

namespace spread {

namespace {

// Column headings: a heading wider than its column ends in "..." instead of being cut at both
// sides of a centred text.
class ElidingHeader final : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The elided text gets the section width less 8 pixels; where that leaves nothing, the
        // text is left as the base class set it.
        const int room = sectionSize(logicalIndex) - 8;
        if (room > 0) {
            option->text = fontMetrics().elidedText(option->text, Qt::ElideRight, room);
        }
    }
};

// The table's vertical header, which would keep a record for every row of the model: it takes
// no model, so it keeps nothing, and stays hidden.
class RowlessHeader final : public QHeaderView {
public:
    explicit RowlessHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
    // Ignoring the model keeps QTableView from ever giving this header a row count to track.
    void setModel(QAbstractItemModel * /*model*/) override {}
    void setSelectionModel(QItemSelectionModel * /*selectionModel*/) override {}
};

// Rounds towards minus infinity, so that the row above the viewport is the one before the top row.
int floorDiv(int a, int b)
{
    // For a = -1 and b = 20 this gives -((1 + 19) / 20) = -1, where plain division gives 0. A
    // point just above the viewport then maps to topRow() - 1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// The row numbers (or the texts of the sheet's column 0), drawn for the rows in sight only.
class RowHeader final : public QWidget {
public:
    // Without focus, clicks on the row numbers leave keyboard focus with the table.
    explicit RowHeader(SpreadView *view) : QWidget(view), m_view(view) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The wheel over the row numbers scrolls the rows.
    void wheelEvent(QWheelEvent *event) override { QCoreApplication::sendEvent(m_view->viewport(), event); }

private:
    // The model's row at `y`, or -1 below the last.
    int rowAt(int y) const
    {
        const int row = m_view->rowAtY(y);
        // Points above the top are also -1, since rowAtY gives negative rows there.
        return row >= 0 && row < m_view->rowCount() ? row : -1;
    }

    SpreadView *m_view;
    // The row pressed, drawn sunken until release; m_entered is the last row a drag selected to.
    int m_pressed = -1;
    int m_entered = -1;
};

void RowHeader::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QAbstractItemModel *model = m_view->model();
    const QItemSelectionModel *selection = m_view->selectionModel();
    const QModelIndex root = m_view->rootIndex();
    const int rows = m_view->rowCount();
    const int height = m_view->uniformRowHeight();
    const int top = m_view->topRow();
    const QRect dirty = event->rect();

    QStyleOptionHeaderV2 base;
    base.initFrom(this);
    base.state = QStyle::State_Raised;
    if (isEnabled()) {
        base.state |= QStyle::State_Enabled;
    }
    if (window()->isActiveWindow()) {
        base.state |= QStyle::State_Active;
    }
    base.orientation = Qt::Vertical;
    base.textAlignment = Qt::AlignCenter;
    base.iconAlignment = Qt::AlignVCenter;

    const auto rowSelected = [&](int row) {
        return selection != nullptr && row >= 0 && row < rows && selection->isRowSelected(row, root);
    };
    // Dirty pixel rows become model rows: with height 20 and top 100, a dirty top of 45 starts at
    // row 102.
    const int first = top + std::max(0, dirty.top()) / height;
    const int last = std::min(rows - 1, top + std::max(0, dirty.bottom()) / height);
    for (int row = first; model != nullptr && row <= last; ++row) {
        QStyleOptionHeaderV2 option = base;
        option.rect = QRect(0, (row - top) * height, width(), height);
        option.section = row;
        // The pressed row shows sunken whatever the selection; other rows are marked On when any
        // cell is selected and sunken when the whole row is.
        if (row == m_pressed) {
            option.state |= QStyle::State_Sunken;
        } else if (selection != nullptr) {
            if (selection->rowIntersectsSelection(row, root)) {
                option.state |= QStyle::State_On;
            }
            if (rowSelected(row)) {
                option.state |= QStyle::State_Sunken;
            }
        }
        option.text = model->headerData(row, Qt::Vertical).toString();
        if (rows == 1) {
            option.position = QStyleOptionHeader::OnlyOneSection;
        } else if (row == 0) {
            option.position = QStyleOptionHeader::Beginning;
        } else if (row == rows - 1) {
            option.position = QStyleOptionHeader::End;
        } else {
            option.position = QStyleOptionHeader::Middle;
        }
        // rowSelected rejects -1 and rows, so the first and last rows have no neighbour outside
        // the model.
        const bool before = rowSelected(row - 1);
        const bool after = rowSelected(row + 1);
        option.selectedPosition = before && after ? QStyleOptionHeader::NextAndPreviousAreSelected
                                  : before        ? QStyleOptionHeader::PreviousIsSelected
                                  : after         ? QStyleOptionHeader::NextIsSelected
                                                  : QStyleOptionHeader::NotAdjacent;
        // The painter is saved around each section because the style may change its state while
        // drawing.
        painter.save();
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        painter.restore();
    }
    // Below the last row.
    const int end = (rows - top) * height;
    // end is where the rows stop: 10 rows, top 5 and height 20 give 100, and a taller widget gets
    // the empty area below. When top passes the last row, end is negative and the fill starts at
    // 0.
    if (end < this->height()) {
        QStyleOptionHeader option = base;
        option.rect = QRect(0, std::max(0, end), width(), this->height() - std::max(0, end));
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, this);
    }
}

void RowHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0) {
        return;
    }
    // A press starts a new line selection with its anchor at this row; the drag that follows
    // extends from it.
    m_pressed = row;
    m_entered = row;
    m_view->selectLines(Qt::Vertical, row, true, event->modifiers());
    update();
    // Column 0 marks the row header; the row is one-based.
    emit m_view->cellPressed(0, row + 1);
}

void RowHeader::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only during a press that started on a row here, with the left button still down.
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // Past the top or the bottom, the rows beyond are passed over (the view scrolls to them).
    const int row = std::clamp(m_view->rowAtY(event->position().toPoint().y()), 0, m_view->rowCount() - 1);
    // selectLines runs only when the pointer reaches another row, and reuses the command the press
    // chose.
    if (row != m_entered) {
        m_entered = row;
        m_view->selectLines(Qt::Vertical, row, false, event->modifiers());
    }
}

void RowHeader::mouseReleaseEvent(QMouseEvent * /*event*/)
{
    // Clearing the press and repainting drops the sunken look.
    m_pressed = -1;
    m_entered = -1;
    update();
}

void RowHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && event->button() == Qt::LeftButton) {
        emit m_view->cellDoubleClicked(0, row + 1);
    }
}

// The row height is the font's height plus 6 pixels, set only here: a 16-pixel font gives 22 for
// every row.
SpreadView::SpreadView(QWidget *parent)
    : QTableView(parent), m_rowHeader(new RowHeader(this)), m_rowHeight(fontMetrics().height() + 6)
{
    // A hidden header without a model replaces the table's own, so QTableView's row layout has no
    // rows to size.
    auto *rowless = new RowlessHeader(this);
    setVerticalHeader(rowless);
    rowless->hide();

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    auto *heading = new ElidingHeader(Qt::Horizontal, this);
    heading->setSectionsClickable(true);
    setHorizontalHeader(heading);
    // The table's own selection of whole columns places the active cell by the vertical header,
    // which holds no rows here: the view selects columns as it selects rows.
    disconnect(heading, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(heading, &QHeaderView::sectionEntered, this, nullptr);
    setCornerButtonEnabled(false);
    // Sideways scrolling is by pixels; down it is by rows, matching a vertical bar whose value is
    // the top row.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    heading->setSectionResizeMode(QHeaderView::Interactive);
    heading->setHighlightSections(true);
    heading->setMinimumSectionSize(4);

    // The signal carries no event, so the modifiers are read from the application. Row 0 in
    // cellPressed marks the column header.
    connect(heading, &QHeaderView::sectionPressed, this, [this](int section) {
        selectLines(Qt::Horizontal, section, true, QGuiApplication::keyboardModifiers());
        emit cellPressed(section + 1, 0);
    });
    connect(heading, &QHeaderView::sectionEntered, this, [this](int section) {
        selectLines(Qt::Horizontal, section, false, QGuiApplication::keyboardModifiers());
    });
    connect(heading, &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit cellDoubleClicked(section + 1, 0); });
}

QWidget *SpreadView::rowHeader() const
{
    return m_rowHeader;
}

void SpreadView::setRowHeaderVisible(bool visible)
{
    // Nothing is laid out again when the header already has the requested visibility.
    if (m_rowHeader->isHidden() == !visible) {
        return;
    }
    m_rowHeader->setVisible(visible);
    updateGeometries();
}

void SpreadView::setRowHeaderWidth(int width)
{
    if (width == m_rowHeaderWidth) {
        return;
    }
    // A negative width lets updateGeometries size the header from the digits of the row count.
    m_rowHeaderWidth = width;
    updateGeometries();
}

int SpreadView::topRow() const
{
    // The vertical bar's value is the top row's index, not a pixel offset.
    return verticalScrollBar()->value();
}

int SpreadView::rowCount() const
{
    return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

int SpreadView::columnCount() const
{
    return model() == nullptr ? 0 : model()->columnCount(rootIndex());
}

int SpreadView::fullRowsInView() const
{
    // At least 1, so page moves advance even in a viewport shorter than a row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

int SpreadView::rowsInView() const
{
    // Partly shown rows count: a 50-pixel viewport with 22-pixel rows holds 3, where
    // fullRowsInView gives 2.
    return (viewport()->height() + m_rowHeight - 1) / m_rowHeight;
}

int SpreadView::rowAtY(int y) const
{
    return topRow() + floorDiv(y, m_rowHeight);
}

int SpreadView::nextShownColumn(int column, int step) const
{
    const QHeaderView *columns = horizontalHeader();
    const int count = columns->count();
    // The search runs in visual order: a negative column starts before the first, one at or past
    // count after the last. With visual order 0, 2 (hidden), 1, a step of 1 from column 0 gives 1;
    // -1 means none.
    int visual = column < 0 ? -1 : column >= count ? count : columns->visualIndex(column);
    for (visual += step; visual >= 0 && visual < count; visual += step) {
        const int logical = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(logical)) {
            return logical;
        }
    }
    return -1;
}

void SpreadView::setModel(QAbstractItemModel *model)
{
    // Connections to the previous model are dropped first, so an old model can no longer relayout
    // this view.
    for (const QMetaObject::Connection &c : m_modelConnections) {
        disconnect(c);
    }
    m_modelConnections.clear();
    QTableView::setModel(model);
    if (model != nullptr) {
        const auto shape = [this] { modelShapeChanged(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsInserted, this, shape),
            connect(model, &QAbstractItemModel::rowsRemoved, this, shape),
            connect(model, &QAbstractItemModel::modelReset, this, shape),
            connect(model, &QAbstractItemModel::layoutChanged, this, shape),
            connect(model, &QAbstractItemModel::headerDataChanged, m_rowHeader,
                    [this](Qt::Orientation orientation) {
                        // Only row labels concern the row header; column headings are repainted by
                        // the horizontal header.
                        if (orientation == Qt::Vertical) {
                            m_rowHeader->update();
                        }
                    }),
        };
    }
    // Also run for a null model, so the geometry and anchors follow the empty view.
    modelShapeChanged();
}

void SpreadView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // The old selection model's connections go first, so its changes no longer repaint the row
    // numbers.
    for (const QMetaObject::Connection &c : m_selectionConnections) {
        disconnect(c);
    }
    m_selectionConnections.clear();
    QTableView::setSelectionModel(selectionModel);
    if (selectionModel != nullptr) {
        const auto marks = [this] { m_rowHeader->update(); };
        m_selectionConnections = {
            connect(selectionModel, &QItemSelectionModel::selectionChanged, m_rowHeader, marks),
            connect(selectionModel, &QItemSelectionModel::currentChanged, m_rowHeader, marks),
        };
    }
}

void SpreadView::modelShapeChanged()
{
    // The anchors are row or column indexes, which may point elsewhere once the shape changes; -1
    // makes the next Shift-click start from the current cell.
    m_rowAnchor = -1;
    m_columnAnchor = -1;
    updateGeometries();
    m_rowHeader->update();
}

QRect SpreadView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isIndexHidden(index)) {
        return {};
    }
    // With grid lines on, a cell's rect is one pixel short on the right and bottom, leaving the
    // line uncovered.
    const int grid = showGrid() ? 1 : 0;
    // Rows above the top get negative y.
    return {columnViewportPosition(index.column()), (index.row() - topRow()) * m_rowHeight,
            columnWidth(index.column()) - grid, m_rowHeight - grid};
}

QModelIndex SpreadView::indexAt(const QPoint &point) const
{
    const int row = rowAtY(point.y());
    const int column = horizontalHeader()->logicalIndexAt(point.x());
    // Rows above the top or past the end and points outside every column give an invalid index.
    if (row < 0 || row >= rowCount() || column < 0) {
        return {};
    }
    return model()->index(row, column, rootIndex());
}

void SpreadView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isIndexHidden(index)) {
        return;
    }
    // When rows were added since the last layout, the vertical range is brought up to date first,
    // or the scroll bar could not reach the new row.
    if (m_laidRows != rowCount()) {
        updateGeometries();
    }
    // Sideways by pixels.
    const QHeaderView *columns = horizontalHeader();
    const int position = columns->sectionPosition(index.column());
    const int cellWidth = columns->sectionSize(index.column());
    const int viewWidth = viewport()->width();
    // For a 100-wide column at 500 in a 300-wide view, centring sets 500 - 100 = 400.
    if (hint == PositionAtCenter) {
        horizontalScrollBar()->setValue(position - (viewWidth - cellWidth) / 2);
    } else if (position - columns->offset() < 0 || cellWidth > viewWidth) {
        horizontalScrollBar()->setValue(position);
    } else if (position - columns->offset() + cellWidth > viewWidth) {
        horizontalScrollBar()->setValue(position - viewWidth + cellWidth);
    }
    // Down by rows.
    const int row = index.row();
    const int top = topRow();
    const int viewHeight = viewport()->height();
    // EnsureVisible becomes PositionAtTop above the view or PositionAtBottom below it, and moves
    // nothing when the row already shows whole.
    if (hint == EnsureVisible) {
        if (row < top || m_rowHeight > viewHeight) {
            hint = PositionAtTop;
        } else if ((row - top + 1) * m_rowHeight > viewHeight) {
            hint = PositionAtBottom;
        }
    }
    switch (hint) {
    case EnsureVisible: break;
    case PositionAtTop: verticalScrollBar()->setValue(row); break;
    case PositionAtBottom:
        // With 220 pixels and 22-pixel rows, 10 rows fit, so the top becomes row - 9 and the row
        // is the last full one.
        verticalScrollBar()->setValue(row - std::max(0, viewHeight / m_rowHeight - 1));
        break;
    case PositionAtCenter:
        // With 220 pixels this sets row - 4, the row fifth from the top.
        verticalScrollBar()->setValue(row - std::max(0, viewHeight / 2 / m_rowHeight - 1));
        break;
    }
    update(index);
}

int SpreadView::verticalOffset() const
{
    // The offset in pixels that QAbstractItemView expects, derived from the top row.
    return topRow() * m_rowHeight;
}

bool SpreadView::isIndexHidden(const QModelIndex &index) const
{
    // Only columns can be hidden; rows are never hidden here.
    return isColumnHidden(index.column());
}

void SpreadView::updateGeometries()
{
    // Setting margins and geometries below can call this again; the flag, restored on return,
    // stops that recursion.
    if (m_laying) {
        return;
    }
    const QScopedValueRollback laying(m_laying, true);
    m_laidRows = rowCount();
    QHeaderView *columns = horizontalHeader();
    int width = 0;
    if (!m_rowHeader->isHidden()) {
        // With 1000 rows the automatic width is the advance of "1000" plus 12 pixels.
        width = m_rowHeaderWidth >= 0
                    ? m_rowHeaderWidth
                    : fontMetrics().horizontalAdvance(QString::number(std::max(1, m_laidRows))) + 12;
    }
    int height = 0;
    if (!columns->isHidden()) {
        // The column header's height is its size hint kept between its minimum and maximum.
        height = std::min(std::max(columns->minimumHeight(), columns->sizeHint().height()),
                          columns->maximumHeight());
    }
    const bool reverse = isRightToLeft();
    // Right to left, the row header's margin moves to the right side.
    setViewportMargins(reverse ? 0 : width, height, reverse ? width : 0, 0);
    const QRect area = viewport()->geometry();
    m_rowHeader->setGeometry(reverse ? area.right() + 1 : area.left() - width, area.top(), width,
                             area.height());
    columns->setGeometry(area.left(), area.top() - height, area.width(), height);
    // The table's corner button, above the row numbers.
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Placed in the corner above the row numbers, on whichever side they are.
        corner->setGeometry(reverse ? area.right() + 1 : area.left() - width, area.top() - height, width,
                            height);
    }
    if (columns->isHidden()) {
        // A hidden column header still keeps its own sections laid out; that method is not public,
        // so it is called by name.
        QMetaObject::invokeMethod(columns, "updateGeometries");
    }

    // The scroll bars: sideways by pixels, down by rows.
    QSize size = viewport()->size();
    const QSize most = maximumViewportSize();
    const int across = columns->length();
    // When all columns and rows fit the largest viewport, that size is used, so the scroll bars
    // can go. qint64 keeps the rows times height from overflowing.
    if (most.width() >= across && qint64(most.height()) >= qint64(m_laidRows) * m_rowHeight) {
        size = most;
    }
    int columnsInView = 0;
    // Columns are counted from the last visual one leftwards while they fit whole. Four fitting in
    // a 600-pixel width give a single step of 600 / 5 = 120, never under 2.
    for (int shown = 0, visual = columns->count() - 1; visual >= 0; --visual) {
        const int logical = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(logical)) {
            shown += columns->sectionSize(logical);
            if (shown > size.width()) {
                break;
            }
            ++columnsInView;
        }
    }
    horizontalScrollBar()->setPageStep(size.width());
    // When the columns fit, the maximum is below 0 and the range collapses to 0.
    horizontalScrollBar()->setRange(0, across - size.width());
    horizontalScrollBar()->setSingleStep(std::max(size.width() / (std::max(columnsInView, 1) + 1), 2));
    const int full = std::max(1, size.height() / m_rowHeight);
    // 1000 rows with 10 full rows in view give a range of 0 to 990, so the last row can end at the
    // bottom.
    verticalScrollBar()->setRange(0, std::max(0, m_laidRows - full));
    verticalScrollBar()->setPageStep(full);
    verticalScrollBar()->setSingleStep(1);
    // The table's own layout, which the one above replaces, would size the rows by its vertical
    // header: it is left out.
    QAbstractItemView::updateGeometries(); // NOLINT(bugprone-parent-virtual-call)
}

void SpreadView::scrollContentsBy(int dx, int dy)
{
    if (dx != 0) {
        // The header takes its offset from the bar instead of from dx, which is a pixel count.
        horizontalHeader()->setOffset(horizontalScrollBar()->value());
    }
    // dy counts rows, so it is turned into pixels.
    const int pixels = dy * m_rowHeight;
    if (dy != 0) {
        // Scrolling keeps the pixels still in sight; a jump of a whole height or more repaints
        // everything.
        if (std::abs(pixels) < m_rowHeader->height()) {
            m_rowHeader->scroll(0, pixels);
        } else {
            m_rowHeader->update();
        }
    }
    // Right to left, the contents move the other way from the bar.
    const int across = isRightToLeft() ? -dx : dx;
    if (std::abs(pixels) < viewport()->height() && std::abs(across) < viewport()->width()) {
        viewport()->scroll(across, pixels);
    } else {
        viewport()->update();
        // scroll() moves the editor widgets with the contents; a full repaint does not, so they
        // are placed again here.
        updateEditorGeometries();
    }
}

void SpreadView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QAbstractItemModel *cells = model();
    const int rows = rowCount();
    const QHeaderView *columns = horizontalHeader();
    // Nothing is drawn without a model, rows, columns or a delegate; the viewport keeps its
    // background.
    if (cells == nullptr || rows == 0 || columns->count() == 0 || itemDelegate() == nullptr) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int grid = showGrid() ? 1 : 0;
    const QColor gridColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QPen gridPen(gridColor, 1, gridStyle());
    const bool reverse = isRightToLeft();
    const QItemSelectionModel *selection = selectionModel();
    const QModelIndex root = rootIndex();
    const QModelIndex current = currentIndex();
    // The focus mark needs focus on the view or its viewport and a valid current cell.
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const int top = topRow();
    const int lastRow = std::min(rows - 1, top + rowsInView() - 1);
    // The last pixel of the columns in the viewport; clipping to it keeps the area past the last
    // column blank.
    const int right = columns->length() - columns->offset() - (reverse ? 0 : 1);
    // The last pixel row of the last row drawn, so nothing is painted below the rows.
    const int bottom = (lastRow - top + 1) * m_rowHeight - 1;

    for (QRect dirty : event->region()) {
        dirty.setBottom(std::min(dirty.bottom(), bottom));
        if (reverse) {
            // Right to left the columns end at the left side, so the clip is on the left.
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - right));
        } else {
            dirty.setRight(std::min(dirty.right(), right));
        }
        if (!dirty.isValid()) {
            continue;
        }
        int left = columns->visualIndexAt(dirty.left());
        int last = columns->visualIndexAt(dirty.right());
        if (reverse) {
            std::swap(left, last);
        }
        left = left < 0 ? 0 : left;
        // visualIndexAt gives -1 outside the columns; a left edge then starts at the first and a
        // right edge runs to the last.
        last = last < 0 ? columns->count() - 1 : last;
        const int firstRow = top + std::max(0, dirty.top()) / m_rowHeight;
        // For height 22, top 100 and a dirty band from 30 to 80, rows 101 to 103 are drawn.
        const int endRow = std::min(lastRow, top + dirty.bottom() / m_rowHeight);

        for (int row = firstRow; row <= endRow; ++row) {
            const int y = (row - top) * m_rowHeight;
            for (int visual = left; visual <= last; ++visual) {
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column)) {
                    continue;
                }
                const QModelIndex index = cells->index(row, column, root);
                if (!index.isValid()) {
                    continue;
                }
                QStyleOptionViewItem cell = option;
                cell.rect = QRect(columnViewportPosition(column) + (grid != 0 && reverse ? 1 : 0), y,
                                  columnWidth(column) - grid, m_rowHeight - grid);
                if (alternatingRowColors()) {
                    // Odd rows are the alternate ones, counted from the model's row 0 and not from
                    // the top of the view.
                    cell.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
                }
                if (selection != nullptr && selection->isSelected(index)) {
                    cell.state |= QStyle::State_Selected;
                }
                // A cell the model disables is drawn with the disabled palette, but only while the
                // view itself is enabled.
                if (option.state & QStyle::State_Enabled) {
                    const bool enabled = cells->flags(index) & Qt::ItemIsEnabled;
                    cell.state.setFlag(QStyle::State_Enabled, enabled);
                    cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
                }
                if (focus && index == current) {
                    cell.state |= QStyle::State_HasFocus;
                }
                // The row panel is drawn before the delegate, so the delegate paints over the
                // selection background.
                style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
                itemDelegateForIndex(index)->paint(&painter, cell, index);
            }
        }

        // Grid lines follow the cells, at each row's bottom pixel and at each shown column's right
        // pixel, or its left pixel right to left, clipped to the dirty rect.
        if (grid != 0) {
            painter.save();
            painter.setPen(gridPen);
            for (int row = firstRow; row <= endRow; ++row) {
                const int y = (row - top + 1) * m_rowHeight - 1;
                painter.drawLine(dirty.left(), y, dirty.right(), y);
            }
            for (int visual = left; visual <= last; ++visual) {
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column)) {
                    continue;
                }
                const int x = columnViewportPosition(column) + (reverse ? 0 : columnWidth(column) - 1);
                painter.drawLine(x, dirty.top(), x, dirty.bottom());
            }
            painter.restore();
        }
    }
}

void SpreadView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (selectionModel() == nullptr || model() == nullptr) {
        return;
    }
    const QRect r = rect.normalized();
    const bool reverse = isRightToLeft();
    // The rect is in viewport pixels; its corners are read as cells, swapped right to left so that
    // a points at the first column.
    const QModelIndex a = indexAt(QPoint(reverse ? r.right() : r.left(), r.top()));
    const QModelIndex b = indexAt(QPoint(reverse ? r.left() : r.right(), r.bottom()));
    // A corner outside the cells selects nothing.
    if (!a.isValid() || !b.isValid()) {
        return;
    }
    const QModelIndex root = rootIndex();
    // Taking minimum and maximum on both axes gives the same block whichever corner the drag
    // started from.
    const QModelIndex from =
        model()->index(std::min(a.row(), b.row()), std::min(a.column(), b.column()), root);
    const QModelIndex to = model()->index(std::max(a.row(), b.row()), std::max(a.column(), b.column()), root);
    selectionModel()->select(QItemSelection(from, to), command);
}

QRegion SpreadView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int top = topRow();
    // Only the rows in sight add to the region; rows above or below it are skipped.
    const int last = top + std::max(1, rowsInView()) - 1;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) {
            continue;
        }
        const int first = std::max(range.top(), top);
        const int end = std::min(range.bottom(), last);
        if (first > end) {
            continue;
        }
        int left = INT_MAX;
        int right = INT_MIN;
        // Hidden columns add nothing; left and right span the shown ones.
        for (int column = range.left(); column <= range.right(); ++column) {
            if (!isColumnHidden(column)) {
                const int x = columnViewportPosition(column);
                left = std::min(left, x);
                right = std::max(right, x + columnWidth(column));
            }
        }
        // A range with only hidden columns leaves left at INT_MAX and adds no rect.
        if (left < right) {
            region += QRect(left, (first - top) * m_rowHeight, right - left, (end - first + 1) * m_rowHeight);
        }
    }
    return region;
}

QSize SpreadView::viewportSizeHint() const
{
    const QHeaderView *columns = horizontalHeader();
    const int grid = showGrid() ? 1 : 0;
    // qint64 and the INT_MAX / 2 cap keep the height from overflowing when the header height is
    // added.
    const qint64 down = qint64(rowCount()) * m_rowHeight;
    return {(m_rowHeader->isHidden() ? 0 : m_rowHeader->width()) + columns->length() + grid,
            (columns->isHidden() ? 0 : columns->height()) + int(std::min<qint64>(down, INT_MAX / 2)) + grid};
}

int SpreadView::sizeHintForRow(int /*row*/) const
{
    // Every row has the same height, whichever row is asked.
    return m_rowHeight;
}

int SpreadView::sizeHintForColumn(int column) const
{
    if (model() == nullptr) {
        return -1;
    }
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    const int top = topRow();
    // Only rows from the top to one past the last one in sight are measured, not the whole column,
    // so the hint depends on the scroll position.
    const int last = std::min(rowCount() - 1, top + rowsInView());
    for (int row = top; row <= last; ++row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return showGrid() ? hint + 1 : hint;
}

void SpreadView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // selectLines moves the current cell itself and keeps its anchors; any other change of the
    // current cell clears them.
    if (!m_selectingLines) {
        // Shift on a header now extends from the active cell.
        m_rowAnchor = -1;
        m_columnAnchor = -1;
    }
}

void SpreadView::selectLines(Qt::Orientation orientation, int line, bool pressed,
                             Qt::KeyboardModifiers modifiers)
{
    QItemSelectionModel *selection = selectionModel();
    QAbstractItemModel *cells = model();
    // In SingleSelection with SelectItems a whole line is never selected.
    if (selection == nullptr || cells == nullptr || selectionMode() == NoSelection ||
        (selectionMode() == SingleSelection && selectionBehavior() == SelectItems)) {
        return;
    }
    const bool rows = orientation == Qt::Vertical;
    // Selecting needs at least one row: a column selection takes its current cell from a row.
    if (line < 0 || line >= (rows ? rowCount() : columnCount()) || rowCount() == 0) {
        return;
    }
    const QModelIndex root = rootIndex();
    // The line's cell at the view's left edge (a row) or top (a column) becomes the active cell.
    const int row = rows ? line : std::min(topRow(), rowCount() - 1);
    int column = rows ? horizontalHeader()->logicalIndexAt(isRightToLeft() ? viewport()->width() : 0) : line;
    if (column < 0) {
        column = std::max(0, nextShownColumn(-1, 1));
    }
    // Rows and columns keep separate anchors, so a Shift-click on one kind extends from that
    // kind's last line.
    int &anchor = rows ? m_rowAnchor : m_columnAnchor;
    QItemSelectionModel::SelectionFlags command;
    if (pressed) {
        if (modifiers & Qt::ShiftModifier) {
            // Shift with no anchor extends from the current cell's row or column, or from the line
            // itself without a current cell.
            if (anchor < 0) {
                const QModelIndex current = currentIndex();
                anchor = current.isValid() ? (rows ? current.row() : current.column()) : line;
            }
            command = QItemSelectionModel::SelectCurrent;
            m_dragCommand = command;
        } else if (modifiers & Qt::ControlModifier) {
            // Ctrl toggles the line: a selected one is deselected, and a drag then applies the
            // same toggle to the lines passed.
            anchor = line;
            const bool selected =
                rows ? selection->isRowSelected(line, root) : selection->isColumnSelected(line, root);
            command = selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
            m_dragCommand = command | QItemSelectionModel::Current;
        } else {
            // A plain press replaces the selection; the drag that follows widens it with
            // SelectCurrent.
            anchor = line;
            command = QItemSelectionModel::ClearAndSelect;
            m_dragCommand = QItemSelectionModel::SelectCurrent;
        }
    } else {
        // A drag without a press here, such as from the column header's sectionEntered, starts its
        // anchor at the line reached.
        if (anchor < 0) {
            anchor = line;
        }
        command = m_dragCommand;
    }
    {
        const QScopedValueRollback selecting(m_selectingLines, true);
        // NoUpdate moves the current cell without touching the selection; the flag keeps
        // currentChanged from dropping the anchor.
        selection->setCurrentIndex(cells->index(row, column, root), QItemSelectionModel::NoUpdate);
    }
    const int from = std::min(anchor, line);
    const int to = std::max(anchor, line);
    const QItemSelection lines =
        rows ? QItemSelection(cells->index(from, column, root), cells->index(to, column, root))
             : QItemSelection(cells->index(row, from, root), cells->index(row, to, root));
    selection->select(lines, command | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
}

bool SpreadView::mayLeaveFor(const QModelIndex &next)
{
    const QModelIndex current = currentIndex();
    // A move to an invalid cell or the same cell is always allowed and emits nothing.
    if (!current.isValid() || !next.isValid() || next == current) {
        return true;
    }
    // An edit in progress is finished first: the handlers of the move see the cell as typed.
    if (state() == EditingState) {
        QWidget *editor = QApplication::focusWidget();
        if (editor && viewport()->isAncestorOf(editor)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // A slot sets cancel to keep the current cell; columns and rows are given one-based.
    bool cancel = false;
    emit leaving(current.column() + 1, current.row() + 1, next.column() + 1, next.row() + 1, &cancel);
    return !cancel;
}

QModelIndex SpreadView::nextIndex(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) const
{
    const int rows = rowCount();
    const int firstColumn = nextShownColumn(-1, 1);
    // Without rows or shown columns there is nowhere to go, so the index is invalid.
    if (rows == 0 || firstColumn < 0) {
        return {};
    }
    const int lastColumn = nextShownColumn(columnCount(), -1);
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // With no current cell, any move goes to the first shown column of row 0.
        return model()->index(0, firstColumn, rootIndex());
    }
    int row = current.row();
    int column = current.column();
    const int top = topRow();
    switch (cursorAction) {
    case MoveUp: row = std::max(0, row - 1); break;
    case MoveDown: row = std::min(rows - 1, row + 1); break;
    case MoveLeft:
    case MovePrevious: {
        const int before = nextShownColumn(column, -1);
        if (before >= 0) {
            column = before;
        } else if (cursorAction == MovePrevious) {
            column = lastColumn;
            row = row > 0 ? row - 1 : rows - 1;
        }
        break;
    }
    case MoveRight:
    case MoveNext: {
        const int after = nextShownColumn(column, 1);
        if (after >= 0) {
            column = after;
        } else if (cursorAction == MoveNext) {
            // Next wraps to the first shown column of the next row, and from the last row to row
            // 0.
            column = firstColumn;
            row = row + 1 < rows ? row + 1 : 0;
        }
        break;
    }
    case MoveHome:
        column = firstColumn;
        // Ctrl with Home or End goes to the first or last row as well.
        if (modifiers & Qt::ControlModifier) {
            row = 0;
        }
        break;
    case MoveEnd:
        column = lastColumn;
        if (modifiers & Qt::ControlModifier) {
            row = rows - 1;
        }
        break;
    case MovePageUp: {
        // The row's bottom pixel, one viewport height up, is mapped back to a row. With 22-pixel
        // rows, a grid, top 100, row 105 and a 220-pixel viewport: 130 - 220 = -90 gives row 95.
        const int bottom = (row - top + 1) * m_rowHeight - 1 - (showGrid() ? 1 : 0);
        row = std::max(0, rowAtY(bottom - viewport()->height()));
        break;
    }
    case MovePageDown:
        // The same viewport height down: (105 - 100) * 22 + 220 = 330 gives row 115, within the
        // last row.
        row = std::min(rows - 1, rowAtY((row - top) * m_rowHeight + viewport()->height()));
        break;
    }
    return model()->index(row, column, rootIndex());
}

QModelIndex SpreadView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = nextIndex(cursorAction, modifiers);
    // A refused move returns the current index, so the cursor stays.
    return mayLeaveFor(next) ? next : currentIndex();
}

void SpreadView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A refused left press is accepted and not passed on, so the selection and current cell stay
    // as they were.
    if (event->button() == Qt::LeftButton && !mayLeaveFor(index)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton) {
        emit cellPressed(index.column() + 1, index.row() + 1);
    }
}

void SpreadView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        // The signal comes before the base handling, which may open the editor on a double click.
        emit cellDoubleClicked(index.column() + 1, index.row() + 1);
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace spread
