#pragma once

#include <QPointer>
#include <QWidget>

// The windows loaded so far, for the program's end: each window class registers its discard step
// when it first loads, so the program can destroy whatever is loaded without naming the windows.
namespace loadedwindows {

// Registers a discard step (once; a step already registered is not added again).
void add(void (*discard)());
// Runs every registered discard step, the latest registered first, and forgets them.
void discardAll();

} // namespace loadedwindows

// A window of which the program has at most one, loaded on first touch: reading any of its
// controls through instance() loads it hidden (its constructor runs its load step, reading its
// settings), and it stays loaded until it unloads itself or the program discards it.
//
//   class frmPreferences : public QDialog, public LoadedWindow<frmPreferences> { ... };
//   frmPreferences::instance().Combo1()->currentText();
template <typename W> class LoadedWindow {
public:
    // The loaded window; loads it hidden when it is not loaded.
    static W &instance()
    {
        if (slot().isNull()) {
            slot() = new W();
            loadedwindows::add(&LoadedWindow::discard);
        }
        return *slot();
    }
    static bool isLoaded() { return !slot().isNull(); }
    // Shows the window modeless (loading it first when needed) and brings it forward.
    static W &Show()
    {
        W &w = instance();
        w.show();
        w.raise();
        w.activateWindow();
        return w;
    }
    // Shows the window modeless (loading it first when needed) and leaves the keyboard with the
    // window that has it.
    static W &ShowInactive()
    {
        W &w = instance();
        if (!w.isVisible()) {
            w.setAttribute(Qt::WA_ShowWithoutActivating);
            w.show();
            w.setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
        w.raise();
        return w;
    }
    // Destroys the window without any of its own closing steps (the program's end).
    static void discard() { delete slot().data(); }
    // Unloads the window: the next touch loads a new one; this one is deleted by the event loop.
    static void unload()
    {
        if (W *w = slot().data()) {
            slot() = nullptr;
            w->hide();
            w->deleteLater();
        }
    }

private:
    static QPointer<W> &slot()
    {
        static QPointer<W> window;
        return window;
    }
};
