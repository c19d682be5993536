/*
 * Builds menus and entries under given object names and files each in a name-keyed table, so
 * menu() and item() find it later; a name used twice points the table at the newer one.
 */
#include "shell/common/NamedMenus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

QMenu *NamedMenus::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *m = parent != nullptr ? parent->addMenu(caption) : m_window->menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m_menus.insert(name, m);
    return m;
}

QAction *NamedMenus::addEntry(QMenu *menu, const QString &name, const QString &caption,
                              const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
    }
    m_items.insert(name, a);
    return a;
}
