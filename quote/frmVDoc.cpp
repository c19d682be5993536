/*
 * Runs one quote window, an MDI subwindow with two halves. The upper master grid shows an
 * inventory price list through m_source, and the lower detail grid holds the quote, which m_quote
 * saves. Form_Load borrows the source of the first window that holds one; otherwise File Open
 * loads a list and records it in the table and the settings. Find, Paste Selection and Update act
 * on the master grid, while the detail buttons edit the quote through quoterows and mark m_quote
 * changed. Closing runs QueryUnload and then Form_Unload, which withdraws the window's figures and
 * frees its numbered slot; m_asked and m_unloaded keep the questions from being asked twice.
 */
#include "quote/frmVDoc.h"

#include "components/basic/BasicError.h"
#include "components/basic/Numbers.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "quote/FindPrompts.h"
#include "quote/FlowLayout.h"
#include "quote/PasteSelection.h"
#include "quote/PriceListBoxes.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteRows.h"
#include "quote/QuoteWindowTable.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/api/TaxesAndLabour.h"
#include "shell/common/AppContext.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/SettingsCommand.h"
#include "shell/common/SharedRegistries.h"
#include "shell/rules/QuoteLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Light yellow (&H00C0FFFF&) of the display boxes.
const QColor kDisplayYellow(0xFF, 0xFF, 0xC0);

// Times New Roman 12 bold, with a serif style hint so that a system without that face falls back
// to a serif one.
QLabel *heading(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    QFont font(u"Times New Roman"_s, 12, QFont::Bold);
    font.setStyleHint(QFont::Serif);
    label->setFont(font);
    return label;
}

// Display boxes are only coloured and sized here; each caller decides whether its box is
// read-only.
QLineEdit *displayBox(const QString &name, int width, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, kDisplayYellow);
    box->setPalette(p);
    box->setMinimumWidth(width);
    return box;
}

// A caption and its display box, kept together on one line.
QWidget *captioned(QLabel *caption, QLineEdit *box, QWidget *parent)
{
    auto *pair = new QWidget(parent);
    // The pair grows across its flow row, but its height stays fixed.
    pair->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(caption);
    row->addWidget(box, 1);
    return pair;
}

bool validNumber(int n)
{
    // For example, 0 (the number of a window whose tag is not a number) fails, and so does
    // anything above MaxChildForms.
    return n >= 1 && n <= QuoteWindowTable::MaxChildForms;
}

QuoteWindowTable &table()
{
    return QuoteWindowTable::instance();
}

} // namespace

frmVDoc::frmVDoc() : m_source([this] { m_vaSpread1->setSheet(m_source.sheet()); })
{
    // WA_DeleteOnClose: once a close is accepted, the window is destroyed and its destructor runs.
    setObjectName(u"frmVDoc"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"VDoc"_s);
    setWindowIcon(QIcon(programPicture(32, u"Q"_s, QColor(0, 110, 60))));
    buildControls();
    Form_Load();
}

frmVDoc::~frmVDoc()
{
    programState().withdrawFigures(number(), this);
}

int frmVDoc::number() const
{
    // QString::toInt gives 0 for a tag that is not a number, and validNumber rejects that.
    return m_tag.toInt();
}

void frmVDoc::setTag(const QString &tag)
{
    // The figures are withdrawn under the old number before the tag changes, then offered under
    // the new one. In the other order they would stay listed under the old number.
    programState().withdrawFigures(number(), this);
    m_tag = tag;
    programState().offerFigures(number(), this);
}

