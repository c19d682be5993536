/*
 * Positions items in lines that wrap at the available width, answering QLayout's geometry calls.
 * place does all the arithmetic for two callers: setGeometry runs it with apply set to move the
 * items, and heightForWidth runs it with apply clear only to measure the height a width needs. The
 * layout owns the items in m_items and deletes them when it is destroyed.
 */
#include "quote/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    // Margins start at zero so the items fill the widget; place still honours any margins set
    // later.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The largest single minimum is used, since each item may end up on a line of its own.
    for (const QLayoutItem *item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All items on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Lines of items, each item at its preferred width, or at the line's width when it is wider.
    struct Placed {
        QLayoutItem *item;
        QSize size;
    };
    QList<QList<Placed>> lines(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        QSize size = item->sizeHint();
        // The width is clamped to the line but never below the item's minimum: on a 100-pixel
        // line, a hint of 150 with a minimum of 80 gives 100, and a minimum of 120 gives 120.
        size.setWidth(qMax(item->minimumSize().width(), qMin(size.width(), area.width())));
        // The x > 0 test keeps at least one item on every line, even an item wider than the line.
        if (x > 0 && x + size.width() > area.width()) {
            lines.append(QList<Placed>());
            x = 0;
        }
        lines.last().append({item, size});
        x += size.width() + m_spacing;
    }
    int y = area.y();
    for (QList<Placed> &line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        // The last item of a line takes the rest of it when it may grow.
        Placed &last = line.last();
        if (last.item->expandingDirections() & Qt::Horizontal) {
            int used = 0;
            for (const Placed &p : line) {
                used += p.size.width() + m_spacing;
            }
            // used counts a spacing after every item, so one is taken back: on a 300-pixel line
            // holding 100 and 80 with spacing 6, the last item grows by 300 - 186 = 114 to 194,
            // then is capped at its maximum width.
            const int grown = last.size.width() + qMax(0, area.width() - (used - m_spacing));
            last.size.setWidth(qMin(grown, last.item->maximumSize().width()));
        }
        int lineHeight = 0;
        int left = area.x();
        for (const Placed &p : line) {
            if (apply) {
                p.item->setGeometry(QRect(QPoint(left, y), p.size));
            }
            left += p.size.width() + m_spacing;
            lineHeight = qMax(lineHeight, p.size.height());
        }
        y += lineHeight + m_spacing;
    }
    // Drops the spacing added after the last line and measures from the top of rect, so both the
    // top margin (through area) and the bottom margin are included.
    return y - m_spacing - rect.y() + contentsMargins().bottom();
}
