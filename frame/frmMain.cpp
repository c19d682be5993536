/*
 * The program's main window, which holds the quote windows (frmVDoc) in an MDI area and runs the
 * menu, toolbar and status-bar commands over them. The constructor builds the menus, toolbar and
 * status bar and registers the window as the QuoteWorkspace port. Form_Load must run next: it
 * makes the program folder current, ensures its Data and Forms folders, sets up the shared
 * QuoteWindowTable, opens quote window 1 and reads the remembered inventory and invoice settings.
 * New quote windows are placed through the arrangement functions, and quote files open through
 * Module2. Closing asks the held invoices, each quote window and the letter window in that order,
 * then writes the inventory settings back and ends the program through Module1::End.
 */
#include "frame/frmMain.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/help/Help.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "frame/QuoteWindows.h"
#include "frame/VarnolStart.h"
#include "frame/WindowArrangement.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "invoice/frmPrintOptions.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmMasterZoom.h"
#include "quote/frmVDoc.h"
#include "shell/api/Correspondence.h"
#include "shell/api/GridPrinting.h"
#include "shell/api/LetterWindow.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/common/LoadedWindow.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/SettingsCommand.h"
#include "shell/common/SharedRegistries.h"
#include "windows/frmAbout.h"
#include "windows/frmPreferences.h"
#include "windows/frmQuickStart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;
using Module2::ChildForm;
using Module2::NewChildForm;

namespace {

// The folder "name" of the program folder in whatever letter case it exists, created when it is
// missing. Throws error 75 (path/file access error) when it cannot be created and is not there.
void ensureFolder(const QString &name)
{
    // findEntryNoCase gives the entry's name as it exists on disk, so a non-empty result means the
    // folder is already there in some letter case and nothing is made.
    const QString folder = AppContext::instance().programFolder();
    if (!AppContext::findEntryNoCase(folder, name).isEmpty()) {
        return;
    }
    // Another program starting at the same moment may have made it first.
    if (!QDir(folder).mkdir(name) && AppContext::findEntryNoCase(folder, name).isEmpty()) {
        // Reached only when mkdir failed and a second look still finds no such folder, so losing a
        // race to another starting program is not an error.
        throw basic::BasicError(basic::ErrPathFileAccess);
    }
}

// The pictures of the clipboard and help buttons, drawn here so that they look the same on every desktop.
QIcon drawnIcon(const QString &key)
{
    // Each picture is painted at 32x32 on a transparent pixmap; the toolbar shows it at 16x16, so
    // it is scaled down.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(60, 60, 60), 2);
    p.setPen(outline);
    if (key == u"Copy"_s) {
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(4, 3, 15, 19);
        p.setBrush(Qt::white);
        p.drawRect(12, 10, 15, 19);
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        for (int y = 16; y <= 24; y += 4) {
            p.drawLine(15, y, 24, y);
        }
    } else if (key == u"Cut"_s) {
        p.setBrush(Qt::NoBrush);
        p.drawLine(9, 3, 21, 21);
        p.drawLine(23, 3, 11, 21);
        p.setPen(QPen(QColor(170, 30, 30), 2.5));
        p.drawEllipse(QPointF(9, 25), 4.5, 4.5);
        p.drawEllipse(QPointF(23, 25), 4.5, 4.5);
    } else if (key == u"Help"_s) {
        p.setBrush(QColor(40, 90, 190));
        p.setPen(QPen(QColor(20, 50, 120), 1.5));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, u"?"_s);
    } else {
        // Any key other than Copy, Cut and Help draws a clipboard, the picture buildToolBar asks
        // for with "Paste".
        p.setBrush(QColor(190, 140, 80));
        p.drawRoundedRect(5, 5, 22, 25, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 10, 14, 16);
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(11, 2, 10, 6, 2, 2);
    }
    // Painting ends before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

} // namespace

// m_mdiArea is parented to this window, so Qt deletes it with the window.
frmMain::frmMain(QWidget *parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(AppContext::instance().programTitle());
    setWindowIcon(QIcon(programPicture(64, u"V"_s, QColor(0, 0, 160))));
    m_mdiArea->setObjectName(u"MDIClient"_s);
    // This filter lets eventFilter see the viewport's resizes, which are needed to re-place quote
    // windows created before the area had a size.
    m_mdiArea->viewport()->installEventFilter(this);
    // Closing the active quote window brings forward the one used before it.
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // Other windows reach this one through this port; the destructor withdraws it again.
    programState().setPort<QuoteWorkspace>(this);
    // The secondary windows belong to this window.
    ownedwindows::setMainWindow(this);
}

frmMain::~frmMain()
{
    programState().withdrawPort<QuoteWorkspace>(this);
}