void frmVDoc::buildControls()
{
    auto *body = new QWidget(this);
    body->setObjectName(u"frmVDocBody"_s);
    m_body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);

    // Every button is made with autoDefault off, and enabled or not as given.
    auto button = [body](const QString &name, const QString &caption, bool enabled) {
        auto *b = new QPushButton(caption, body);
        b->setObjectName(name);
        b->setEnabled(enabled);
        b->setAutoDefault(false);
        return b;
    };

    // The upper half: the inventory source.
    m_label1 = heading(u"Label1"_s, u"Master Grid"_s, body);
    // File Open starts off; Form_Load turns it on only when the window gets no source of its own.
    m_cmdFileOpen = button(u"cmdFileOpen"_s, u"File Open >>"_s, false);
    m_label28 = new QLabel(u"Database Source File"_s, body);
    m_label28->setObjectName(u"Label28"_s);
    QFont small = m_label28->font();
    small.setBold(true);
    small.setItalic(true);
    m_label28->setFont(small);
    m_text9 = displayBox(u"Text9"_s, 193, body);
    m_text9->setReadOnly(true);
    auto *top = new FlowLayout(nullptr, 10);
    top->addWidget(m_label1);
    top->addWidget(m_cmdFileOpen);
    QWidget *source = captioned(m_label28, m_text9, body);
    // The pair's least width is its caption plus 4 px of spacing plus the 193 px box. For example,
    // a 150 px caption gives 347, so the box is never squeezed below its design width.
    source->setMinimumWidth(m_label28->sizeHint().width() + 4 + 193);
    top->addWidget(source);
    column->addLayout(top);

    m_masterFrame = new QFrame(body);
    m_masterFrame->setObjectName(u"Frame1"_s);
    m_masterFrame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(m_masterFrame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    m_vaSpread1 = new vaSpread(m_masterFrame);
    m_vaSpread1->setObjectName(u"vaSpread1"_s);
    m_vaSpread1->setMaxCols(MasterCols);
    m_vaSpread1->setMaxRows(MasterRows);
    m_vaSpread1->setMinimumHeight(60);
    frameLayout->addWidget(m_vaSpread1);
    column->addWidget(m_masterFrame, 2);

    m_cmdFind = button(u"cmdFind"_s, u"&Find"_s, false);
    m_cmdPasteSelection = button(u"cmdPasteSelection"_s, u"Paste Selection"_s, false);
    m_cmdUpdate = button(u"cmdUpdate"_s, u"Update"_s, false);
    m_label2 = new QLabel(u"Cell Contents Display>>"_s, body);
    m_label2->setObjectName(u"Label2"_s);
    m_text1 = displayBox(u"Text1"_s, 161, body);
    auto *masterButtons = new FlowLayout(nullptr, 6);
    masterButtons->addWidget(m_cmdFind);
    masterButtons->addWidget(m_cmdPasteSelection);
    masterButtons->addWidget(m_cmdUpdate);
    QWidget *masterCell = captioned(m_label2, m_text1, body);
    masterCell->setMinimumWidth(m_label2->sizeHint().width() + 4 + 161);
    // The cell display may grow up to a 360 px box and no wider.
    masterCell->setMaximumWidth(m_label2->sizeHint().width() + 4 + 360);
    masterButtons->addWidget(masterCell);
    column->addLayout(masterButtons);

    m_line1 = new QFrame(body);
    m_line1->setObjectName(u"Line1"_s);
    m_line1->setFrameShape(QFrame::HLine);
    m_line1->setFrameShadow(QFrame::Sunken);
    column->addWidget(m_line1);

    // The lower half: the quote.
    m_label3 = heading(u"Label3"_s, u"Detail Grid"_s, body);
    column->addWidget(m_label3);
    m_vaSpread2 = new vaSpread(body);
    m_vaSpread2->setObjectName(u"vaSpread2"_s);
    m_vaSpread2->setMaxCols(DetailCols);
    m_vaSpread2->setMaxRows(DetailRows);
    // The quote is built on the detail grid's shared sheet, so saving it writes exactly what the
    // grid shows.
    m_quote = new QuoteFile(m_vaSpread2->sharedSheet(), this);
    // A quote saved under a file is captioned with it, in capitals.
    connect(m_quote, &QuoteFile::saved, this,
            [this](const QString &path) { setWindowTitle(path.toUpper()); });
    m_vaSpread2->setMinimumHeight(60);
    column->addWidget(m_vaSpread2, 3);

    m_cmdClearGrid = button(u"cmdClearGrid"_s, u"Clear Grid"_s, true);
    m_cmdClearCell = button(u"cmdClearCell"_s, u"Clear Cell"_s, true);
    m_cmdClearBlock = button(u"cmdClearBlock"_s, u"Clear Block"_s, true);
    m_cmdHideColumn = button(u"cmdHideColumn"_s, u"Hide Column"_s, true);
    m_cmdUnhideColumns = button(u"cmdUnhideColumns"_s, u"Unhide Columns"_s, true);
    m_cmdAddQtyColumn = button(u"cmdAddQtyColumn"_s, u"+ Qty Column"_s, true);
    m_cmdAddSubTC = button(u"cmdAddSubTC"_s, u"+ SubT Column"_s, true);
    m_cmdAddTR = button(u"cmdAddTR"_s, u"+ Totals Row"_s, true);
    m_cmdAddTandT = button(u"cmdAddTandT"_s, u"+ T && T"_s, true);
    m_cmdAddLAndTAndT = button(u"cmdAddLAndTAndT"_s, u"+ L && T && T"_s, true);
    m_check1 = new QCheckBox(u"Record Sale >>"_s, body);
    m_check1->setObjectName(u"Check1"_s);
    m_cmdSale = button(u"cmdSale"_s, u"Sale"_s, false);
    m_label4 = new QLabel(u"Cell Contents Display >>"_s, body);
    m_label4->setObjectName(u"Label4"_s);
    m_text2 = displayBox(u"Text2"_s, 161, body);

    // Every button of the window has one width: the design's, or the widest caption's.
    const QList<QPushButton *> buttons{
        m_cmdFileOpen,  m_cmdFind,       m_cmdPasteSelection, m_cmdUpdate,        m_cmdClearGrid,
        m_cmdClearCell, m_cmdClearBlock, m_cmdHideColumn,     m_cmdUnhideColumns, m_cmdAddQtyColumn,
        m_cmdAddSubTC,  m_cmdAddTR,      m_cmdAddTandT,       m_cmdAddLAndTAndT,  m_cmdSale};
    int width = 81;
    for (const QPushButton *b : buttons) {
        width = qMax(width, b->sizeHint().width());
    }
    for (QPushButton *b : buttons) {
        b->setFixedWidth(width);
    }
    // The check box takes the buttons' width, so it lines up with them in its flow row.
    m_check1->setMinimumWidth(width);

    auto *detailButtons = new FlowLayout(nullptr, 6);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_cmdClearGrid, m_cmdClearCell, m_cmdClearBlock, m_cmdHideColumn,
                                          m_cmdUnhideColumns, m_cmdAddQtyColumn, m_cmdAddSubTC, m_cmdAddTR,
                                          m_cmdAddTandT, m_cmdAddLAndTAndT, m_check1, m_cmdSale}) {
        detailButtons->addWidget(w);
    }
    QWidget *detailCell = captioned(m_label4, m_text2, body);
    detailCell->setMinimumWidth(m_label4->sizeHint().width() + 4 + 161);
    detailCell->setMaximumWidth(m_label4->sizeHint().width() + 4 + 360);
    detailButtons->addWidget(detailCell);
    column->addLayout(detailButtons);

    // A window made smaller than its controls need (tiled with others) scrolls them, rather than
    // laying them over one another or cutting them off out of reach.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"frmVDocScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control, never to the scroller
    scroll->setWidget(body);
    setWidget(scroll);
    // The body never becomes narrower than the column needs; below that width the scroll area
    // scrolls sideways.
    body->setMinimumWidth(column->minimumSize().width());
    // Both filters feed eventFilter: the viewport's resizes size the body, and the body's resizes
    // update its least height.
    body->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    // The design size, widened where the captions of this system's fonts need it.
    const int designWidth = qMax(DesignWidth, 8 * width + 7 * 6 + 16 + 12);
    resize(designWidth + 10, DesignHeight + 60);

    const QList<QPair<QPushButton *, void (frmVDoc::*)()>> commands{
        {m_cmdFileOpen, &frmVDoc::cmdFileOpen_Click},
        {m_cmdFind, &frmVDoc::cmdFind_Click},
        {m_cmdPasteSelection, &frmVDoc::cmdPasteSelection_Click},
        {m_cmdUpdate, &frmVDoc::cmdUpdate_Click},
        {m_cmdClearGrid, &frmVDoc::cmdClearGrid_Click},
        {m_cmdClearCell, &frmVDoc::cmdClearCell_Click},
        {m_cmdClearBlock, &frmVDoc::cmdClearBlock_Click},
        {m_cmdHideColumn, &frmVDoc::cmdHideColumn_Click},
        {m_cmdUnhideColumns, &frmVDoc::cmdUnhideColumns_Click},
        {m_cmdAddQtyColumn, &frmVDoc::cmdAddQtyColumn_Click},
        {m_cmdAddSubTC, &frmVDoc::cmdAddSubTC_Click},
        {m_cmdAddTR, &frmVDoc::cmdAddTR_Click},
        {m_cmdAddTandT, &frmVDoc::cmdAddTandT_Click},
        {m_cmdAddLAndTAndT, &frmVDoc::cmdAddLAndTAndT_Click},
        {m_cmdSale, &frmVDoc::cmdSale_Click},
    };
    for (const auto &[b, handler] : commands) {
        connect(b, &QPushButton::clicked, this, handler);
    }
    // A price list changed on disk is offered when the user turns to the window again, never by
    // watching the disk meanwhile. The question waits until the activation is done.
    const auto offerLater = [this] {
        QMetaObject::invokeMethod(this, &frmVDoc::offerChangedSource, Qt::QueuedConnection);
    };
    // The question is offered each time this subwindow is about to become active.
    connect(this, &QMdiSubWindow::aboutToActivate, this, offerLater);
    connect(
        qApp, &QGuiApplication::applicationStateChanged, this, [this, offerLater](Qt::ApplicationState s) {
            // When the application regains focus, only the active subwindow asks; the others wait
            // until they are activated.
            if (s == Qt::ApplicationActive && mdiArea() != nullptr && mdiArea()->activeSubWindow() == this) {
                offerLater();
            }
        });
    connect(m_check1, &QCheckBox::toggled, this, &frmVDoc::Check1_Click);
    connect(m_vaSpread1, &vaSpread::CellChanged, this, &frmVDoc::vaSpread1_CellChanged);
    connect(m_vaSpread1, &vaSpread::CellClicked, this, &frmVDoc::vaSpread1_CellClicked);
    connect(m_vaSpread1, &vaSpread::CellDoubleClicked, this, &frmVDoc::vaSpread1_CellDoubleClicked);
    connect(m_vaSpread2, &vaSpread::CellChanged, this, &frmVDoc::vaSpread2_CellChanged);
    connect(m_vaSpread2, &vaSpread::CellClicked, this, &frmVDoc::vaSpread2_CellClicked);
}

