/*
 * Builds the main window: a top row of two record buttons and two read-only yellow boxes, the
 * spreadsheet grid below it, and the menu bar. The grid's behaviour lives in the PelkinController
 * this window owns, made on the grid; grid signals, both buttons and most menu items go straight
 * to it, and it answers through boxesChanged, gridMenusChanged and closeRequested. Sizes and
 * places are given in twips and turned into pixels by twips(this, ...). The grid menu items start
 * disabled, and closing asks the controller before the detail window is unloaded.
 */
#include "inventory/frmPelkin.h"

#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinController.h"
#include "inventory/RecordRules.h"
#include "inventory/Twips.h"
#include "inventory/frmAbout.h"
#include "inventory/frmCatagories.h"
#include "inventory/frmInvDetail.h"
#include "shell/common/ProgramPicture.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

using namespace Qt::StringLiterals;
using pelkin::twips;

namespace {

// Top of the grid, and its height as designed (never shorter).
constexpr int kGridLeft = 120;
// In twips, like every size here; Form_Resize keeps the grid at this top and never shorter than
// this height.
constexpr int kGridTop = 600;
constexpr int kGridDesignHeight = 7155;
// The grid is this much narrower than the window.
constexpr int kGridMargin = 400;

QPushButton *recordButton(const QString &name, const QString &caption, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    QFont font = b->font();
    font.setPointSizeF(13.5);
    font.setBold(true);
    b->setFont(font);
    // Tab focus only: a click on the button does not take the keyboard focus from the grid.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit *lockedBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    QPalette yellow = box->palette();
    // A pale yellow base marks the two boxes as shown values the user cannot type into.
    yellow.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    box->setPalette(yellow);
    return box;
}

} // namespace

frmPelkin::frmPelkin(QWidget *parent)
    : QMainWindow(parent), m_cmdAddRecord(nullptr), m_cmdDeleteRecord(nullptr), m_label1(nullptr),
      m_label2(nullptr), m_text1(nullptr), m_text2(nullptr), m_ss1(nullptr)
{
    setObjectName(u"frmPelkin"_s);
    setWindowTitle(PelkinController::caption());
    setWindowIcon(QIcon(programPicture(64, u"P"_s, QColor(0, 112, 96))));
    auto *body = new QWidget(this);
    body->setObjectName(u"body"_s);
    setCentralWidget(body);

    auto *top = new QWidget(body);
    top->setObjectName(u"topRow"_s);
    m_cmdAddRecord = recordButton(u"cmdAddRecord"_s, u"+"_s, u"Add New Record"_s, top);
    m_cmdDeleteRecord = recordButton(u"cmdDeleteRecord"_s, u"-"_s, u"Delete Record"_s, top);
    m_label2 = new QLabel(u"File Open >>"_s, top);
    m_label2->setObjectName(u"Label2"_s);
    m_text2 = lockedBox(u"Text2"_s, top);
    m_label1 = new QLabel(u"Cell Contents >>"_s, top);
    m_label1->setObjectName(u"Label1"_s);
    m_text1 = lockedBox(u"Text1"_s, top);

    auto *row = new QHBoxLayout(top);
    // Margins and spacing are converted once here, with the window's current screen.
    row->setContentsMargins(twips(this, 600), twips(this, 30), twips(this, 280), 0);
    row->setSpacing(twips(this, 120));
    for (QPushButton *b : {m_cmdAddRecord, m_cmdDeleteRecord}) {
        b->setFixedSize(twips(this, 615), twips(this, 375));
        row->addWidget(b);
    }
    row->addSpacing(twips(this, 800));
    row->addWidget(m_label2);
    row->addWidget(m_text2, 3);
    row->addSpacing(twips(this, 120));
    row->addWidget(m_label1);
    row->addWidget(m_text1, 2);
    // Placed by hand, not by a layout; Form_Resize later stretches it to the window width and
    // keeps its height.
    top->setGeometry(0, 0, twips(this, 11880), twips(this, 480));

    m_ss1 = new vaSpread(body);
    m_ss1->setObjectName(u"SS1"_s);
    m_ss1->setMaxCols(pelkin::kNewGridCols);
    m_ss1->setMaxRows(pelkin::kNewGridRows);
    m_ss1->setGeometry(twips(this, kGridLeft), twips(this, kGridTop), twips(this, 11760),
                       twips(this, kGridDesignHeight));

    // Made after the grid, which it works on, and before the connections and buildMenus, which use
    // its pointer; being owned here, it goes with the window.
    m_controller = std::make_unique<PelkinController>(*m_ss1);
    PelkinController *c = m_controller.get();
    connect(m_ss1, &vaSpread::CellChanged, c, &PelkinController::SS1_CellChanged);
    connect(m_ss1, &vaSpread::CellClicked, c, &PelkinController::SS1_CellClicked);
    connect(m_ss1, &vaSpread::CellDoubleClicked, c, &PelkinController::SS1_CellDoubleClicked);
    connect(m_ss1, &vaSpread::CellLeaving, c, &PelkinController::SS1_CellLeaving);
    connect(m_cmdAddRecord, &QPushButton::clicked, c, &PelkinController::cmdAddRecord_Click);
    connect(m_cmdDeleteRecord, &QPushButton::clicked, c, &PelkinController::cmdDeleteRecord_Click);
    connect(c, &PelkinController::boxesChanged, this, &frmPelkin::showBoxes);
    connect(c, &PelkinController::gridMenusChanged, this, &frmPelkin::enableGridMenus);
    connect(c, &PelkinController::closeRequested, this, &QWidget::close);

    buildMenus();
    // Save, Print, Select, the column and row commands and the others in m_gridMenuItems stay
    // disabled until the controller sends gridMenusChanged(true).
    enableGridMenus(false);
    resize(twips(this, 11880), twips(this, 7920));
}

