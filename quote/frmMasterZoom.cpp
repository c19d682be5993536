/*
 * Runs the zoomed master grid window. The constructor builds a caption, a read-only source box,
 * the grid and four buttons, connects them, and then loads at once through Form_Load. Form_Load
 * takes the source path from the first quote window that QuoteWindowTable reports as holding one.
 * It shows that path in m_source, and enables Find, Paste Selection and Update only when the list
 * loads. Every handler shares m_source: Find reads its part-number index, Update starts its
 * write-back, and its callback points the grid at each new sheet. Close only hides the window,
 * while the close box unloads it.
 */
#include "quote/frmMasterZoom.h"

#include "components/basic/BasicError.h"
#include "components/basic/Numbers.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "quote/FindPrompts.h"
#include "quote/PasteSelection.h"
#include "quote/PriceListBoxes.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/common/AppContext.h"
#include "shell/common/ProgramPicture.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The ShownPriceList calls this each time its sheet is another one (shown, followed or joined
// after a save), so the grid always displays m_source's current sheet.
frmMasterZoom::frmMasterZoom()
    : m_source([this] { m_ss1->setSheet(m_source.sheet()); }),
      m_label1(new QLabel(u"Database Source File"_s, this)), m_text9(new QLineEdit(this)),
      m_ss1(new vaSpread(this)), m_cmdFind(new QPushButton(u"&Find"_s, this)),
      m_cmdPasteSelection(new QPushButton(u"Paste Selection"_s, this)),
      m_cmdUpdate(new QPushButton(u"Update"_s, this)), m_cmdClose(new QPushButton(u"Close"_s, this))
{
    setObjectName(u"frmMasterZoom"_s);
    setWindowFlag(Qt::Window);
    setWindowTitle(u"Master Grid"_s);
    setWindowIcon(QIcon(programPicture(32, u"M"_s, QColor(0, 110, 60))));

    m_label1->setObjectName(u"Label1"_s);
    QFont caption = m_label1->font();
    caption.setPointSizeF(9.75);
    caption.setBold(true);
    caption.setItalic(true);
    m_label1->setFont(caption);
    m_text9->setObjectName(u"Text9"_s);
    // It names the file the grid was loaded from, which Update writes back: it is not typed in.
    m_text9->setReadOnly(true);
    QPalette p = m_text9->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    m_text9->setPalette(p);
    m_text9->setMinimumWidth(233);
    m_ss1->setObjectName(u"SS1"_s);
    // Until a list is shown the grid is an empty 26 x 500 area.
    m_ss1->setMaxCols(EmptyCols);
    m_ss1->setMaxRows(EmptyRows);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);
    auto *source = new QHBoxLayout;
    source->addWidget(m_label1);
    source->addWidget(m_text9, 1);
    column->addLayout(source);
    column->addWidget(m_ss1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // All four buttons get one width: at least 81, or the widest size hint. For example, a "Paste
    // Selection" hint of 110 makes all four 110 wide.
    int width = 81;
    for (QPushButton *b : {m_cmdFind, m_cmdPasteSelection, m_cmdUpdate, m_cmdClose}) {
        width = qMax(width, b->sizeHint().width());
    }
    for (const auto &[b, name] :
         {std::pair{m_cmdFind, u"cmdFind"_s}, std::pair{m_cmdPasteSelection, u"cmdPasteSelection"_s},
          std::pair{m_cmdUpdate, u"cmdUpdate"_s}, std::pair{m_cmdClose, u"cmdClose"_s}}) {
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFixedWidth(width);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    resize(DesignWidth, DesignHeight);

    // These stay off until Form_Load has shown a source, so none of them acts on an empty grid.
    m_cmdFind->setEnabled(false);
    m_cmdPasteSelection->setEnabled(false);
    m_cmdUpdate->setEnabled(false);
    connect(m_cmdFind, &QPushButton::clicked, this, &frmMasterZoom::cmdFind_Click);
    connect(m_cmdPasteSelection, &QPushButton::clicked, this, &frmMasterZoom::cmdPasteSelection_Click);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &frmMasterZoom::cmdUpdate_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmMasterZoom::cmdClose_Click);
    connect(m_ss1, &vaSpread::CellChanged, this, &frmMasterZoom::SS1_CellChanged);
    connect(m_ss1, &vaSpread::CellDoubleClicked, this, &frmMasterZoom::SS1_CellDoubleClicked);
    // Called last, after every connection, so the sheet that a successful load sets lands in a
    // fully wired grid.
    Form_Load();
}

frmMasterZoom::~frmMasterZoom() = default;

void frmMasterZoom::Form_Load()
{
    // Null when no quote window holds a source: the window then stays empty, with its three
    // commands disabled.
    const frmVDoc *lender = QuoteWindowTable::instance().firstWindowWithSource();
    if (lender == nullptr) {
        return;
    }
    // A source that no longer loads leaves the window empty, with nothing to write back.
    const QString path = lender->sourceFile();
    if (!pricelistboxes::show(m_source, path, u"frmMasterZoom, Form_Load"_s, this)) {
        return;
    }
    // The path is shown only once the list has loaded, so a failed load leaves the box empty.
    m_text9->setText(path);
    m_cmdFind->setEnabled(true);
    m_cmdPasteSelection->setEnabled(true);
    m_cmdUpdate->setEnabled(true);
}