// Filters the body's and the viewport's resize events to keep the body filling the window and its
// least height correct for its width, then passes every event on to QMdiSubWindow.
bool frmVDoc::eventFilter(QObject *watched, QEvent *event)
{
    const auto *scroll = qobject_cast<QScrollArea *>(widget());
    if (scroll != nullptr && watched == scroll->viewport() && event->type() == QEvent::Resize) {
        // The controls fill the window, and scroll only where the window is smaller than they need.
        const int width = qMax(scroll->viewport()->width(), m_body->minimumWidth());
        m_body->resize(width,
                       qMax(scroll->viewport()->height(), m_body->layout()->minimumHeightForWidth(width)));
    }
    if (watched == m_body && event->type() == QEvent::Resize) {
        // The rows of buttons wrap, so the least height depends on the width.
        const int least = m_body->layout()->minimumHeightForWidth(m_body->width());
        // A result of 0 or less (no height-for-width answer) leaves the minimum as it is, and the
        // same value is not set again.
        if (least > 0 && least != m_body->minimumHeight()) {
            m_body->setMinimumHeight(least);
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmVDoc::Form_Load()
{
    // The lowest-numbered window that holds an inventory source lends it to the new window.
    const frmVDoc *lender = table().firstWindowWithSource();
    // With no lender, or with no free window number, the window starts without a source and only
    // File Open is enabled.
    if (lender == nullptr || !validNumber(table().NewFormNum())) {
        m_cmdFileOpen->setEnabled(true);
        return;
    }
    // A source that no longer loads is not taken: the window starts as one without a source.
    if (!showPriceList(lender->sourceFile(), u"frmVDoc, Form_Load"_s)) {
        m_cmdFileOpen->setEnabled(true);
        return;
    }
    // The master grid's headings are copied into the quote.
    copyHeaders();
    // These overwrite the inventory defaults that showPriceList just set, so the new window uses
    // the lender's field names.
    m_partNumberField = lender->partNumberField();
    m_retailPriceField = lender->retailPriceField();
    m_cmdFind->setEnabled(true);
    m_cmdPasteSelection->setEnabled(true);
    // The window's master grid is its own to edit and to write back, as in the window that opened
    // the list.
    m_cmdUpdate->setEnabled(true);
    m_cmdFileOpen->setEnabled(false);
}

bool frmVDoc::showPriceList(const QString &path, const QString &errorTitle)
{
    // A failed show changes nothing: the path box and the two field names keep their values.
    if (!pricelistboxes::show(m_source, path, errorTitle, this)) {
        return false;
    }
    m_text9->setText(path);
    // Every source is read with the inventory column layout.
    m_partNumberField = quotelayout::kPartNumber;
    m_retailPriceField = quotelayout::kRetailPrice;
    return true;
}

int frmVDoc::partColumn(int last) const
{
    // For example, with no matching heading, partColumn(25) gives 26 and partColumn(23) gives 24.
    const int c = quotelayout::findColumn(*m_vaSpread1->sheet(), m_partNumberField, last);
    return c != 0 ? c : last + 1;
}

const PartNumberIndex *frmVDoc::partNumberIndex()
{
    // Null while no list is shown, or when the list has too few records for an index.
    return m_source.isShown() ? m_source.index(partColumn(25)) : nullptr;
}

void frmVDoc::offerChangedSource()
{
    // Offers to reload the price list when it changed on disk since this window's reading. The
    // offer is made only when no write of this window or of the document is running and offerOnce
    // agrees.
    PriceList *list = m_source.document();
    // A write-back in progress joins what another program saved: its end shows the list.
    if (list == nullptr || m_source.saving() || list->saving() || !list->changedOnDisk(m_source.base()) ||
        !list->offerOnce()) {
        return;
    }
    QString question = u"The price list\r\n"_s + QDir::toNativeSeparators(list->path()) +
                       u"\r\nwas changed by another program after it was shown here. Do you want to see the "
                       u"changed list?"_s;
    // The warning about losing edits is added only while the master grid holds changes not written
    // back.
    if (masterChanged()) {
        question += u"\r\nThe changes in the Master Grid that were not written back are then lost."_s;
    }
    if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) {
        return;
    }
    QString error;
    std::optional<ui::WaitCursor> wait(std::in_place);
    if (!list->reload(&error)) {
        // The wait cursor is removed before the error box, so the box is not shown under it.
        wait.reset();
        pricelistboxes::reportLoadFailure(list->path(), error, u"frmVDoc, Reload"_s);
        return;
    }
    // The other windows on the list keep their own changes, joined to it; this one shows the list
    // as it is, as the user chose.
    m_source.showLatest();
}

void frmVDoc::copyHeaders()
{
    pasteselection::copyHeaders(*m_vaSpread1, *m_vaSpread2);
}

void frmVDoc::widenLabelColumns()
{
    // The summary labels and the labour text are read whole.
    vaSpread *g = m_vaSpread2;
    // findColumn gives 0 when the quote has no Description heading, and column 0 is then skipped.
    const int description = quotelayout::findColumn(*g->sheet(), quotelayout::kDescription, 25);
    for (int c : {1, description}) {
        // Columns are only ever widened. For example, text 140 wide in a column of 90 widens the
        // column to 140, while a wider column is left as is.
        if (c != 0 && g->ColumnTextWidth(c) > g->ColumnWidth(c)) {
            g->setColumnWidth(c, g->ColumnTextWidth(c));
        }
    }
}

// On failure this shows an error box built from the save's number, its reason and the program
// title, and returns false so the caller can keep the window open.
bool frmVDoc::saveQuoteToOwnFile()
{
    const FileResult saved = m_quote->save();
    if (saved.ok()) {
        return true;
    }
    const basic::BasicError error(saved.number, saved.reason, AppContext::instance().programTitle());
    ui::msgBox(basic::errorSourceText(error), ui::Buttons::OK, ui::Icon::Critical);
    return false;
}

// Returns true when the window may close. The answer is false only when the user cancels the quote
// question, or when the chosen save of the quote does not happen.
bool frmVDoc::QueryUnload()
{
    // An Update still being written ends first: the question below knows what it came to.
    if (m_source.saving()) {
        // finishSave waits for the running write, so the master question below sees only the
        // changes that write did not cover.
        m_source.document()->finishSave();
    }
    bool keep = false;
    if (m_quote->isChanged()) {
        if (QMdiArea *area = mdiArea()) {
            // The window is brought to the front so the user can see which quote is being asked
            // about.
            area->setActiveSubWindow(this);
        }
        QString question;
        if (!m_quote->isUntitled()) {
            question = u"The text in the Detail Grid containing["_s + m_quote->path() +
                       u"] has changed.\r\n"_s + u"Do you want to save the changes?"_s;
        } else {
            question = u"The text in the Detail Grid named "_s + windowTitle() + u" has changed.\r"_s +
                       u"Do you want to save the changes?"_s;
        }
        switch (ui::msgBox(question, ui::Buttons::YesNoCancel)) {
        case ui::Answer::Cancel: keep = true; break;
        case ui::Answer::Yes:
            // A Save As that was cancelled or failed keeps the window, so the quote is not lost.
            if (windowTitle().startsWith(u"VD"_s)) {
                QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
                keep = workspace == nullptr || !workspace->FileSaveAs();
            } else {
                keep = !saveQuoteToOwnFile();
            }
            break;
        default: break;
        }
    }
    // The master question is asked whatever the answer to the quote question was, including
    // Cancel.
    if (masterChanged() && ui::msgBox(u"The data has changed in the Master Grid. Do you wish to save it?"_s,
                                      ui::Buttons::YesNo, ui::Icon::Exclamation) == ui::Answer::Yes) {
        SaveChangesToFile();
    }
    return !keep;
}

void frmVDoc::SaveChangesToFile()
{
    // Unlike Update, this write runs to its end before returning, so the window closes only after
    // it.
    pricelistboxes::writeBack(m_source, u"Childform.SaveChangesToFile"_s);
}

void frmVDoc::closeEvent(QCloseEvent *event)
{
    // A window that was already unloaded closes without any question.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // m_asked means the questions were already put through unloadAsked, so QueryUnload is skipped
    // this once; it is reset below so a later close asks again.
    if (!m_asked && !QueryUnload()) {
        event->ignore();
        return;
    }
    m_asked = false;
    // The window unloads before the close is accepted, so its slot and figures are released before
    // deletion.
    Form_Unload();
    event->accept();
    QMdiSubWindow::closeEvent(event);
}

void frmVDoc::unloadAsked()
{
    // Marks the questions as answered, so the close this starts skips QueryUnload.
    m_asked = true;
    close();
}

void frmVDoc::Form_Unload()
{
    m_unloaded = true;
    const int n = number();
    programState().withdrawFigures(n, this);
    // The slot is released only while it still holds this window, so a number another window has
    // taken is left alone.
    if (table().ChildForms(n) == this) {
        table().ReleaseChild(n);
    }
}

void frmVDoc::vaSpread1_CellChanged(int col, int row)
{
    // An inventory source file's InStock cells are coloured.
    if (quotelayout::isInventoryFile(sourceFile()) && col == inventory::InStock) {
        m_vaSpread1->setCol(col);
        m_vaSpread1->setRow(row);
        // A leading number of 0 or less means out of stock. For example, "0" gets StockOutColor,
        // while "7" gets StockInColor.
        const quint32 colour = basic::leadingNumber(m_vaSpread1->Text()) <= 0 ? StockOutColor : StockInColor;
        if (m_vaSpread1->BackColor() != colour) {
            m_vaSpread1->setBackColor(colour);
        }
    }
}

void frmVDoc::vaSpread1_CellClicked(int col, int row)
{
    m_vaSpread1->setRow(row);
    m_vaSpread1->setCol(col);
    const QString formula = m_vaSpread1->Formula();
    // A cell holding a formula shows that formula (for instance "=B2*C2") rather than its value.
    m_text1->setText(formula.isEmpty() ? m_vaSpread1->Text() : formula);
}

void frmVDoc::vaSpread1_CellDoubleClicked(int col, int /*row*/)
{
    if (col != inventory::Cost && col != inventory::MarginPercent) {
        ui::msgBox(u"You can only change values in the Cost or Margin columns."_s, ui::Buttons::OK,
                   ui::Icon::Information);
    }
}

void frmVDoc::vaSpread2_CellChanged(int /*col*/, int /*row*/)
{
    // Any edit in the quote marks it changed, which QueryUnload later asks about.
    m_quote->setChanged(true);
}

void frmVDoc::vaSpread2_CellClicked(int col, int row)
{
    m_vaSpread2->setRow(row);
    m_vaSpread2->setCol(col);
    const QString formula = m_vaSpread2->Formula();
    m_text2->setText(formula.isEmpty() ? m_vaSpread2->Text() : formula);
}

const spread::Sheet &frmVDoc::sheet(QuoteGrid grid) const
{
    return *(grid == QuoteGrid::Master ? m_vaSpread1 : m_vaSpread2)->sheet();
}

void frmVDoc::printGrid(QuoteGrid grid, const spread::PrintOptions &options, QPrinter *printer)
{
    vaSpread *printed = grid == QuoteGrid::Master ? m_vaSpread1 : m_vaSpread2;
    printed->setPrintHeader(options.header);
    printed->setPrintFooter(options.footer);
    printed->setPrintMarginTop(options.marginTop);
    printed->setPrintMarginBottom(options.marginBottom);
    printed->setPrintMarginLeft(options.marginLeft);
    printed->setPrintMarginRight(options.marginRight);
    printed->setPrintGridLines(options.gridLines);
    printed->setPrintBorder(options.border);
    printed->setPrintColor(options.color);
    printed->setPrintColumnHeaders(options.columnHeaders);
    printed->setPrintRowHeaders(options.rowHeaders);
    printed->setPrintShadows(options.shadows);
    printed->setPrintUsedAreaOnly(options.usedAreaOnly);
    printed->setPrintAbortText(options.abortText);
    // A blank or all-space job name keeps the grid's current one.
    if (!options.jobName.trimmed().isEmpty()) {
        printed->setPrintJobName(options.jobName);
    }
    printed->setPrinterDC(printer);
    // The grid keeps no printer past this print, whatever becomes of it.
    const auto forget = qScopeGuard([printed] { printed->setPrinterDC(nullptr); });
    // fit picks ActionAutoPrint; otherwise ActionPrint is used.
    printed->setAction(options.fit ? vaSpread::ActionAutoPrint : vaSpread::ActionPrint);
}

basic::Currency frmVDoc::LaborCost()
{
    // m_changePrompt picks the prompt that asks the user to enter the hours again.
    const QString prompt = m_changePrompt ? u"Since at least one item quoted is not InStock\r\n"_s
                                            u"Please ReEnter The Number Of Hours Needed\r\n"_s
                                            u"To Complete The Job."_s
                                          : u"Please Enter The Number Of Hours Needed\r"_s
                                            u"To Complete The Job."_s;
    const QString answer = ui::inputBox(prompt, u"Labor Cost Calculation"_s);
    if (answer.isEmpty()) {
        // An empty answer returns an empty Currency and leaves m_laborHours at its last value.
        return {};
    }
    const double hours = basic::leadingNumber(answer);
    // The hours are kept for the labour row that addLaborTaxesAndTotals writes.
    m_laborHours = static_cast<float>(hours);
    TaxesAndLabour *preferences = programState().port<TaxesAndLabour>();
    // With no preferences port the rate is 0.
    const double rate = preferences != nullptr ? basic::leadingNumber(preferences->values().labourRate) : 0.0;
    try {
        return quotelayout::laborAmount(hours, rate);
    } catch (const basic::BasicError &e) {
        // Any text reads as a number, so the only error left is an amount out of range (6).
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical, u"frmVDoc, LaborCost"_s);
        return {};
    }
}

QString frmVDoc::quoteFile() const
{
    return m_quote->path();
}

void frmVDoc::disarmSale()
{
    m_cmdSale->setEnabled(false);
    // Unchecking Record Sale fires Check1_Click through the toggled connection, if it was checked.
    m_check1->setChecked(false);
}

// --- Loading the inventory source -------------------------------------------------------------

void frmVDoc::cmdFileOpen_Click()
{
    // File Open works only in a window with a number from 1 to MaxChildForms.
    if (!validNumber(number())) {
        return;
    }
    ui::FileDialogRequest request;
    request.title = u"Open"_s;
    request.filter = u"Varnol files (*.VSF)|*.VSF"_s;
    request.folder = AppContext::instance().programFolder();
    const std::optional<QString> chosen = ui::dialogs().openFile(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const QString &path = *chosen;
    const QString current = table().InventorySourceFile();
    // The warning appears only when another inventory was opened before. The paths are compared as
    // exact, case-sensitive strings, and Cancel leaves everything as it was.
    if (!current.isEmpty() && current != path) {
        const QString question =
            u"The file you are attempting to load is\r\n"
            u"not the same Inventory database you opened previously.\r\n"
            u"To ensure reporting consistancy the user is encouraged to use only one\r"
            u"database of inventory.\r"
            u"If you are attempting to access more than one inventory database,\r"
            u"the program will only remember the most\r"
            u"recently used inventory database. Using more than one adds confusion when attempting\r"
            u"to report on quotes which have been created from different sources.\r\n"
            u"If you wish to change to the new inventory database you have just selected click [OK].\r\n"
            u"Otherwise, click [CANCEL]."_s;
        if (ui::msgBox(question, ui::Buttons::OKCancel, ui::Icon::Information) == ui::Answer::Cancel) {
            return;
        }
    }
    // A file that does not load changes nothing: no path is recorded and no setting written.
    if (!showPriceList(path, u"frmVDoc.cmdFileOpen"_s)) {
        return;
    }
    // The wait cursor covers copying the headers and building the index.
    std::optional<ui::WaitCursor> wait(std::in_place);
    table().setInventoryOpened();
    m_partNumberField = quotelayout::kPartNumber;
    m_retailPriceField = quotelayout::kRetailPrice;
    // Headers are copied only into a quote with no file, so a saved quote keeps its own headings.
    if (m_quote->isUntitled()) {
        copyHeaders();
    }
    LoadArrayAndSort();
    wait.reset();
    m_cmdFind->setEnabled(true);
    m_cmdPasteSelection->setEnabled(true);
    m_cmdUpdate->setEnabled(true);

    // The table and the settings learn the new path only after the list has loaded.
    table().setCurrentInventory(path, quotelayout::kPartNumber, quotelayout::kRetailPrice);
    Registry &settings = RegInventoryDB();
    // The one Registry object is reused: each RegSave stores the Key and Setting set just before
    // it.
    SettingsCommand command;
    settings.Key = u"SourceFile"_s;
    settings.Setting = path;
    settings.RegSave();
    settings.Key = u"PartNumber"_s;
    settings.Setting = quotelayout::kPartNumber;
    settings.RegSave();
    settings.Key = u"RetailPrice"_s;
    settings.Setting = quotelayout::kRetailPrice;
    settings.RegSave();
    // One write for the three, none when the settings hold them already.
    command.commit();
    m_cmdFileOpen->setEnabled(false);
}

void frmVDoc::LoadArrayAndSort()
{
    // Built in one go, without letting other events in: nothing can read a half-built index.
    partNumberIndex();
}

// --- Find -------------------------------------------------------------------------------------

void frmVDoc::cmdFind_Click()
{
    // The search uses the column found with bound 23, while the index covers the one found with
    // bound 25.
    const int c = partColumn(23);
    const PartNumberIndex *index = partNumberIndex();
    if (index == nullptr) {
        findprompts::reportNoIndex();
        return;
    }
    findprompts::find(*index, *m_vaSpread1, c, false);
}

// --- Paste Selection --------------------------------------------------------------------------

void frmVDoc::cmdPasteSelection_Click()
{
    if (pasteselection::hasQtyColumn(*m_vaSpread2)) {
        pasteselection::reportQtyRefusal();
        // The refusal clears the master selection and hands focus to the quote.
        m_vaSpread1->setAction(vaSpread::ActionDeselectBlock);
        m_vaSpread2->setFocus();
        return;
    }
    if (pasteselection::pasteFirstSelectedRow(*m_vaSpread1, *m_vaSpread2, m_partNumberField, sourceFile()) ==
        pasteselection::Result::NoSelection) {
        pasteselection::reportNoSelection();
    }
    m_vaSpread2->setRow(1);
    m_vaSpread2->setCol(1);
    m_vaSpread2->setAction(vaSpread::ActionActivateCell);
    // The quote is marked changed even when nothing was selected to paste.
    m_quote->setChanged(true);
    m_vaSpread1->setFocus();
}

// --- Update -----------------------------------------------------------------------------------

void frmVDoc::cmdUpdate_Click()
{
    // The list is written from a copy on a thread of its own: the window answers at once, and Update
    // comes back when the write has ended.
    m_cmdUpdate->setEnabled(false);
    m_vaSpread1->setFocus();
    // The callback does nothing if the window was destroyed before the write ended.
    QPointer<frmVDoc> self(this);
    pricelistboxes::startWriteBack(m_source, u"frmVDoc.cmdUpdate"_s, this, [self](const FileResult &) {
        if (!self) {
            return;
        }
        // Update comes back only while a list is still shown.
        self->m_cmdUpdate->setEnabled(self->m_source.isShown());
    });
}

// --- Editing the quote grid -------------------------------------------------------------------

void frmVDoc::cmdClearGrid_Click()
{
    vaSpread *g = m_vaSpread2;
    g->setBlockMode(true);
    // Row 0, the headings, is cleared along with every cell of the grid.
    g->setRow(0);
    g->setRow2(g->MaxRows());
    g->setCol(1);
    g->setCol2(g->MaxCols());
    g->setAction(vaSpread::ActionClear);
    g->setAction(vaSpread::ActionDeselectBlock);
    g->setRow(1);
    g->setCellType(vaSpread::CellTypeEdit);
    g->setBlockMode(false);
    // Redraw stays off while every cell (column and row -1) is reset to a left-aligned edit cell,
    // and comes back on at the end.
    g->setRedraw(false);
    g->setCol(-1);
    g->setRow(-1);
    g->setCellType(vaSpread::CellTypeEdit);
    g->setHAlign(0);
    g->EditCellSettings(0, 1, false, false, 60);
    g->setRedraw(true);
    m_text2->clear();
}

void frmVDoc::cmdClearCell_Click()
{
    vaSpread *g = m_vaSpread2;
    g->setRow(g->ActiveRow());
    g->setCol(g->ActiveCol());
    // Only the active cell is cleared, and any selection is dropped.
    g->setAction(vaSpread::ActionClearText);
    g->setAction(vaSpread::ActionDeselectBlock);
}

void frmVDoc::cmdClearBlock_Click()
{
    vaSpread *g = m_vaSpread2;
    // Each selected block is cleared in turn by its index. The notice below depends only on
    // IsBlockSelected, so it can appear after blocks were cleared.
    g->setAction(vaSpread::ActionReadSelection);
    if (g->IsBlockSelected() || g->SelectedBlockCount() != 0) {
        g->setBlockMode(true);
        const int blocks = g->SelectedBlockCount();
        for (int k = 0; k < blocks; ++k) {
            g->setSelectedBlockIndex(k);
            g->setAction(vaSpread::ActionClear);
        }
        g->setBlockMode(false);
    }
    if (!g->IsBlockSelected()) {
        ui::msgBox(u"No Cells Have Been Selected!"_s);
    }
    g->setAction(vaSpread::ActionDeselectBlock);
}

// Which columns are hidden is part of the quote, saved with it: hiding or showing one changes it.
void frmVDoc::cmdHideColumn_Click()
{
    vaSpread *g = m_vaSpread2;
    const int col = g->ActiveCol();
    const bool wasHidden = g->sheet()->columnHidden(col);
    g->setCol(col);
    g->setColumnHidden(true);
    g->setAction(vaSpread::ActionDeselectBlock);
    // Hiding a column that is already hidden leaves the quote unchanged.
    if (!wasHidden) {
        m_quote->setChanged(true);
    }
}

void frmVDoc::cmdUnhideColumns_Click()
{
    spread::Sheet &sheet = *m_vaSpread2->sheet();
    bool shown = false;
    for (int i = 1; i <= sheet.maxCols(); ++i) {
        // The column that keeps the source and the labour hours stays hidden.
        if (sheet.text(i, 0) != quotelayout::kHidden && sheet.columnHidden(i)) {
            sheet.setColumnHidden(i, false);
            shown = true;
        }
    }
    if (shown) {
        m_quote->setChanged(true);
    }
}

// --- Quantities, amounts and totals -----------------------------------------------------------

std::optional<int> frmVDoc::selectedRow() const
{
    // Without a selected block the totals commands get no row and answer NoRowSelected.
    if (!m_vaSpread2->IsBlockSelected()) {
        return std::nullopt;
    }
    return m_vaSpread2->ActiveRow();
}

namespace {

void deselect(vaSpread *grid)
{
    grid->setAction(vaSpread::ActionDeselectBlock);
}

// The messages of the totals commands; each has an OK button and the program's title.
void say(const QString &text, ui::Icon icon = ui::Icon::None)
{
    ui::msgBox(text, ui::Buttons::OK, icon);
}

const QString kNoRowSelected = u"No Row Has Been Selected!"_s;
const QString kNoSubTotal = u"SubTotal Column doesn't exist."_s;

// A tax-2 percent that is not a number: the type error of the command's box; nothing was written.
void reportBadSecondTaxRate(const QString &title)
{
    ui::msgBox(basic::errorBoxText(basic::ErrTypeMismatch, basic::errorDescription(basic::ErrTypeMismatch)),
               ui::Buttons::OK, ui::Icon::Critical, title);
}

quoterows::Taxes taxesFrom(TaxesAndLabour *preferences, TaxAndLabourValues *values)
{
    // With no preferences port, the values are cleared and both percents become "0", so the
    // callers' "0" test refuses the command. The taxes stay at their defaults.
    quoterows::Taxes taxes;
    if (preferences == nullptr) {
        *values = {};
        values->tax1Percent = u"0"_s;
        values->tax2Percent = u"0"_s;
        return taxes;
    }
    *values = preferences->values();
    taxes.name1 = values->tax1Name;
    taxes.name2 = values->tax2Name;
    taxes.percent1 = values->tax1Percent;
    taxes.percent2 = values->tax2Percent;
    taxes.rate1 = preferences->Conv1();
    taxes.rate2 = preferences->Conv2();
    taxes.taxOnTax = values->taxOnTax;
    return taxes;
}

} // namespace

void frmVDoc::cmdAddQtyColumn_Click()
{
    using quoterows::Outcome;
    // The column goes in at the active column.
    const quoterows::Result result = quoterows::addQtyColumn(*m_vaSpread2->sheet(), m_vaSpread2->ActiveCol());
    switch (result.outcome) {
    case Outcome::QtyExists:
        say(u"Sorry, but only one Quantity column is permitted."_s);
        deselect(m_vaSpread2);
        break;
    // NoItems leaves the selection as it was, and outcomes not listed show nothing.
    case Outcome::NoItems:
        say(u"Before you can insert a Quantities column, you must first select at least one record from the "
            u"database of inventory in the Master Grid, and copy it to the Detail Grid by using the Paste "
            u"Selection button located just below the Master Grid."_s,
            ui::Icon::Information);
        break;
    case Outcome::Done: deselect(m_vaSpread2); break;
    default: break;
    }
}

void frmVDoc::cmdAddSubTC_Click()
{
    using quoterows::Outcome;
    // The retail-price field and the table's inventory path are used, not this window's own source
    // path.
    const quoterows::Result result = quoterows::addSubTotalColumn(
        *m_vaSpread2->sheet(), m_vaSpread2->ActiveCol(), m_retailPriceField, table().InventorySourceFile());
    switch (result.outcome) {
    case Outcome::SubTotalExists:
        say(u"Sorry, but only one SubTotal column is permitted."_s);
        deselect(m_vaSpread2);
        break;
    case Outcome::NoQtyColumn:
        say(u"Quantities Column Doesn't Exist. Please insert Quantities Column"_s);
        break;
    case Outcome::MissingQuantity:
        say(u"You have not entered a value under the Quantities column for one of the records as part of "
            u"your "
            u"quote. Please enter a value for it now and try clicking on '+SubT Column' button again."_s,
            ui::Icon::Exclamation);
        // The cell missing its quantity becomes active, so the user can type the value straight
        // in.
        m_vaSpread2->setCol(result.col);
        m_vaSpread2->setRow(result.row);
        m_vaSpread2->setAction(vaSpread::ActionActivateCell);
        break;
    case Outcome::DataRightOfSubTotal:
        say(u"Varnol has detected information to the right of the SubTotal column. The SubTotal column must "
            u"be the last column in your quote."_s);
        deselect(m_vaSpread2);
        break;
    default: break;
    }
}

void frmVDoc::cmdAddTR_Click()
{
    using quoterows::Outcome;
    const quoterows::Result result = quoterows::addTotalRow(*m_vaSpread2->sheet(), selectedRow());
    switch (result.outcome) {
    case Outcome::TotalExists: say(u"Sorry, but only one Total row is permitted."_s); break;
    case Outcome::NoSubTotalColumn: say(kNoSubTotal); break;
    case Outcome::NoRowSelected: say(kNoRowSelected); break;
    // On success the label columns are widened; every outcome then clears the selection.
    default: widenLabelColumns(); break;
    }
    deselect(m_vaSpread2);
}

void frmVDoc::cmdAddTandT_Click()
{
    using quoterows::Outcome;
    TaxAndLabourValues values;
    const quoterows::Taxes taxes = taxesFrom(programState().port<TaxesAndLabour>(), &values);
    // "0" means no tax is set, and that is also what taxesFrom gives when there are no
    // preferences. The test is on the text itself, so "0.0" passes it.
    if (values.tax1Percent == u"0"_s) {
        say(u"Before you can use the +T and T button you must define your tax settings in "
            u"Setup\\frmPreferences."_s);
        return;
    }
    m_vaSpread2->setFocus();
    const quoterows::Result result =
        quoterows::addTaxesAndTotals(*m_vaSpread2->sheet(), taxes, selectedRow());
    switch (result.outcome) {
    case Outcome::SetExists: say(u"Sorry, but only one set of Tax and Total rows is permitted."_s); break;
    case Outcome::NoSubTotalColumn: say(kNoSubTotal); break;
    case Outcome::NoRowSelected: say(kNoRowSelected); break;
    // A bad second rate returns before deselect, so the selection stays.
    case Outcome::BadSecondTaxRate: reportBadSecondTaxRate(u"cmdAddTandT"_s); return;
    default: widenLabelColumns(); break;
    }
    deselect(m_vaSpread2);
}

void frmVDoc::cmdAddLAndTAndT_Click()
{
    using quoterows::Outcome;
    TaxAndLabourValues values;
    const quoterows::Taxes taxes = taxesFrom(programState().port<TaxesAndLabour>(), &values);
    if (values.labourRate.isEmpty() || values.tax1Percent == u"0"_s) {
        say(u"Before you can use the '+T and T' button or the '+ L & T & T' button\r"
            u"you must define your tax settings and Labor Cost settings in Setup\\frmPreferences."_s);
        return;
    }
    quoterows::Labor labor;
    // The hours are asked before the sheet is touched. After an empty answer, labor.hours carries
    // the hours from the last prompt.
    labor.amount = LaborCost();
    labor.hours = m_laborHours;
    labor.rateText = values.labourRate;
    labor.taxed = values.labourTaxed;
    m_vaSpread2->setFocus();
    const quoterows::Result result =
        quoterows::addLaborTaxesAndTotals(*m_vaSpread2->sheet(), taxes, labor, selectedRow());
    switch (result.outcome) {
    case Outcome::NoSubTotalColumn: say(kNoSubTotal); break;
    case Outcome::SetExists:
        // The wording depends on whether tax on tax is set.
        say(taxes.taxOnTax ? u"Sorry, but only one set of Tax and Total rows is permitted."_s
                           : u"Sorry, but only one set of Tax and Total calculations are permitted."_s);
        break;
    case Outcome::NoRowSelected: say(kNoRowSelected); break;
    case Outcome::BadSecondTaxRate: reportBadSecondTaxRate(u"cmdAddLAndTAndT"_s); return;
    default: widenLabelColumns(); break;
    }
    deselect(m_vaSpread2);
}

// --- The main window's clipboard commands -----------------------------------------------------

bool frmVDoc::gridClipboard(int action)
{
    // The master grid wins when both grids hold a block. Its block is selected again from its own
    // bounds, and then the given action runs on it.
    vaSpread *grid = m_vaSpread1->IsBlockSelected()   ? m_vaSpread1
                     : m_vaSpread2->IsBlockSelected() ? m_vaSpread2
                                                      : nullptr;
    if (grid != nullptr) {
        grid->setRow(grid->SelBlockRow());
        grid->setRow2(grid->SelBlockRow2());
        grid->setCol(grid->SelBlockCol());
        grid->setCol2(grid->SelBlockCol2());
        grid->setAction(vaSpread::ActionSelectBlock);
        grid->setAction(action);
    }
    // The result is whether either grid still held a block after the action. Both grids are then
    // deselected.
    const bool selected = m_vaSpread1->IsBlockSelected() || m_vaSpread2->IsBlockSelected();
    m_vaSpread1->setAction(vaSpread::ActionDeselectBlock);
    m_vaSpread2->setAction(vaSpread::ActionDeselectBlock);
    return selected;
}
