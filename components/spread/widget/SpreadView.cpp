#include "components/spread/widget/SpreadView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyleOptionHeader>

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
        const int room = sectionSize(logicalIndex) - 8;
        if (room > 0) {
            option->text = fontMetrics().elidedText(option->text, Qt::ElideRight, room);
        }
    }
};

} // namespace

SpreadView::SpreadView(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    auto *heading = new ElidingHeader(Qt::Horizontal, this);
    heading->setSectionsClickable(true);
    setHorizontalHeader(heading);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Every row has the same height, so the view never measures rows it does not draw.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(true);
    horizontalHeader()->setMinimumSectionSize(4);

    connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int section) { emit cellPressed(section + 1, 0); });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int section) { emit cellPressed(0, section + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit cellDoubleClicked(section + 1, 0); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit cellDoubleClicked(0, section + 1); });
}

bool SpreadView::mayLeaveFor(const QModelIndex &next)
{
    const QModelIndex current = currentIndex();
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
    bool cancel = false;
    emit leaving(current.column() + 1, current.row() + 1, next.column() + 1, next.row() + 1, &cancel);
    return !cancel;
}

QModelIndex SpreadView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    return mayLeaveFor(next) ? next : currentIndex();
}

void SpreadView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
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
        emit cellDoubleClicked(index.column() + 1, index.row() + 1);
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace spread