void frmMasterZoom::cmdFind_Click()
{
    // The part-number field comes from the current first window with a source, looked up on each
    // click. With no such window, the error number is shown followed by its description.
    const frmVDoc *lender = QuoteWindowTable::instance().firstWindowWithSource();
    if (lender == nullptr) {
        ui::msgBox(QString::number(basic::ErrObjectVariableNotSet) +
                       basic::errorDescription(basic::ErrObjectVariableNotSet),
                   ui::Buttons::OK, ui::Icon::Critical, u"frmMasterZoom, cmdFind"_s);
        return;
    }
    const QString field = lender->partNumberField();
    // findColumn gives 0 when the field's heading is not found. The column just past the bound is
    // then used: 24 for searching here, and 26 below for the index.
    int c = quotelayout::findColumn(*m_ss1->sheet(), field, 23);
    if (c == 0) {
        c = 24;
    }
    int indexed = quotelayout::findColumn(*m_ss1->sheet(), field, 25);
    if (indexed == 0) {
        indexed = 26;
    }
    // The index of the very cells this grid shows.
    const PartNumberIndex *index = m_source.isShown() ? m_source.index(indexed) : nullptr;
    // The index is null both when no list is shown and when the list has too few records for one.
    if (index == nullptr) {
        findprompts::reportNoIndex();
        return;
    }
    findprompts::find(*index, *m_ss1, c, true);
}

void frmMasterZoom::cmdPasteSelection_Click()
{
    QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
    // Without the quote workspace there is no active quote window to paste into, so nothing
    // happens.
    if (workspace == nullptr) {
        return;
    }
    // The quote of the active quote window; a new one when none is open.
    frmVDoc *window = QuoteWindowTable::instance().ChildForms(workspace->WhatIsActiveFormNum());
    // A number that names no window gives null, and the paste is dropped.
    if (window == nullptr) {
        return;
    }
    vaSpread &quote = *window->vaSpread2();
    // A quote that already has a Qty column refuses the paste, and the master selection is cleared
    // so it does not linger.
    if (pasteselection::hasQtyColumn(quote)) {
        pasteselection::reportQtyRefusal();
        m_ss1->setAction(vaSpread::ActionDeselectBlock);
        return;
    }
    // The quote window's own part-number field and source file are passed, not this window's path.
    if (pasteselection::pasteFirstSelectedRow(*m_ss1, quote, window->partNumberField(),
                                              window->sourceFile()) == pasteselection::Result::NoSelection) {
        pasteselection::reportNoSelection();
    }
    // Whatever the outcome, the quote's active cell returns to row 1, column 1.
    quote.setRow(1);
    quote.setCol(1);
    quote.setAction(vaSpread::ActionActivateCell);
}

void frmMasterZoom::cmdUpdate_Click()
{
    // Only the file this grid was loaded from is written, from a copy on a thread of its own.
    if (!m_source.isShown()) {
        return;
    }
    // Update stays off while the write runs, so a second click cannot start another write. The
    // callback turns it back on only while a list is still shown.
    m_cmdUpdate->setEnabled(false);
    m_ss1->setFocus();
    // If the window is destroyed before the write ends, the QPointer goes null and the callback
    // does nothing.
    QPointer<frmMasterZoom> self(this);
    pricelistboxes::startWriteBack(m_source, u"frmMasterZoom, cmdUpdate"_s, this, [self](const FileResult &) {
        if (self) {
            self->m_cmdUpdate->setEnabled(self->m_source.isShown());
        }
    });
}

void frmMasterZoom::cmdClose_Click()
{
    // Only hidden: the loaded copy, with any edits not written back, is still there at the next
    // showing.
    hide();
}

void frmMasterZoom::SS1_CellChanged(int col, int row)
{
    QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
    // Only changes in the InStock column count.
    if (workspace == nullptr || col != inventory::InStock) {
        return;
    }
    // The test uses the active quote window's source path, not the file this grid was loaded from.
    const QString path = QuoteWindowTable::instance().ChildSourceFile(workspace->WhatIsActiveFormNum());
    if (path.isEmpty() || !quotelayout::isInventoryFile(path)) {
        return;
    }
    m_ss1->setCol(col);
    m_ss1->setRow(row);
    // A leading number of 0 or less picks the zero-stock colour. For example, "0" or "-3" turns
    // the cell to that colour, while "12" keeps the normal one.
    const spread::BgrColor colour =
        basic::leadingNumber(m_ss1->Text()) <= 0 ? inventory::kZeroStockColor : inventory::kNormalColor;
    // A cell already in the right colour is left untouched.
    if (m_ss1->BackColor() != colour) {
        m_ss1->setBackColor(colour);
    }
}

void frmMasterZoom::SS1_CellDoubleClicked(int col, int /*row*/)
{
    // A double-click outside the Cost and Margin columns only shows this notice; the edit itself
    // is not stopped here.
    if (col != inventory::Cost && col != inventory::MarginPercent) {
        ui::msgBox(u"You can only change values in the Cost or Margin columns."_s, ui::Buttons::OK,
                   ui::Icon::Information);
    }
}

void frmMasterZoom::closeEvent(QCloseEvent *event)
{
    // The close box unloads the window: the next showing loads the current source afresh.
    event->accept();
    unload();
}
