#pragma once

#include "shell/api/Tutorial.h"
#include "shell/common/LoadedWindow.h"

#include <QMainWindow>

class QAction;
class QFrame;
class QPushButton;
class QStatusBar;
namespace richtext {
class RichTextControl;
}

// The Quick Start tutorial: the shipped "QuickStart.rtf" (in the program folder, else beside the
// executable when the program folder is the per-user one), read-only, in a window of the main
// window: it stays above the main window, and dialogs come above it. Show it with
// frmQuickStart::Show() (modeless; a window already open is brought forward); closing unloads it.
class frmQuickStart : public QMainWindow, public LoadedWindow<frmQuickStart> {
    Q_OBJECT
public:
    // Loads the window: places it at the right edge of the screen and loads the tutorial text.
    frmQuickStart();
    ~frmQuickStart() override;

    QFrame *Frame1() const { return m_frame; }
    QPushButton *cmdLeft() const { return m_cmdLeft; }
    QPushButton *cmdRight() const { return m_cmdRight; }
    richtext::RichTextControl *ATX321() const { return m_text; }
    QStatusBar *StatusBar1() const { return m_status; }
    QAction *mnuClose() const { return m_mnuClose; }

    // The window as the other windows' Help menus reach it.
    static Tutorial &port();

    void cmdLeft_Click();
    void cmdRight_Click();

    // Left edges of the window's frame for a screen and window of these widths (any one unit): >>
    // puts it against the screen's right edge, << near its left edge.
    static double rightPlace(double screenWidth, double frameWidth);
    static double leftPlace(double screenWidth, double windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Side { Left, Right };
    // Where the window stands at that side of its screen with a frame of that size.
    QPoint place(Side side, QSize frame) const;

    QFrame *m_frame;
    QPushButton *m_cmdLeft;
    QPushButton *m_cmdRight;
    richtext::RichTextControl *m_text;
    QStatusBar *m_status;
    QAction *m_mnuClose;
};
