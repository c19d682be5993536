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
// executable when the program folder is the per-user one), read-only, in a window that stays on
// top while it is open. Show it with frmQuickStart::Show() (modeless; a window
// already open is brought forward); closing unloads it.
class frmQuickStart : public QMainWindow, public LoadedWindow<frmQuickStart> {
    Q_OBJECT
public:
    // Loads the window: places it, puts it on top and loads the tutorial text.
    frmQuickStart();
    ~frmQuickStart() override;

    QFrame *Frame1() const { return m_frame; }
    QPushButton *cmdLeft() const { return m_cmdLeft; }
    QPushButton *cmdRight() const { return m_cmdRight; }
    richtext::RichTextControl *ATX321() const { return m_text; }
    QStatusBar *StatusBar1() const { return m_status; }
    QAction *mnuClose() const { return m_mnuClose; }

    bool topmost() const { return m_topmost; }

    // The window as the other windows' Help menus reach it.
    static Tutorial &port();

    void cmdLeft_Click();
    void cmdRight_Click();

    // Left edges of the window for a screen and window of these widths (any one unit).
    static double rightPlace(double screenWidth, double windowWidth);
    static double leftPlace(double screenWidth, double windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setTopmost(bool on);
    void placeAt(double left);

    QFrame *m_frame;
    QPushButton *m_cmdLeft;
    QPushButton *m_cmdRight;
    richtext::RichTextControl *m_text;
    QStatusBar *m_status;
    QAction *m_mnuClose;
    bool m_topmost = false;
};