frmPelkin::~frmPelkin() = default;

void frmPelkin::buildMenus()
{
    PelkinController *c = m_controller.get();
    // Each action is connected with this window as context, so the handler lambdas, which hold the
    // controller's pointer, are dropped with the window.
    auto item = [this](QMenu *menu, const QString &name, const QString &caption, auto handler) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto separator = [](QMenu *menu, const QString &name) { menu->addSeparator()->setObjectName(name); };

    QMenu *file = menuBar()->addMenu(u"&File"_s);
    file->setObjectName(u"mnuFile"_s);
    item(file, u"mnuFileNew"_s, u"&New"_s, [c] {
        c->mnuFileNew_Click();
    })->setShortcut(QKeySequence(u"Ctrl+N"_s));
    item(file, u"mnuFileOpen"_s, u"&Open"_s, [c] {
        c->mnuFileOpen_Click();
    })->setShortcut(QKeySequence(u"Ctrl+O"_s));
    QAction *close = item(file, u"mnuFileClose"_s, u"&Close"_s, [c] { c->mnuFileClose_Click(); });
    separator(file, u"mnuFileSeparator1"_s);
    // menuItem() lookups must use this object name exactly as written.
    QAction *save = item(file, u"mnufileSave"_s, u"&Save"_s, [c] { c->saveInBackground(); });
    QAction *saveAs = item(file, u"mnuFileSaveAs"_s, u"&Save As..."_s, [c] { c->mnuFileSaveAs_Click(); });
    separator(file, u"mnuFileSeparator2"_s);
    QAction *print = item(file, u"mnuFilePrint"_s, u"Print"_s, [c] { c->mnuFilePrint_Click(); });
    separator(file, u"mnuFileSeperator3"_s);
    item(file, u"mnuFileExit"_s, u"&Exit"_s, [c] { c->mnuFileExit_Click(); });

    QMenu *select = menuBar()->addMenu(u"Select"_s);
    select->setObjectName(u"mnuSelect"_s);
    QAction *none = item(select, u"mnuSelectNone"_s, u"None"_s, [c] { c->mnuSelectNone_Click(); });
    QMenu *toOrder = select->addMenu(u"Items to Order"_s);
    toOrder->setObjectName(u"mnuSelectItemsToOrderMenu"_s);
    toOrder->menuAction()->setObjectName(u"mnuSelectItemsToOrder"_s);
    item(toOrder, u"mnuSelectItemsToOrderAllProductLines"_s, u"All ProductLines"_s,
         [c] { c->mnuSelectItemsToOrderAllProductLines_Click(); });
    item(toOrder, u"mnuSelectItemsToOrderBySpecificProductLine"_s, u"By Specific ProductLine"_s,
         [c] { c->mnuSelectItemsToOrderBySpecificProductLine_Click(); });
    item(toOrder, u"mnuSelectItemsToOrderDHI"_s, u"Display HighLighted Items For ReOrder"_s,
         [c] { c->mnuSelectItemsToOrderDHI_Click(); });
    QAction *lines = item(select, u"mnuSelectProductLines"_s, u"Product Lines"_s,
                          [c] { c->mnuSelectProductLines_Click(); });

    QMenu *setup = menuBar()->addMenu(u"Setup"_s);
    setup->setObjectName(u"mnuSetup"_s);
    item(setup, u"mnuSetupCatagories"_s, u"Catagories"_s, [this] { mnuSetupCatagories_Click(); });

    QMenu *columns = menuBar()->addMenu(u"Column Commands"_s);
    columns->setObjectName(u"mnuColumnCommands"_s);
    QAction *hide = item(columns, u"mnuColumnCommandsHideColumn"_s, u"Hide Column"_s,
                         [c] { c->mnuColumnCommandsHideColumn_Click(); });
    QAction *unhide = item(columns, u"mnuColumnCommandsUnhideColumns"_s, u"Unhide Columns"_s,
                           [c] { c->mnuColumnCommandsUnhideColumns_Click(); });

    QMenu *rows = menuBar()->addMenu(u"Row Commands"_s);
    rows->setObjectName(u"mnuRowCommands"_s);
    QMenu *increase = rows->addMenu(u"Increase MaxRows"_s);
    increase->setObjectName(u"mnuRowCommandsIncreaseMaxRowsMenu"_s);
    increase->menuAction()->setObjectName(u"mnuRowCommandsIncreaseMaxRows"_s);
    // One action per count, named by its number, such as mnuRowCommandsIncreaseMaxRows100; n is
    // captured by value for each.
    for (int n : {20, 50, 100, 300, 500, 1000}) {
        item(increase, u"mnuRowCommandsIncreaseMaxRows"_s + QString::number(n), QString::number(n),
             [c, n] { c->IncreaseMaxRows(n); });
    }

    QMenu *help = menuBar()->addMenu(u"Help"_s);
    help->setObjectName(u"mnuHelp"_s);
    item(help, u"mnuHelpSearch"_s, u"Search For Help On..."_s, [c] { c->mnuHelpSearch_Click(); });
    item(help, u"mnuAbout"_s, u"About Varnol INVENTORY..."_s, [this] { mnuAbout_Click(); });

    // The items gridMenusChanged switches; submenus are switched through their menu actions. New,
    // Open, Exit, Setup and Help are not in it and stay enabled.
    m_gridMenuItems = {
        save, saveAs, print, close, none, toOrder->menuAction(), lines, hide, unhide, increase->menuAction()};
}

