/*
 * Walks a window's Qt focus chain to list the controls that Tab reaches. It then compares the
 * screen rectangles of each consecutive pair to report steps that go back up or back left. nameOf
 * gives each reported control a readable name, and controlOf folds a focus-proxy part into the
 * control that owns it.
 */
#include "tests/support/TabChain.h"

#include <QWidget>

namespace testsupport {

namespace {

QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    // A nameless widget borrows the nearest named ancestor's name plus its own class, for example
    // "city's QLineEdit". If nothing up the tree is named, it is reported by its class alone.
    for (const QWidget *p = w->parentWidget(); name.isEmpty() && p != nullptr; p = p->parentWidget()) {
        if (!p->objectName().isEmpty()) {
            name = p->objectName() + QLatin1String("'s ") + QLatin1String(w->metaObject()->className());
        }
    }
    return name.isEmpty() ? QLatin1String(w->metaObject()->className()) : name;
}

// The control a widget takes the focus for (an editable combo box for its text box).
QWidget *controlOf(QWidget *w)
{
    // Climbs while the parent hands its focus to this widget, so the inner text box of an editable
    // combo box is reported as the combo box.
    while (w->parentWidget() != nullptr && w->parentWidget()->focusProxy() == w) {
        w = w->parentWidget();
    }
    return w;
}

QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    // The focus chain is circular; the walk stops when it comes back to the window, or at a null
    // pointer.
    for (QWidget *w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
        // A widget with a focus proxy is skipped because its proxy shows up in the chain itself.
        // The contains check keeps a control from appearing twice when several of its parts take
        // Tab.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window) && w->isEnabled() &&
            w->focusProxy() == nullptr && window->isAncestorOf(w) && !chain.contains(controlOf(w))) {
            chain.append(controlOf(w));
        }
    }
    return chain;
}

QStringList tabChainProblems(QWidget *window)
{
    QStringList problems;
    const QList<QWidget *> chain = tabChain(window);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QRect a = globalRect(chain[i - 1]);
        const QRect b = globalRect(chain[i]);
        // Two controls share a row when their vertical extents overlap.
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        // A step up counts only when the next control begins left of the previous one's right
        // edge. From x 100 to 200, a step up to a control starting at x 250 is allowed as a new
        // column.
        const bool backUp = b.center().y() < a.top() && b.left() < a.right();
        const bool backLeft = sameRow && b.center().x() < a.left();
        if (backUp || backLeft) {
            problems.append(nameOf(chain[i - 1]) + QLatin1String(" -> ") + nameOf(chain[i]));
        }
    }
    return problems;
}

} // namespace testsupport