void frmMain::buildMenus()
{
    QMenu *file = addMenu(nullptr, u"mnuFile"_s, u"&File"_s);
    addItem(file, u"mnuFileNew"_s, u"&New"_s, &frmMain::mnuFileNew_Click, QKeySequence(u"Ctrl+N"_s));
    addItem(file, u"mnuFileOpen"_s, u"&Open"_s, &frmMain::mnuFileOpen_Click, QKeySequence(u"Ctrl+O"_s));
    addItem(file, u"mnuFileClose"_s, u"&Close"_s, &frmMain::mnuFileClose_Click);
    file->addSeparator();
    addItem(file, u"mnuFileSave"_s, u"&Save"_s, &frmMain::mnuFileSave_Click);
    addItem(file, u"mnuFileSaveAs"_s, u"Save &As..."_s, &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    QMenu *print = addMenu(file, u"mnuFilePrint"_s, u"&Print..."_s);
    addItem(print, u"mnuFilePrintDetailGrid"_s, u"Detail Grid"_s, &frmMain::mnuFilePrintDetailGrid_Click);
    addItem(print, u"mnuFilePrintMasterGrid"_s, u"Master Grid"_s, &frmMain::mnuFilePrintMasterGrid_Click);
    file->addSeparator();
    addItem(file, u"mnuFileExit"_s, u"E&xit"_s, &frmMain::mnuFileExit_Click);

    QMenu *edit = addMenu(nullptr, u"mnuEdit"_s, u"&Edit"_s);
    addItem(edit, u"mnuEditCut"_s, u"Cu&t"_s, &frmMain::mnuEditCut_Click, QKeySequence(u"Ctrl+X"_s));
    addItem(edit, u"mnuEditCopy"_s, u"&Copy"_s, &frmMain::mnuEditCopy_Click, QKeySequence(u"Ctrl+C"_s));
    addItem(edit, u"mnuEditPaste"_s, u"&Paste"_s, &frmMain::mnuEditPaste_Click, QKeySequence(u"Ctrl+V"_s));

    QMenu *view = addMenu(nullptr, u"mnuView"_s, u"&View"_s);
    QMenu *zoom = addMenu(view, u"mnuViewZoom"_s, u"Zoom"_s);
    addItem(zoom, u"mnuViewZoomMasterGrid"_s, u"Master Grid"_s, &frmMain::mnuViewZoomMasterGrid_Click);
    addItem(view, u"mnuViewCalculator"_s, u"Windows Calculator"_s, &frmMain::mnuViewCalculator_Click);
    addItem(view, u"mnuViewMendrel"_s, contactsWindowName(), &frmMain::mnuViewMendrel_Click);
    addItem(view, u"mnuViewPreferences"_s, u"Preferences"_s, &frmMain::mnuViewPreferences_Click);
    addItem(view, u"mnuViewPrintOptions"_s, u"Print Options"_s, &frmMain::mnuViewPrintOptions_Click);
    QMenu *forms = addMenu(view, u"mnuViewForms"_s, u"Forms "_s);
    addItem(forms, u"mnuViewFormsPreview"_s, u"Preview"_s, &frmMain::mnuViewFormsPreview_Click);
    addItem(forms, u"mnuViewFormsPrintAll"_s, u"Print All"_s, &frmMain::mnuViewFormsPrintAll_Click);

    QMenu *window = addMenu(nullptr, u"mnuWindow"_s, u"&Window"_s);
    // An entry without a command: kept in the tree, not shown.
    addItem(window, u"mnuWindowNewWindow"_s, u"&New Window"_s)->setVisible(false);
    window->addSeparator();
    addItem(window, u"mnuWindowCascade"_s, u"&Cascade"_s, &frmMain::mnuWindowCascade_Click);
    addItem(window, u"mnuWindowTileHorizontal"_s, u"Tile &Horizontal"_s,
            &frmMain::mnuWindowTileHorizontal_Click);
    addItem(window, u"mnuWindowTileVertical"_s, u"Tile &Vertical"_s, &frmMain::mnuWindowTileVertical_Click);
    addItem(window, u"mnuWindowArrangeIcons"_s, u"&Arrange Icons"_s, &frmMain::mnuWindowArrangeIcons_Click);
    // The list of open quote windows is rebuilt each time the Window menu is about to show, so it
    // matches the windows open at that moment.
    connect(window, &QMenu::aboutToShow, this, &frmMain::rebuildWindowList);

    QMenu *help = addMenu(nullptr, u"mnuHelp"_s, u"&Help"_s);
    addItem(help, u"mnuHelpSearch"_s, u"&Search For Help On..."_s, &frmMain::mnuHelpSearch_Click);
    addItem(help, u"mnuHelpQuickStartTutorial"_s, u"QuickStart Tutorial..."_s,
            &frmMain::mnuHelpQuickStartTutorial_Click);
    help->addSeparator();
    addItem(help, u"mnuHelpAbout"_s, u"&About "_s, &frmMain::mnuHelpAbout_Click);
}

void frmMain::buildToolBar()
{
    m_toolBar = addToolBar(u"tbToolBar"_s);
    m_toolBar->setObjectName(u"tbToolBar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QStyle *s = style();
    m_icons = {
        {u"New"_s, s->standardIcon(QStyle::SP_FileIcon)},
        {u"Open"_s, s->standardIcon(QStyle::SP_DialogOpenButton)},
        {u"Save"_s, s->standardIcon(QStyle::SP_DialogSaveButton)},
        {u"Copy"_s, drawnIcon(u"Copy"_s)},
        {u"Cut"_s, drawnIcon(u"Cut"_s)},
        {u"Paste"_s, drawnIcon(u"Paste"_s)},
        {u"Help"_s, drawnIcon(u"Help"_s)},
    };
    // The buttons whose commands this window already runs; the others wait for theirs.
    const QStringList working{u"New"_s, u"Open"_s, u"Save"_s, u"Copy"_s, u"Cut"_s, u"Paste"_s, u"Help"_s};
    // An empty key stands for a separator, which sets the file buttons apart from the edit and
    // help buttons.
    const QStringList keys{u"New"_s,  u"Open"_s, u"Save"_s,  QString(),
                           u"Copy"_s, u"Cut"_s,  u"Paste"_s, u"Help"_s};
    for (const QString &key : keys) {
        if (key.isEmpty()) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *a = m_toolBar->addAction(m_icons.value(key), key);
        a->setObjectName(key);
        a->setToolTip(key);
        // Every key in keys is also in working, so all buttons start enabled.
        a->setEnabled(working.contains(key));
        // The key is captured by value, so each button sends its own name to
        // tbToolBar_ButtonClick.
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
}

void frmMain::buildStatusBar()
{
    m_statusBar = statusBar();
    m_statusBar->setObjectName(u"sbStatusBar"_s);
    m_statusText = new QLabel(u"Status"_s, m_statusBar);
    m_statusDate = new QLabel(m_statusBar);
    m_statusTime = new QLabel(m_statusBar);
    m_statusDate->setObjectName(u"sbStatusBarDate"_s);
    m_statusTime->setObjectName(u"sbStatusBarTime"_s);
    m_statusBar->addWidget(m_statusText, 1);
    m_statusBar->addPermanentWidget(m_statusDate);
    m_statusBar->addPermanentWidget(m_statusTime);
    // The clock fires once a second, so the time panel changes within a second of the minute
    // turning over.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateStatusPanels);
    m_clock->start();
    // Called once here so both panels have text before the first tick.
    updateStatusPanels();
}

void frmMain::updateStatusPanels()
{
    // The time comes from AppContext::now() rather than straight from the system clock. With "h:mm
    // AP", 14:05 is shown as "2:05 PM".
    const QDateTime now = AppContext::instance().now();
    m_statusDate->setText(u"  "_s + basic::formatMmmDdYyyy(now.date()) + u"  "_s);
    m_statusTime->setText(u"  "_s + now.time().toString(u"h:mm AP"_s) + u"  "_s);
}

// Nine tenths of each screen side, at least 800x600, but never more than the screen. A 1920x1080
// screen gives 1728x972, while a 700x500 screen gives 700x500, because the 800x600 floor is cut
// back to the screen.
QSize frmMain::restoredSize(const QSize &screen)
{
    // Most of the screen, so that a quote window fits inside also where nothing maximises it.
    return {qMin(screen.width(), qMax(800, screen.width() * 9 / 10)),
            qMin(screen.height(), qMax(600, screen.height() * 9 / 10))};
}

// Returns false after a critical message when any step throws a BasicError; the steps after the
// one that threw do not run.
bool frmMain::Form_Load()
{
    try {
        // The restored size, centred; the window itself opens maximised.
        const QRect screen = this->screen()->availableGeometry();
        const QSize restored = restoredSize(screen.size());
        setGeometry(screen.x() + (screen.width() - restored.width()) / 2,
                    screen.y() + (screen.height() - restored.height()) / 2, restored.width(),
                    restored.height());

        const QString folder = AppContext::instance().programFolder();
        // Making the program folder current lets paths relative to it resolve there; a folder that
        // cannot be entered is error ErrPathNotFound.
        if (!QDir::setCurrent(folder)) {
            throw basic::BasicError(basic::ErrPathNotFound);
        }
        // "Forms" is made whenever it is missing, not only with "Data": held invoices are written
        // there at the end of a session.
        ensureFolder(u"Data"_s);
        ensureFolder(u"Forms"_s);

        // frmPrintOptions is given its startup defaults before any quote window exists.
        frmPrintOptions::instance().putStartupDefaults();

        QuoteWindowTable &table = QuoteWindowTable::instance();
        table.setUpTable();
        // The table must be set up first, because the new window takes a free entry from it; this
        // becomes quote window 1.
        NewChildForm();

        Registry &inventory = RegInventoryDB();
        inventory.Appname = AppContext::instance().programTitle();
        // Form_Unload checks this section name: once it is set, the inventory settings are written
        // back at the end.
        inventory.Section = u"InventoryDB"_s;
        QStringList remembered;
        // The three settings are read in the fixed order SourceFile, PartNumber, RetailPrice, so
        // indices 0, 1 and 2 below match that order.
        for (const QString &key : {u"SourceFile"_s, u"PartNumber"_s, u"RetailPrice"_s}) {
            inventory.Key = key;
            inventory.RegGet();
            remembered.append(inventory.Setting);
        }
        table.setCurrentInventory(remembered[0], remembered[1], remembered[2]);

        Registry &invoice = RegInvoiceNumber();
        invoice.Appname = AppContext::instance().programTitle();
        invoice.Section = u"InvoiceNumber"_s;
        invoice.Key = u"InvoiceNumber"_s;
        invoice.RegGet();
        // The last invoice number stored in the settings is handed to the held-invoice queue.
        HeldQueue::instance().setLastInvoiceNumber(invoice.Setting);
        return true;
    } catch (const basic::BasicError &e) {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical, u"frmMain, MDIForm.Load"_s);
        return false;
    }
}

// The first window's own size is remembered as m_quoteWindowSize; placeQuoteWindow gives it to
// windows placed before the area has a size.
void frmMain::addQuoteWindow(frmVDoc *window)
{
    if (m_quoteWindowSize.isEmpty()) {
        m_quoteWindowSize = window->size(); // as the window lays itself out
    }
    // New windows cascade from the top left, each a step below and right of the one before.
    QList<QPoint> taken;
    // The corners are collected before the new window is added, so its own place is not counted as
    // taken. Minimised windows are skipped, because their icons do not hold a cascade place.
    const QList<QMdiSubWindow *> open = m_mdiArea->subWindowList();
    for (const QMdiSubWindow *w : open) {
        if (!w->isMinimized()) {
            taken.append(w->pos());
        }
    }
    m_mdiArea->addSubWindow(window);
    placeQuoteWindow(window, taken);
    window->show();
    // The new window becomes the active one; WhatIsActiveFormNum and the Edit commands work on it
    // from then on.
    m_mdiArea->setActiveSubWindow(window);
}

void frmMain::placeQuoteWindow(QMdiSubWindow *window, const QList<QPoint> &taken)
{
    const QRect area = m_mdiArea->viewport()->rect();
    if (!isVisible() || area.isEmpty()) {
        // Before the frame is first shown its window area has no size yet: the window keeps its
        // own until the area has one.
        window->setGeometry(QRect(QPoint(0, 0), m_quoteWindowSize));
        // The window and the geometry it got now are kept, so that eventFilter can place it
        // properly later and can tell whether the user has moved it in the meantime.
        m_placedEarly.append({window, window->geometry()});
        return;
    }
    // A quote window opens as large as the window area allows, so both its grids show many rows
    // and columns, leaving room to cascade the others: four steps across and three down, so that
    // ten windows each have a place of their own. Where the area cannot hold the window's design
    // size (a small screen), it opens maximised.
    if (area.width() < frmVDoc::DesignWidth || area.height() < frmVDoc::DesignHeight) {
        window->showMaximized();
        return;
    }
    const int step = cascadeStep();
    // For example, a 1600x900 area with a step of 26 gives a preferred size of 1496x822.
    // newWindowPlace leaves 78 pixels of room, so the width is clamped between 800 and 1496 and
    // the height between 450 and 822. Both values stay as they are, and the window opens at
    // 1496x822.
    const QSize preferred = area.size() - QSize(4 * step, 3 * step);
    window->setGeometry(arrangement::newWindowPlace(taken, area, preferred, step));
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The work happens only on a resize of the viewport, while windows placed early remain, the
    // frame is visible and the area has a size, the same conditions placeQuoteWindow checks.
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize && !m_placedEarly.isEmpty() &&
        isVisible() && !m_mdiArea->viewport()->rect().isEmpty()) {
        // Those the user has placed (or closed) meanwhile are left alone from now on.
        m_placedEarly.removeIf([](const auto &placed) {
            const QMdiSubWindow *w = placed.first;
            return w == nullptr || w->geometry() != placed.second || w->isMaximized() || w->isMinimized();
        });
        // The windows are re-placed in creation order, and each new corner is added to taken, so
        // they cascade instead of stacking at one place.
        QList<QPoint> taken;
        for (auto &[window, place] : m_placedEarly) {
            placeQuoteWindow(window, taken);
            taken.append(window->pos());
            // The refreshed geometry is stored, so the window is placed again on later resizes
            // until the user moves, resizes, maximises or minimises it.
            place = window->geometry();
        }
    }
    // The event is always passed on; the filter only reacts to it and never consumes it.
    return QMainWindow::eventFilter(watched, event);
}

// One title-bar height plus 4 pixels; a 22-pixel title bar gives a step of 26.
int frmMain::cascadeStep() const
{
    // One title bar: each window's caption shows below the one before.
    QStyleOptionTitleBar title;
    title.initFrom(m_mdiArea);
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, m_mdiArea) + 4;
}