QAction *frmPelkin::menuItem(const QString &name) const
{
    // Searches all descendants by object name; nullptr when no action has that name.
    return findChild<QAction *>(name);
}

void frmPelkin::enableGridMenus(bool enabled)
{
    for (QAction *a : std::as_const(m_gridMenuItems)) {
        a->setEnabled(enabled);
    }
}

void frmPelkin::showBoxes()
{
    m_text1->setText(m_controller->Text1());
    m_text2->setText(m_controller->Text2());
    // The start of a long file name is kept in view.
    m_text2->setCursorPosition(0);
}

void frmPelkin::Form_Load()
{
    // Column 0 is widened or narrowed to the width its texts need.
    m_ss1->setColumnWidth(0, m_ss1->ColumnTextWidth(0));
}

void frmPelkin::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmPelkin::Form_Resize()
{
    // The grid keeps its place, is 400 twips narrower than the window, and reaches down to the
    // window's bottom edge without becoming shorter than it was designed.
    QWidget *body = centralWidget();
    const int top = twips(this, kGridTop);
    // Example: when the body is shorter than the top plus the design height plus the 120-twip
    // margin, the design height is kept and the grid runs past the bottom edge.
    const int height =
        std::max(twips(this, kGridDesignHeight), body->height() - top - twips(this, kGridLeft));
    m_ss1->setGeometry(twips(this, kGridLeft), top, std::max(0, width() - twips(this, kGridMargin)), height);
    // The top row is found by its object name; it takes the window width and keeps its height.
    if (QWidget *row = body->findChild<QWidget *>(u"topRow"_s)) {
        row->setGeometry(0, 0, width(), row->height());
    }
}

void frmPelkin::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A price list changed on disk is offered when the user turns to the window again, never by
    // watching the disk meanwhile. The question waits until the activation is done.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Queued, so the question is asked after the activation event has finished.
        QMetaObject::invokeMethod(m_controller.get(), &PelkinController::offerChangedFile,
                                  Qt::QueuedConnection);
    }
}

void frmPelkin::closeEvent(QCloseEvent *event)
{
    // A refused unload keeps the main window open, and the detail window with it.
    if (!m_controller->QueryUnload()) {
        event->ignore();
        return;
    }
    // The detail window writes into this window's grid: it goes with it.
    frmInvDetail::closeWithMainWindow();
    event->accept();
}

void frmPelkin::mnuAbout_Click()
{
    pelkin::frmAbout::Show();
}

void frmPelkin::mnuSetupCatagories_Click()
{
    frmCatagories::Show();
}
