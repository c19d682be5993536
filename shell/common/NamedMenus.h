#pragma once

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QString>

class QMainWindow;
class QMenu;

// A window's menus and their entries, each known by its object name: the window builds its menu
// bar through this, and the window and the tests find every menu and entry by that name.
class NamedMenus {
public:
    explicit NamedMenus(QMainWindow *window) : m_window(window) {}

    // A menu of the menu bar (`parent` null) or a submenu of `parent`; the menu and the entry that
    // opens it both carry `name`.
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);

    // An entry of `menu` that runs `handler` of `receiver`. Without a handler the entry shows
    // disabled: its command comes with the part of the program that does it.
    template <typename Receiver>
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, Receiver *receiver,
                     void (Receiver::*handler)(), const QKeySequence &shortcut = {})
    {
        QAction *a = addEntry(menu, name, caption, shortcut);
        if (handler != nullptr) {
            QObject::connect(a, &QAction::triggered, receiver, handler);
        } else {
            a->setEnabled(false);
        }
        return a;
    }

    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QAction *item(const QString &name) const { return m_items.value(name); }

private:
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut);

    QMainWindow *m_window;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_items;
};