int frmMain::WhatIsActiveFormNum()
{
    // A quote window that is current in the MDI area wins.
    if (auto *active = qobject_cast<frmVDoc *>(m_mdiArea->currentSubWindow())) {
        return active->number();
    }
    // A window is created only when none is open; otherwise the one used last counts as active.
    const QList<QMdiSubWindow *> used = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // In ActivationHistoryOrder the most recently activated window comes last, so the list is
    // walked from the back to find the one used last.
    for (auto it = used.crbegin(); it != used.crend(); ++it) {
        if (auto *window = qobject_cast<frmVDoc *>(*it)) {
            return window->number();
        }
    }
    // A window is created only when none is open. This gives 0 when the table is full.
    return NewChildForm();
}

bool frmMain::tableFull() const
{
    return QuoteWindowTable::instance().tableFull();
}

// True only while there is exactly one entry and its source file is still empty.
bool frmMain::awaitsFirstSource() const
{
    const QuoteWindowTable &table = QuoteWindowTable::instance();
    return table.entryCount() == 1 && table.ChildSourceFile(1).isEmpty();
}

int frmMain::CurrentFormNum() const
{
    return QuoteWindowTable::instance().CurrentFormNum();
}

void frmMain::setCurrentFormNum(int n)
{
    QuoteWindowTable::instance().setCurrentFormNum(n);
}

