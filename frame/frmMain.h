#pragma once

#include "components/ui/Dialogs.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/common/NamedMenus.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <utility>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class frmVDoc;

// The quoting program's main window: a multiple-document frame whose only child windows are the
// quote windows, with the program's menus, toolbar and status bar. It is the program's
// QuoteWorkspace from its creation to its destruction.
class frmMain : public QMainWindow, public QuoteWorkspace {
    Q_OBJECT
public:
    // The window's restored size on a screen of this size, centred by its load step.
    static QSize restoredSize(const QSize &screen);

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The load step: places the window, prepares the program folder, puts the default print
    // choices in, creates quote window 1 and reads the settings kept at start. An error stops it
    // and is reported. Returns false after an error.
    bool Form_Load();

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // Shows a newly loaded quote window inside the frame as the active one.
    void addQuoteWindow(frmVDoc *window);

    // The number of the active quote window; when none is open, creates one first.
    int WhatIsActiveFormNum() override;
    bool tableFull() const override;
    bool awaitsFirstSource() const override;
    int CurrentFormNum() const override;
    void setCurrentFormNum(int n) override;

    // Save As of the active quote window: asks whether the quote belongs to the client the contacts
    // window shows, asks for the file in "Data", saves the quote grid to it and logs it in that
    // client's correspondence. Returns true when the quote was saved; No (the contacts window comes
    // forward), Cancel, a cancelled dialog or a failed save return false (a failure is reported)
    // and change nothing.
    bool FileSaveAs() override;

    // The rest of what the main window offers the other windows.
    int OpenQuoteFile(const QString &path) override;
    void Show() override;
    bool Unload() override;

    // The menus and their entries, by their names.
    QAction *menuItem(const QString &name) const { return m_menus.item(name); }
    QMenu *menu(const QString &name) const { return m_menus.menu(name); }
    QToolBar *tbToolBar() const { return m_toolBar; }
    QStatusBar *sbStatusBar() const { return m_statusBar; }
    // The toolbar's pictures by key.
    const QHash<QString, QIcon> &imlIcons() const { return m_icons; }

    // The commands.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExit_Click();
    void mnuFilePrintDetailGrid_Click();
    void mnuFilePrintMasterGrid_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewZoomMasterGrid_Click();
    void mnuViewCalculator_Click();
    void mnuViewMendrel_Click();
    void mnuViewPreferences_Click();
    void mnuViewPrintOptions_Click();
    // View > Forms: the oldest held invoice in the forms preview; every held invoice printed.
    void mnuViewFormsPreview_Click();
    void mnuViewFormsPrintAll_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpSearch_Click();
    void mnuHelpQuickStartTutorial_Click();
    void mnuHelpAbout_Click();
    // The toolbar: runs the command of the button with this key.
    void tbToolBar_ButtonClick(const QString &key);

    // The quote windows arranged: 0 cascade, 1 tiled one above the other, 2 tiled side by side
    // (many windows make a grid either way), 3 the icons of minimised windows lined up.
    void Arrange(int arrangement);

    // The calculator programs looked for on the PATH, best first.
    static QStringList calculatorPrograms();
    // The folder of the program's help topics.
    static QString helpFolder();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    // Cut, Copy or Paste (the grid's action) on the active quote window's selected block.
    void gridClipboard(int action, const QString &word);
    void buildToolBar();
    void buildStatusBar();
    void updateStatusPanels();
    void rebuildWindowList();
    // The distance between two cascaded quote windows.
    int cascadeStep() const;
    // Gives a quote window its opening place and size in the window area (see addQuoteWindow).
    void placeQuoteWindow(QMdiSubWindow *window, const QList<QPoint> &taken);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     void (frmMain::*handler)() = nullptr, const QKeySequence &shortcut = {})
    {
        return m_menus.addItem(menu, name, caption, this, handler, shortcut);
    }
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption)
    {
        return m_menus.addMenu(parent, name, caption);
    }
    // The file dialog of the quote-file commands, opening in "Data".
    ui::FileDialogRequest quoteFileRequest(const QString &title, const QString &filter) const;

    // The closing request: invoices still queued are printed or held. False when some could be
    // neither: the program stays open.
    bool QueryUnload();
    void Form_Unload();

    QMdiArea *m_mdiArea;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_statusDate = nullptr;
    QLabel *m_statusTime = nullptr;
    QTimer *m_clock = nullptr;
    NamedMenus m_menus{this};
    QHash<QString, QIcon> m_icons;
    QList<QAction *> m_windowListActions;
    // The size a quote window lays itself out at, kept until the window area has a size.
    QSize m_quoteWindowSize;
    // Quote windows placed before the window area had its size (quote window 1 at start), with
    // the place they got: they are placed again when the area gets its size, until moved.
    QList<std::pair<QPointer<QMdiSubWindow>, QRect>> m_placedEarly;
    // The file last chosen in the file dialog of the quote-file commands.
    QString m_lastDialogFile;
    bool m_closing = false;
};