ui::FileDialogRequest frmMain::quoteFileRequest(const QString &title, const QString &filter) const
{
    ui::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExtension = u"VTS"_s;
    const QString folder = AppContext::instance().programFolder();
    const QString data = AppContext::findEntryNoCase(folder, u"Data"_s);
    // The Data folder in the letter case it has on disk, or "Data" when it does not exist yet.
    request.folder = folder + u'/' + (data.isEmpty() ? u"Data"_s : data);
    // The quote-file commands share one dialog, which starts at the file chosen last in either.
    request.fileName = m_lastDialogFile;
    return request;
}

int frmMain::OpenQuoteFile(const QString &path)
{
    // Module2::OpenQuoteFile returns 0 when nothing opened, and ChildForm(0) names no entry, so
    // only a quote that did open is brought forward.
    const int n = Module2::OpenQuoteFile(path);
    // Asked for by another window (the contacts window's log): the quote comes to the front with
    // the focus, so the user sees at once that it opened.
    if (frmVDoc *window = Module2::ChildForm(n)) {
        Show();
        m_mdiArea->setActiveSubWindow(window);
        // The focus goes to the window's vaSpread2 grid.
        window->vaSpread2()->setFocus(Qt::OtherFocusReason);
    }
    return n;
}

void frmMain::Show()
{
    // Minimised, it comes back as it was (maximised or not): what another window asks it to show,
    // a quote reopened from the log, must be seen.
    if (isMinimized()) {
        // Only the minimised flag is cleared, so a maximised state set before the minimise comes
        // back with it.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

bool frmMain::Unload()
{
    // The result of close(), which is false when closeEvent ignored the close.
    return close();
}

namespace {

bool contactDatabaseOpen()
{
    // Both the contacts window's port and its open document must exist.
    Correspondence *contacts = programState().port<Correspondence>();
    return contacts != nullptr && contacts->document() != nullptr;
}

// Reports a quote that could not be written; nothing about the window changes.
void reportSaveFailure(const FileResult &result)
{
    const basic::BasicError error(result.number, result.reason, AppContext::instance().programTitle());
    ui::msgBox(basic::errorSourceText(error), ui::Buttons::OK, ui::Icon::Critical);
}

} // namespace

bool frmMain::FileSaveAs()
{
    const int n = WhatIsActiveFormNum();
    frmVDoc *window = ChildForm(n);
    Correspondence *contacts = programState().port<Correspondence>();
    // Without a contacts port the client is an empty ContactShown, and the question then shows an
    // empty name.
    const ContactShown client = contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
    // The message uses "\r" to break its lines.
    const QString question = u"Your Client "_s + client.First + u' ' + client.Last +
                             u" is the currently listed Client in "_s + contactsWindowName() +
                             u". Are you \r"_s
                             u"sure you want to save this document under this Client's name?\r"_s
                             u"Click [Yes] to proceed; [No] if you want to return to "_s +
                             contactsWindowName() +
                             u" \r"_s
                             u"to change the Client name for whom the Quote is intended."_s;
    const ui::Answer answer =
        ui::msgBox(question, ui::Buttons::YesNoCancel, ui::Icon::None, AppContext::instance().programTitle());
    if (answer == ui::Answer::Cancel) {
        return false;
    }
    if (answer == ui::Answer::No) {
        // The user picks the client first; nothing is saved.
        if (contacts != nullptr) {
            contacts->Show();
        }
        return false;
    }
    const ui::FileDialogRequest request = quoteFileRequest(u"SaveFileAs"_s, u"Varnol Files (*.VTS)|*.VTS"_s);
    const std::optional<QString> chosen = ui::dialogs().saveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    // Remembered even when the write below fails, so the next quote-file dialog starts at the name
    // the user typed.
    m_lastDialogFile = *chosen;
    // A quote that could not be written is reported; it keeps its file, its caption and its
    // changed flag, and nothing is logged as saved.
    if (const FileResult saved = window->quote().saveAs(*chosen); !saved.ok()) {
        reportSaveFailure(saved);
        return false;
    }
    if (contacts != nullptr) {
        // Only a quote that was written is recorded in the contacts window's correspondence, as a
        // Quote.
        contacts->AddRecordToCorrespondence(Correspondence::Quote, *chosen);
    }
    return true;
}

void frmMain::mnuFileSave_Click()
{
    // A titled quote is saved over its own file. An untitled one that is unchanged needs nothing.
    // An untitled, changed one goes through Save As, which needs the contact database open.
    QuoteFile &quote = ChildForm(WhatIsActiveFormNum())->quote();
    if (!quote.isUntitled()) {
        if (const FileResult saved = quote.save(); !saved.ok()) {
            reportSaveFailure(saved);
        }
        return;
    }
    if (!quote.isChanged()) {
        return;
    }
    if (contactDatabaseOpen()) {
        FileSaveAs();
    } else {
        ui::msgBox(noContactDatabaseText(false), ui::Buttons::OK, ui::Icon::Information,
                   AppContext::instance().programTitle());
    }
}

void frmMain::mnuFileSaveAs_Click()
{
    if (contactDatabaseOpen()) {
        FileSaveAs();
    } else {
        ui::msgBox(noContactDatabaseText(true), ui::Buttons::OK, ui::Icon::Information,
                   AppContext::instance().programTitle());
    }
}

void frmMain::mnuViewMendrel_Click()
{
    if (Correspondence *contacts = programState().port<Correspondence>()) {
        contacts->Show();
    }
}

void frmMain::mnuFileNew_Click()
{
    // The table's limit of 10 quote windows is checked before a new one is made.
    if (tableFull()) {
        ui::msgBox(u"You can only have a maximum of 10 Childforms."_s);
        return;
    }
    NewChildForm();
}

void frmMain::mnuFileOpen_Click()
{
    // Looking up the active window first may create quote window 1 when none is open.
    const int n = WhatIsActiveFormNum();
    const QuoteWindowTable &table = QuoteWindowTable::instance();
    // The warning shows only while a single, unchanged quote window exists and no inventory has
    // been opened. OK goes on to open a file anyway, and Cancel stops.
    if (table.entryCount() == 1 && !table.Changed(n) && !table.InventoryOpened()) {
        const QString question =
            u"If you wish to create a quote you must first\r"
            "open a database of inventory first. To do this, click on the FileOpen button\r"
            "above the Master Grid.  Click the [Cancel] button if you\r"
            "need to load an inventory database. Click the [OK] button if you\r"
            "are attempting something else."_s;
        if (ui::msgBox(question, ui::Buttons::OKCancel, ui::Icon::Information) == ui::Answer::Cancel) {
            return;
        }
    }
    if (table.tableFull()) {
        ui::msgBox(u"You can only have a maximum of 10 Childforms."_s, ui::Buttons::OK,
                   ui::Icon::Information);
        return;
    }
    const ui::FileDialogRequest request = quoteFileRequest(u"Open"_s, u"Varnol file (*.VTS)|*.VTS"_s);
    const std::optional<QString> chosen = ui::dialogs().openFile(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    m_lastDialogFile = *chosen;
    // Module2::OpenQuoteFile is called directly; the new window is already active through
    // addQuoteWindow, so frmMain::OpenQuoteFile's bringing forward is not needed.
    Module2::OpenQuoteFile(*chosen);
}

void frmMain::mnuFileClose_Click()
{
    if (frmVDoc *window = ChildForm(WhatIsActiveFormNum())) {
        // The close goes through the quote window's own close handling, which may keep it open.
        window->close();
    }
}

void frmMain::mnuFileExit_Click()
{
    // A close that a quote window kept open leaves the normal pointer.
    if (!close()) {
        // A close that was refused would otherwise leave a wait cursor set during the attempt
        // showing.
        QApplication::restoreOverrideCursor();
    }
}

// Tried in this order; the first one found on the search path is the only one started.
QStringList frmMain::calculatorPrograms()
{
    return {u"gnome-calculator"_s, u"kcalc"_s,         u"galculator"_s,
            u"mate-calc"_s,        u"qalculate-gtk"_s, u"xcalc"_s};
}

void frmMain::mnuViewCalculator_Click()
{
    for (const QString &name : calculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            continue;
        }
        // A program that is found but fails to start is reported as ErrFileNotFound, and no other
        // name in the list is tried.
        if (!ui::dialogs().startProgram(path, {})) {
            ui::msgBox(
                basic::errorBoxText(basic::ErrFileNotFound, basic::errorDescription(basic::ErrFileNotFound)),
                ui::Buttons::OK, ui::Icon::Critical, u"frmMain.mnuViewCalculator"_s);
        }
        return;
    }
    ui::msgBox(u"Calculator program [Calc.exe] is listed in the Windows Directory. "_s
               u"Cannot find the Windows directory on the current drive, "_s
               u"therefore, the calculator will not be available."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

void frmMain::gridClipboard(int action, const QString &word)
{
    // The active quote window, or the one used last; with none open there is no grid to work on.
    frmVDoc *window = qobject_cast<frmVDoc *>(m_mdiArea->currentSubWindow());
    const QList<QMdiSubWindow *> used = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Falls back to the most recently used quote window, walking the activation history from the
    // back as WhatIsActiveFormNum does, but it never creates one.
    for (auto it = used.crbegin(); window == nullptr && it != used.crend(); ++it) {
        window = qobject_cast<frmVDoc *>(*it);
    }
    if (window == nullptr || !window->gridClipboard(action)) {
        // Shown both when no quote window is open and when the window's grid reports that nothing
        // is selected; for Cut the text ends "...Attempting to Cut.".
        ui::msgBox(u"Please Select a Row or Block of Cells First Before Attempting to "_s + word + u'.',
                   ui::Buttons::OK, ui::Icon::None, u"Varnol"_s);
    }
}

void frmMain::mnuEditCut_Click()
{
    gridClipboard(vaSpread::ActionCut, u"Cut"_s);
}

void frmMain::mnuEditCopy_Click()
{
    gridClipboard(vaSpread::ActionCopy, u"Copy"_s);
}

void frmMain::mnuEditPaste_Click()
{
    gridClipboard(vaSpread::ActionPaste, u"Paste"_s);
}

void frmMain::mnuViewZoomMasterGrid_Click()
{
    // Ownership is set only on the zoom window's first load; later Show calls reuse the loaded
    // window.
    if (!frmMasterZoom::isLoaded()) {
        // Owned by the main window, so it stays in front of it.
        ownedwindows::belongTo(&frmMasterZoom::instance(), this);
    }
    frmMasterZoom::Show();
}

void frmMain::mnuViewPreferences_Click()
{
    frmPreferences::Show();
}

void frmMain::mnuFilePrintDetailGrid_Click()
{
    // The active window's number is made current first, because the printing code works on the
    // current window. Printing is skipped when no GridPrinting port is offered.
    setCurrentFormNum(WhatIsActiveFormNum());
    if (GridPrinting *printing = programState().port<GridPrinting>()) {
        printing->PrintDG();
    }
}

void frmMain::mnuFilePrintMasterGrid_Click()
{
    setCurrentFormNum(WhatIsActiveFormNum());
    if (GridPrinting *printing = programState().port<GridPrinting>()) {
        printing->PrintMG();
    }
}

void frmMain::mnuViewPrintOptions_Click()
{
    // As with printing, the options window works on the quote window made current here.
    setCurrentFormNum(WhatIsActiveFormNum());
    frmPrintOptions::Show();
}

// Kind 0 cascades, 1 tiles in rows one above the other, 2 tiles in columns side by side, and 3
// lines up the icons of minimised windows. Any other value tiles as columns.
void frmMain::Arrange(int kind)
{
    const QRect area = m_mdiArea->viewport()->rect();
    if (kind == 0) {
        // The window used last ends in front.
        QList<QMdiSubWindow *> cascaded;
        const QList<QMdiSubWindow *> used = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (QMdiSubWindow *w : used) {
            if (!w->isMinimized()) {
                if (w->isMaximized()) {
                    // Maximised windows are shown normal first, so the geometry set below applies
                    // to them.
                    w->showNormal();
                }
                cascaded.append(w);
            }
        }
        const QList<QRect> places =
            arrangement::cascade(static_cast<int>(cascaded.size()), area, area.size(), cascadeStep());
        for (qsizetype i = 0; i < cascaded.size(); ++i) {
            cascaded[i]->setGeometry(places[i]);
            // Windows are raised in activation order, so the one used last ends in front.
            cascaded[i]->raise();
        }
        return;
    }
    const QList<QMdiSubWindow *> all = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (kind == 3) {
        // The icons of minimised windows in a row along the bottom edge.
        int x = 0;
        for (QMdiSubWindow *w : all) {
            if (w->isMinimized()) {
                // Icons start at the left edge and sit on the bottom of the viewport, each next to
                // the one before it; minimised windows only.
                w->move(x, m_mdiArea->viewport()->height() - w->height());
                x += w->width();
            }
        }
        return;
    }
    QList<QMdiSubWindow *> tiled;
    for (QMdiSubWindow *w : all) {
        if (!w->isMinimized()) {
            if (w->isMaximized()) {
                w->showNormal();
            }
            tiled.append(w);
        }
    }
    // Tiling keeps creation order. Five windows in 1200x800 as rows give two rows of 400 pixels:
    // the top row has two windows 600 wide, and the bottom row three windows 400 wide.
    const QList<QRect> places = arrangement::tile(static_cast<int>(tiled.size()), area, kind == 1);
    for (qsizetype i = 0; i < tiled.size(); ++i) {
        tiled[i]->setGeometry(places[i]);
    }
}

void frmMain::mnuWindowCascade_Click()
{
    Arrange(0);
}

void frmMain::mnuWindowTileHorizontal_Click()
{
    Arrange(1);
}

void frmMain::mnuWindowTileVertical_Click()
{
    Arrange(2);
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    Arrange(3);
}

void frmMain::rebuildWindowList()
{
    QMenu *window = m_menus.menu(u"mnuWindow"_s);
    // The separator and window entries added last time are removed; deleteLater frees them once
    // control returns to the event loop.
    for (QAction *a : std::as_const(m_windowListActions)) {
        window->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> all = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (all.isEmpty()) {
        return;
    }
    m_windowListActions.append(window->addSeparator());
    int index = 1;
    for (QMdiSubWindow *w : all) {
        const QString caption = ui::literalCaption(w->windowTitle());
        // Only the first nine windows get the "&1" to "&9" numbers, which serve as mnemonics; a
        // tenth window shows its caption alone.
        QAction *a = window->addAction(index < 10 ? u"&%1 %2"_s.arg(index).arg(caption) : caption);
        a->setCheckable(true);
        a->setChecked(w == m_mdiArea->currentSubWindow());
        // A QPointer is captured, so choosing a window that has closed since the menu was built
        // does nothing.
        connect(a, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(w)] {
            if (target) {
                m_mdiArea->setActiveSubWindow(target);
            }
        });
        m_windowListActions.append(a);
        ++index;
    }
}

QString frmMain::helpFolder()
{
    return AppContext::instance().shippedFile(u"help"_s);
}

void frmMain::mnuHelpSearch_Click()
{
    const QString folder = helpFolder();
    if (!help::hasHelp(folder)) {
        ui::msgBox(u"Unable to display Help Contents. There is no Help associated with this project."_s,
                   ui::Buttons::OK, ui::Icon::Information, windowTitle());
        return;
    }
    // The help closer is registered with the loaded windows only when the search actually showed,
    // so the program's end (loadedwindows::discardAll) closes the help too.
    if (help::showKeywordSearch(folder, QString(), this)) {
        loadedwindows::add(&help::closeHelp);
    }
}

void frmMain::mnuHelpQuickStartTutorial_Click()
{
    frmQuickStart::Show();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout::showModal(this);
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    if (key == u"New"_s) {
        mnuFileNew_Click();
    } else if (key == u"Open"_s) {
        mnuFileOpen_Click();
    } else if (key == u"Save"_s) {
        mnuFileSave_Click();
    } else if (key == u"Copy"_s) {
        mnuEditCopy_Click();
    } else if (key == u"Cut"_s) {
        mnuEditCut_Click();
    } else if (key == u"Paste"_s) {
        mnuEditPaste_Click();
    } else if (key == u"Help"_s) {
        mnuHelpSearch_Click();
    }
}

bool frmMain::QueryUnload()
{
    // The held invoices' closing step decides; a false result keeps the program open.
    return heldforms::closingStep();
}

void frmMain::mnuViewFormsPreview_Click()
{
    const HeldQueue &queue = HeldQueue::instance();
    if (queue.empty()) {
        heldforms::tellNoneQueued(u"There are no forms left to print."_s);
        return;
    }
    // Only an oldest held invoice whose form name starts with "Form" is shown; any other leaves
    // the command without effect.
    if (queue.oldest().invoice.FormName.startsWith(u"Form"_s)) {
        heldforms::showOldest();
    }
}

void frmMain::mnuViewFormsPrintAll_Click()
{
    // When printing all does not succeed, the queue's endPrintLater is called.
    if (!heldforms::printAll(u"frmMain.mnuViewFormsPrintAll"_s)) {
        HeldQueue::instance().endPrintLater();
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Once the close has been decided, any later close event is accepted at once without asking
    // again.
    if (m_closing) {
        event->accept();
        return;
    }
    // Held invoices that could be neither printed nor saved keep the program open.
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    // Every open quote window is asked in turn; a Cancel keeps it, this window and the program.
    const QList<frmVDoc *> windows = QuoteWindowTable::instance().openWindows();
    // The first window whose QueryUnload refuses stops the close; the windows asked before it stay
    // open.
    for (frmVDoc *window : windows) {
        if (!window->QueryUnload()) {
            event->ignore();
            return;
        }
    }
    // An unsaved letter is asked about too: Cancel keeps the program running.
    if (LetterWindow *letter = programState().port<LetterWindow>(); letter != nullptr && !letter->Unload()) {
        event->ignore();
        return;
    }
    // The list is fetched again, and only after every question has been answered yes is each
    // window unloaded.
    for (frmVDoc *window : QuoteWindowTable::instance().openWindows()) {
        window->unloadAsked();
    }
    // Set before Form_Unload, so a close event raised while the program ends is accepted by the
    // check above.
    m_closing = true;
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    const QuoteWindowTable &table = QuoteWindowTable::instance();
    Registry &inventory = RegInventoryDB();
    // A load that stopped before it named the section leaves nothing to write back.
    if (!inventory.Section.isEmpty()) {
        SettingsCommand command;
        inventory.Key = u"SourceFile"_s;
        inventory.Setting = table.InventorySourceFile();
        inventory.RegSave();
        inventory.Key = u"PartNumber"_s;
        inventory.Setting = table.InventoryPartNumberField();
        inventory.RegSave();
        inventory.Key = u"RetailPrice"_s;
        inventory.Setting = table.InventoryRetailPriceField();
        inventory.RegSave();
        // One write for the three; a failure is told, and the program still ends.
        command.commit();
    }
    // The program ends only when no quote window is left open after the unloads in closeEvent.
    if (!table.AnyChildOpen()) {
        Module1::End();
    }
}
