/*
 * Puts a SpreadView over a SheetModel that shows a shared Sheet, and offers property-style access
 * in 1-based sheet coordinates, with 0 for the header line. Setters only store an address (col,
 * row, col2, row2, block mode). Each property or action then works on addressed() or
 * addressedBlock(), which expand -1 to a whole column or row and clamp to the sheet. setAction
 * runs the actions. Selection state has two parts: a flag for blocks the program selected, and a
 * snapshot taken by ActionReadSelection. The user's own selection changes drop both. Column widths
 * are kept in step between the sheet, in character widths, and the view, in pixels, with
 * m_syncingColumns stopping each side from echoing the other.
 */
#include "components/spread/widget/vaSpread.h"

#include "components/basic/BasicError.h"
#include "components/printing/PrintService.h"
#include "components/spread/widget/CellDelegate.h"
#include "components/spread/widget/SheetModel.h"
#include "components/spread/widget/SheetPrinter.h"
#include "components/spread/widget/SpreadView.h"
#include "components/spread/widget/TabSeparated.h"
#include "components/ui/ProgressWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using spread::CellRange;

namespace {

// A range whose first column lies right of its last (or first row below its last) addresses nothing.
bool isEmptyRange(const CellRange &r)
{
    return r.col1 > r.col2 || r.row1 > r.row2;
}

qint64 cellCount(const CellRange &r)
{
    // The product is taken in qint64 so that a sheet-wide range cannot overflow int. For example,
    // columns 2..4 and rows 1..10 give 3 * 10 = 30.
    return isEmptyRange(r) ? 0 : qint64(r.col2 - r.col1 + 1) * qint64(r.row2 - r.row1 + 1);
}

spread::HAlign toHAlign(int align)
{
    // Any value other than 1 or 2, negatives included, gives Left.
    switch (align) {
    case 1: return spread::HAlign::Right;
    case 2: return spread::HAlign::Center;
    default: return spread::HAlign::Left;
    }
}

} // namespace

vaSpread::vaSpread(QWidget *parent) : QWidget(parent), m_model(std::make_unique<spread::SheetModel>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new spread::SpreadView(this);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // The delegate is handed the model itself as well as being parented to the view.
    m_view->setItemDelegate(new spread::CellDelegate(m_model.get(), m_view));
    m_view->setModel(m_model.get());

    connect(m_model.get(), &spread::SheetModel::userEdited, this, &vaSpread::CellChanged);
    connect(m_view, &spread::SpreadView::leaving, this, &vaSpread::CellLeaving);
    connect(m_view, &spread::SpreadView::cellPressed, this, &vaSpread::CellClicked);
    connect(m_view, &spread::SpreadView::cellDoubleClicked, this, &vaSpread::CellDoubleClicked);
    // This also fires for selections the program makes; onUserSelectionChanged ignores those made
    // while m_selectingByProgram is set.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onUserSelectionChanged(); });

    // The active cell and the selected blocks outlive a change of the sheet's shape (a row
    // inserted, a file loaded), as far as they still fit.
    connect(m_model.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Saved here, before the reset, so the reset handler below can put them back once the
        // model has its new shape.
        m_keptActive = {ActiveCol(), ActiveRow()};
        m_keptBlocks = liveBlocks();
    });
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] {
        syncColumns();
        // The max(1, ...) keeps the clamp bounds ordered when the sheet has no rows or columns;
        // index(0, 0) is then invalid and no current cell is set. A kept row 500 on a 100-row
        // sheet becomes row 100.
        const QModelIndex index =
            m_model->index(std::clamp(m_keptActive.second, 1, std::max(1, MaxRows())) - 1,
                           std::clamp(m_keptActive.first, 1, std::max(1, MaxCols())) - 1);
        // Set so that restoring the selection is not taken for a user change, which would drop the
        // program block flag and the read snapshot.
        m_selectingByProgram = true;
        if (index.isValid()) {
            m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        for (const CellRange &block : m_keptBlocks) {
            const CellRange r = clampRange(block);
            if (!isEmptyRange(r) && r.col1 >= 1 && r.row1 >= 1) {
                m_view->selectionModel()->select(QItemSelection(m_model->index(r.row1 - 1, r.col1 - 1),
                                                                m_model->index(r.row2 - 1, r.col2 - 1)),
                                                 QItemSelectionModel::Select);
            }
        }
        m_selectingByProgram = false;
    });
    connect(
        m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            // A width the user dragged becomes the column's width in the sheet (and in its file).
            if (m_syncingColumns || size <= 0) {
                return;
            }
            m_syncingColumns = true;
            // Turns pixels into character widths: the 5 px padding is removed, the rest is divided
            // by the width of '0', and the result is rounded to a tenth. For example 75 px with a
            // 7 px digit gives 70 / 7 = 10.0. The view's column is 0-based, the sheet's 1-based.
            m_sheet->setColumnWidth(section + 1, std::round(double(size - 5) / charWidth() * 10.0) / 10.0);
            m_syncingColumns = false;
        });

    // A null sheet is replaced by an empty one, so m_sheet is never null after construction.
    setSheet(nullptr);
}

vaSpread::~vaSpread()
{
    // The view goes first: it must not ask a model that is gone.
    delete m_view;
    m_view = nullptr;
}

QTableView *vaSpread::view() const
{
    return m_view;
}

QWidget *vaSpread::rowHeader() const
{
    return m_view->rowHeader();
}

spread::Sheet *vaSpread::sheet() const
{
    return m_sheet.get();
}

std::shared_ptr<spread::Sheet> vaSpread::sharedSheet() const
{
    return m_sheet;
}

void vaSpread::setSheet(std::shared_ptr<spread::Sheet> sheet)
{
    if (m_sheet) {
        // Drops every connection from the old sheet to this widget, so its column changes no
        // longer reach syncColumn.
        disconnect(m_sheet.get(), nullptr, this, nullptr);
    }
    // With no sheet given, a fresh empty one is made; the widget shares ownership with the caller.
    m_sheet = sheet ? std::move(sheet) : std::make_shared<spread::Sheet>();
    connect(m_sheet.get(), &spread::Sheet::columnChanged, this, [this](int col) { syncColumn(col); });
    m_keptActive = {1, 1};
    m_keptBlocks.clear();
    m_model->setSheet(m_sheet.get());
    m_programBlock = false;
    // The program block flag and the read snapshot belong to the old sheet and are dropped.
    m_readBlocks.clear();
}

// --- Addressing -------------------------------------------------------------------------------

void vaSpread::setCol(int col)
{
    // Nothing is read or written here; the stored address takes effect at the next property or
    // action.
    m_col = col;
}

void vaSpread::setRow(int row)
{
    m_row = row;
}

void vaSpread::setCol2(int col)
{
    m_col2 = col;
}

void vaSpread::setRow2(int row)
{
    m_row2 = row;
}

void vaSpread::setBlockMode(bool on)
{
    m_blockMode = on;
}

int vaSpread::MaxCols() const
{
    return m_sheet->maxCols();
}

void vaSpread::setMaxCols(int cols)
{
    // Negative counts become 0.
    m_sheet->setMaxCols(std::max(0, cols));
}

int vaSpread::MaxRows() const
{
    return m_sheet->maxRows();
}

void vaSpread::setMaxRows(int rows)
{
    m_sheet->setMaxRows(std::max(0, rows));
}

int vaSpread::LastDataRow() const
{
    return m_sheet->lastDataRow();
}

int vaSpread::ActiveCol() const
{
    const QModelIndex index = m_view ? m_view->currentIndex() : QModelIndex();
    // Without a view or a current cell this reports 1, so callers always get a usable sheet
    // coordinate.
    return index.isValid() ? index.column() + 1 : 1;
}

int vaSpread::ActiveRow() const
{
    const QModelIndex index = m_view ? m_view->currentIndex() : QModelIndex();
    return index.isValid() ? index.row() + 1 : 1;
}

// The ends are put in order first and then clamped. The lower bound 0 keeps the header line
// addressable. The upper bound can empty the range: columns 5..8 on a 3-column sheet become 5..3,
// which addresses nothing.
CellRange vaSpread::clampRange(CellRange r) const
{
    if (r.col1 > r.col2) {
        std::swap(r.col1, r.col2);
    }
    if (r.row1 > r.row2) {
        std::swap(r.row1, r.row2);
    }
    r.col1 = std::max(r.col1, 0);
    r.row1 = std::max(r.row1, 0);
    r.col2 = std::min(r.col2, MaxCols());
    r.row2 = std::min(r.row2, MaxRows());
    return r;
}

CellRange vaSpread::addressedBlock() const
{
    CellRange r{m_col, m_row, m_col2, m_row2};
    // A -1 at either end of the block spans the whole line. For example m_row = -1 addresses rows
    // 1..MaxRows whatever m_row2 holds.
    if (m_col == -1 || m_col2 == -1) {
        r.col1 = 1;
        r.col2 = MaxCols();
    }
    if (m_row == -1 || m_row2 == -1) {
        r.row1 = 1;
        r.row2 = MaxRows();
    }
    return clampRange(r);
}

CellRange vaSpread::addressed() const
{
    if (m_blockMode) {
        return addressedBlock();
    }
    // Outside block mode, col2 and row2 are ignored and a -1 spans one line. Column 3 with row -1
    // addresses all of column 3.
    CellRange r{m_col, m_row, m_col, m_row};
    if (m_col == -1) {
        r.col1 = 1;
        r.col2 = MaxCols();
    }
    if (m_row == -1) {
        r.row1 = 1;
        r.row2 = MaxRows();
    }
    return clampRange(r);
}

// --- Cells ------------------------------------------------------------------------------------

QString vaSpread::Text() const
{
    const CellRange r = addressed();
    // Only the first cell of the addressed range is read.
    return isEmptyRange(r) ? QString() : m_sheet->text(r.col1, r.row1);
}

void vaSpread::setText(const QString &text)
{
    const CellRange r = addressed();
    // A single cell goes through the single-cell setter, a larger range through the range setter,
    // and an empty range changes nothing.
    if (cellCount(r) == 1) {
        m_sheet->setText(r.col1, r.row1, text);
    } else if (!isEmptyRange(r)) {
        m_sheet->setText(r, text);
    }
}

QString vaSpread::Formula() const
{
    const CellRange r = addressed();
    return isEmptyRange(r) ? QString() : m_sheet->formula(r.col1, r.row1);
}

void vaSpread::setFormula(const QString &formula)
{
    const CellRange r = addressed();
    if (isEmptyRange(r)) {
        return;
    }
    // The same formula text is written into every addressed cell, one cell at a time.
    for (int row = r.row1; row <= r.row2; ++row) {
        for (int col = r.col1; col <= r.col2; ++col) {
            m_sheet->setFormula(col, row, formula);
        }
    }
}

void vaSpread::setFormulaStyle(int style)
{
    // The engine reads both notations; the style says how callers write theirs.
    m_formulaStyle = style;
}

spread::BgrColor vaSpread::BackColor() const
{
    const CellRange r = addressed();
    return isEmptyRange(r) ? spread::kWhite : m_sheet->backColor(r.col1, r.row1);
}

void vaSpread::setBackColor(spread::BgrColor color)
{
    const CellRange r = addressed();
    if (cellCount(r) == 1) {
        m_sheet->setBackColor(r.col1, r.row1, color);
    } else if (!isEmptyRange(r)) {
        m_sheet->setBackColor(r, color);
    }
}

int vaSpread::CellType() const
{
    const CellRange r = addressed();
    return isEmptyRange(r) ? CellTypeEdit : int(m_sheet->cellType(r.col1, r.row1));
}

void vaSpread::setCellType(int type)
{
    const CellRange r = addressed();
    // Types outside the known range are ignored. Setting a type also resets the alignment: left
    // for edit cells, right for every other type.
    if (isEmptyRange(r) || type < CellTypeEdit || type > CellTypeInteger) {
        return;
    }
    m_sheet->setCellType(r, spread::CellType(type));
    m_sheet->setHAlign(r, type == CellTypeEdit ? spread::HAlign::Left : spread::HAlign::Right);
}

int vaSpread::HAlign() const
{
    const CellRange r = addressed();
    return isEmptyRange(r) ? 0 : int(m_sheet->hAlign(r.col1, r.row1));
}

void vaSpread::setHAlign(int align)
{
    const CellRange r = addressed();
    if (!isEmptyRange(r)) {
        m_sheet->setHAlign(r, toHAlign(align));
    }
}

void vaSpread::EditCellSettings(int charSet, int charCase, bool multiLine, bool password, int maxLength)
{
    const CellRange r = addressed();
    if (!isEmptyRange(r)) {
        m_sheet->setTextSettings(
            r, spread::TextSettings{charSet, charCase, multiLine, password, std::max(0, maxLength)});
    }
}

void vaSpread::FloatCellSettings(int decimals, const QString &minimum, const QString &maximum,
                                 bool showCurrency, bool showThousands, int decimalChar, int thousandsChar,
                                 int currencyChar)
{
    const CellRange r = addressed();
    if (isEmptyRange(r)) {
        return;
    }
    spread::FloatSettings s;
    // decimals is kept within 0..14.
    s.decimals = std::clamp(decimals, 0, 14);
    bool ok = false;
    // If the text does not parse (an empty string, for example), the FloatSettings default for
    // that bound stays in place.
    const double min = minimum.trimmed().toDouble(&ok);
    if (ok) {
        s.minimum = min;
    }
    const double max = maximum.trimmed().toDouble(&ok);
    if (ok) {
        s.maximum = max;
    }
    s.showCurrency = showCurrency;
    s.showThousands = showThousands;
    // A code of 0 or less, or above 0xFFFF, keeps the default character.
    if (decimalChar > 0 && decimalChar <= 0xFFFF) {
        s.decimalChar = QChar(char16_t(decimalChar));
    }
    if (thousandsChar > 0 && thousandsChar <= 0xFFFF) {
        s.thousandsChar = QChar(char16_t(thousandsChar));
    }
    if (currencyChar > 0 && currencyChar <= 0xFFFF) {
        s.currencyChar = QChar(char16_t(currencyChar));
    }
    m_sheet->setFloatSettings(r, s);
}

void vaSpread::IntegerCellSettings(qint64 minimum, qint64 maximum)
{
    const CellRange r = addressed();
    if (!isEmptyRange(r)) {
        m_sheet->setIntegerSettings(r, spread::IntegerSettings{minimum, maximum});
    }
}

// --- Columns ----------------------------------------------------------------------------------

bool vaSpread::ColumnHidden() const
{
    // This form reads only column m_col, even in block mode.
    return ColumnHidden(m_col);
}

void vaSpread::setColumnHidden(bool hidden)
{
    const CellRange r = addressed();
    for (int c = r.col1; c <= r.col2; ++c) {
        m_sheet->setColumnHidden(c, hidden);
    }
}

bool vaSpread::ColumnHidden(int col) const
{
    // Out-of-range columns report not hidden. Column 0 is the row header's column.
    return col >= 0 && col <= MaxCols() && m_sheet->columnHidden(col);
}

void vaSpread::setColumnHidden(int col, bool hidden)
{
    if (col >= 0 && col <= MaxCols()) {
        m_sheet->setColumnHidden(col, hidden);
    }
}

double vaSpread::ColumnWidth(int col) const
{
    return (col >= 0 && col <= MaxCols()) ? m_sheet->columnWidth(col) : 0.0;
}

void vaSpread::setColumnWidth(int col, double width)
{
    // -1 sets every data column; column 0 is left as it is.
    if (col == -1) {
        for (int c = 1; c <= MaxCols(); ++c) {
            m_sheet->setColumnWidth(c, std::max(0.0, width));
        }
    } else if (col >= 0 && col <= MaxCols()) {
        m_sheet->setColumnWidth(col, std::max(0.0, width));
    }
}

int vaSpread::charWidth() const
{
    // At least 1, so the width conversions never divide by zero.
    return std::max(1, m_view->fontMetrics().horizontalAdvance(u'0'));
}

double vaSpread::ColumnTextWidth(int col) const
{
    if (col < 0 || col > MaxCols()) {
        return 0.0;
    }
    const QFontMetrics fm = m_view->fontMetrics();
    const int last = LastDataRow();
    int widest = 0;
    if (col == 0) {
        // The row headers show their numbers where they hold no text.
        widest = fm.horizontalAdvance(QString::number(std::max(1, MaxRows())));
        for (int r = 1; r <= last; ++r) {
            widest = std::max(widest, fm.horizontalAdvance(m_sheet->text(0, r)));
        }
    } else {
        const QString header = m_sheet->text(col, 0);
        widest = fm.horizontalAdvance(header.isEmpty() ? spread::SheetModel::columnLetters(col) : header);
        for (int r = 1; r <= last; ++r) {
            widest = std::max(widest, fm.horizontalAdvance(m_sheet->text(col, r)));
        }
    }
    // Back to character widths, with half a character of padding, rounded up to a tenth. For
    // example, widest 72 px with a 7 px digit gives ceil(72 / 7 * 10 + 5) / 10 = ceil(107.86) / 10
    // = 10.8.
    return std::ceil(double(widest) / charWidth() * 10.0 + 5.0) / 10.0;
}

void vaSpread::syncColumn(int col)
{
    if (!m_view || col < 0 || col > MaxCols() || m_syncingColumns) {
        return;
    }
    m_syncingColumns = true;
    // The inverse of the resize handler: width in characters times the digit width, plus 5 px of
    // padding.
    const int px = int(std::lround(m_sheet->columnWidth(col) * charWidth())) + 5;
    if (col == 0) {
        m_view->setRowHeaderVisible(!m_sheet->columnHidden(0));
        // Never narrower than the longest row number, so no number is cut.
        const int numbers =
            m_view->rowHeader()->fontMetrics().horizontalAdvance(QString::number(MaxRows())) + 10;
        m_view->setRowHeaderWidth(std::max(px, numbers));
    } else {
        m_view->setColumnHidden(col - 1, m_sheet->columnHidden(col));
        // A hidden column's size is not touched. The width is set only when it differs, so an
        // unchanged width causes no resize.
        if (m_view->horizontalHeader()->sectionSize(col - 1) != px && !m_sheet->columnHidden(col)) {
            m_view->setColumnWidth(col - 1, px);
        }
    }
    m_syncingColumns = false;
}

void vaSpread::syncColumns()
{
    for (int c = 0; c <= MaxCols(); ++c) {
        syncColumn(c);
    }
}

void vaSpread::setWidth(int twips)
{
    // 1440 twips make an inch. For example, 2880 twips at 96 dpi give 192 px.
    resize(std::max(0, int(std::lround(twips * logicalDpiX() / 1440.0))), height());
}

int vaSpread::Width() const
{
    return int(std::lround(width() * 1440.0 / logicalDpiX()));
}

void vaSpread::setRedraw(bool on)
{
    if (m_redraw == on) {
        return;
    }
    // Turning redraw back on repaints the viewport once; a repeated call with the same value does
    // nothing.
    m_redraw = on;
    m_model->setRedraw(on);
    m_view->setUpdatesEnabled(on);
    if (on) {
        m_view->viewport()->update();
    }
}

// --- Selection --------------------------------------------------------------------------------

std::vector<CellRange> vaSpread::liveBlocks() const
{
    std::vector<CellRange> blocks;
    if (!m_view || !m_view->selectionModel()) {
        return blocks;
    }
    const QItemSelection selection = m_view->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        // QItemSelectionRange is 0-based; the sheet's coordinates are 1-based.
        blocks.push_back({range.left() + 1, range.top() + 1, range.right() + 1, range.bottom() + 1});
    }
    // The view may keep one block as several pieces: join pieces that make one rectangle.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < blocks.size() && !joined; ++i) {
            for (size_t j = i + 1; j < blocks.size() && !joined; ++j) {
                CellRange &a = blocks[i];
                const CellRange &b = blocks[j];
                if (a.row1 == b.row1 && a.row2 == b.row2 && (a.col2 + 1 == b.col1 || b.col2 + 1 == a.col1)) {
                    a.col1 = std::min(a.col1, b.col1);
                    a.col2 = std::max(a.col2, b.col2);
                    joined = true;
                } else if (a.col1 == b.col1 && a.col2 == b.col2 &&
                           (a.row2 + 1 == b.row1 || b.row2 + 1 == a.row1)) {
                    a.row1 = std::min(a.row1, b.row1);
                    a.row2 = std::max(a.row2, b.row2);
                    joined = true;
                }
                if (joined) {
                    blocks.erase(blocks.begin() + std::ptrdiff_t(j));
                }
            }
        }
    }
    return blocks;
}

bool vaSpread::IsBlockSelected() const
{
    const std::vector<CellRange> blocks = liveBlocks();
    if (blocks.empty()) {
        return false;
    }
    // A single one-cell selection counts as a block only if selectBlock made it.
    return m_programBlock || blocks.size() > 1 || cellCount(blocks.front()) > 1;
}

CellRange vaSpread::currentBlock() const
{
    // A snapshot taken by ActionReadSelection comes first. Without one, the last live block is
    // used, or all zeros when there is no block.
    if (!m_readBlocks.empty() && m_selectedBlockIndex >= 0 &&
        m_selectedBlockIndex < int(m_readBlocks.size())) {
        return m_readBlocks[size_t(m_selectedBlockIndex)];
    }
    if (!IsBlockSelected()) {
        return {0, 0, 0, 0};
    }
    return liveBlocks().back();
}

int vaSpread::SelBlockCol() const
{
    return currentBlock().col1;
}

int vaSpread::SelBlockCol2() const
{
    return currentBlock().col2;
}

int vaSpread::SelBlockRow() const
{
    return currentBlock().row1;
}

int vaSpread::SelBlockRow2() const
{
    return currentBlock().row2;
}

int vaSpread::SelectedBlockCount() const
{
    // This counts only the snapshot, so it is 0 until ActionReadSelection has run.
    return int(m_readBlocks.size());
}

void vaSpread::setSelectedBlockIndex(int index)
{
    if (index < 0 || index >= int(m_readBlocks.size())) {
        return;
    }
    m_selectedBlockIndex = index;
    // Choosing a block also makes it the address for the properties and actions that follow.
    const CellRange &block = m_readBlocks[size_t(index)];
    m_col = block.col1;
    m_row = block.row1;
    m_col2 = block.col2;
    m_row2 = block.row2;
}

void vaSpread::onUserSelectionChanged()
{
    if (m_selectingByProgram) {
        return;
    }
    // Any change the user makes drops the program block flag and the read snapshot.
    m_programBlock = false;
    m_readBlocks.clear();
    m_selectedBlockIndex = 0;
}

void vaSpread::selectBlock(const CellRange &block)
{
    CellRange r = block;
    // Only the start is raised to 1; a start above the end leaves the selection unchanged.
    r.col1 = std::max(r.col1, 1);
    r.row1 = std::max(r.row1, 1);
    if (isEmptyRange(r)) {
        return;
    }
    m_selectingByProgram = true;
    // ClearAndSelect replaces the whole selection. The current cell is not moved.
    m_view->selectionModel()->select(
        QItemSelection(m_model->index(r.row1 - 1, r.col1 - 1), m_model->index(r.row2 - 1, r.col2 - 1)),
        QItemSelectionModel::ClearAndSelect);
    m_selectingByProgram = false;
    m_programBlock = true;
    m_readBlocks.clear();
    m_selectedBlockIndex = 0;
}

void vaSpread::deselect()
{
    m_selectingByProgram = true;
    m_view->selectionModel()->clearSelection();
    m_selectingByProgram = false;
    m_programBlock = false;
    m_readBlocks.clear();
    m_selectedBlockIndex = 0;
}

void vaSpread::activateCell(int col, int row)
{
    // The cell is pulled into the sheet. On a sheet with no rows or columns the index is invalid
    // and nothing happens.
    col = std::clamp(col, 1, std::max(1, MaxCols()));
    row = std::clamp(row, 1, std::max(1, MaxRows()));
    const QModelIndex index = m_model->index(row - 1, col - 1);
    if (!index.isValid()) {
        return;
    }
    m_selectingByProgram = true;
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_selectingByProgram = false;
    if (m_view->isVisible()) {
        m_view->scrollTo(index);
    } else {
        // A hidden view has no size yet to scroll by: scroll when it is first shown.
        m_scrollPending = true;
    }
}

void vaSpread::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_scrollPending) {
        m_scrollPending = false;
        // The scroll waits for the event loop's next pass after the show, and uses the current
        // cell at that moment.
        QTimer::singleShot(0, this, [this] {
            if (m_view && m_view->currentIndex().isValid()) {
                m_view->scrollTo(m_view->currentIndex());
            }
        });
    }
}

// --- Clipboard --------------------------------------------------------------------------------

CellRange vaSpread::clipboardBlock() const
{
    // A selected block takes precedence over the stored address.
    return IsBlockSelected() ? currentBlock() : addressed();
}

void vaSpread::copyToClipboard(const CellRange &block) const
{
    if (isEmptyRange(block)) {
        return;
    }
    QList<QStringList> rows;
    rows.reserve(block.row2 - block.row1 + 1);
    for (int r = block.row1; r <= block.row2; ++r) {
        QStringList row;
        row.reserve(block.col2 - block.col1 + 1);
        for (int c = block.col1; c <= block.col2; ++c) {
            row.append(m_sheet->text(c, r));
        }
        rows.append(row);
    }
    QApplication::clipboard()->setText(spread::toTabSeparated(rows));
}

void vaSpread::pasteFromClipboard(const CellRange &block)
{
    if (isEmptyRange(block)) {
        return;
    }
    const QList<QStringList> rows = spread::fromTabSeparated(QApplication::clipboard()->text());
    // The clipboard's cells fill the sheet from the block's first cell; what would fall outside
    // the sheet is left out.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int r = block.row1 + int(i);
        // Rows and columns that would fall past the sheet's end are cut; the sheet is not grown.
        if (r > MaxRows()) {
            break;
        }
        const QStringList &row = rows.at(i);
        for (qsizetype j = 0; j < row.size(); ++j) {
            const int c = block.col1 + int(j);
            if (c > MaxCols()) {
                break;
            }
            m_sheet->setText(c, r, row.at(j));
        }
    }
}

// --- Actions ----------------------------------------------------------------------------------

void vaSpread::setSortKeyColumn(int index, int col)
{
    // Any index is accepted; each index pairs a key column with the order set under the same
    // index.
    m_sortKeyColumn[index] = col;
}

int vaSpread::SortKeyColumn(int index) const
{
    const auto it = m_sortKeyColumn.find(index);
    // An index never set reads column 0, which ActionSort skips.
    return it == m_sortKeyColumn.end() ? 0 : it->second;
}

void vaSpread::setSortKeyOrder(int index, int order)
{
    m_sortKeyOrder[index] = order;
}

int vaSpread::SortKeyOrder(int index) const
{
    const auto it = m_sortKeyOrder.find(index);
    return it == m_sortKeyOrder.end() ? SortKeyOrderNone : it->second;
}

void vaSpread::setSortDirection(int direction)
{
    m_sortDirection = direction;
}

void vaSpread::setAction(int action)
{
    switch (action) {
    case ActionActivateCell: activateCell(m_col, m_row); break;
    case ActionSelectBlock: selectBlock(addressedBlock()); break;
    case ActionDeselectBlock: deselect(); break;
    case ActionReadSelection:
        // A snapshot is taken only when a block counts as selected; otherwise it is empty, and the
        // block reads fall back to the live selection.
        m_readBlocks = IsBlockSelected() ? liveBlocks() : std::vector<CellRange>{};
        m_selectedBlockIndex = 0;
        break;
    case ActionClear:
    case ActionClearText: {
        const CellRange r = addressed();
        if (!isEmptyRange(r)) {
            // The second argument is true only for ActionClear.
            m_sheet->clear(r, action == ActionClear);
        }
        break;
    }
    case ActionDeleteRow:
    case ActionInsertRow: {
        const CellRange r = addressed();
        // The header row 0 is left out. Addressing rows 0..3 deletes or inserts rows 1..3, a count
        // of 3.
        const int first = std::max(r.row1, 1);
        if (first <= r.row2) {
            if (action == ActionDeleteRow) {
                m_sheet->deleteRows(first, r.row2 - first + 1);
            } else {
                m_sheet->insertRows(first, r.row2 - first + 1);
            }
        }
        break;
    }
    case ActionDeleteColumn:
    case ActionInsertColumn: {
        const CellRange r = addressed();
        const int first = std::max(r.col1, 1);
        if (first <= r.col2) {
            if (action == ActionDeleteColumn) {
                m_sheet->deleteColumns(first, r.col2 - first + 1);
            } else {
                m_sheet->insertColumns(first, r.col2 - first + 1);
            }
        }
        break;
    }
    case ActionSort: {
        CellRange r = addressedBlock();
        r.row1 = std::max(r.row1, 1);
        // The sort runs only when m_sortDirection is 0; any other value leaves the sheet
        // unchanged.
        if (isEmptyRange(r) || m_sortDirection != 0) {
            break;
        }
        std::vector<spread::SortKey> keys;
        for (const auto &[index, col] : m_sortKeyColumn) {
            const int order = SortKeyOrder(index);
            // Each key with a column inside the sheet and an order other than none is used. It
            // sorts ascending unless its order is descending.
            if (col >= 1 && col <= MaxCols() && order != SortKeyOrderNone) {
                keys.push_back({col, order != SortKeyOrderDescending});
            }
        }
        if (keys.empty()) {
            // With no usable key, the block is sorted ascending on its first column.
            keys.push_back({r.col1, true});
        }
        m_sheet->sortRows(r, keys);
        break;
    }
    case ActionCopy: copyToClipboard(clipboardBlock()); break;
    case ActionCut: {
        const CellRange r = clipboardBlock();
        copyToClipboard(r);
        if (!isEmptyRange(r)) {
            // Cut copies the block first and then clears it with false, as ActionClearText does.
            m_sheet->clear(r, false);
        }
        break;
    }
    case ActionPaste: pasteFromClipboard(clipboardBlock()); break;
    case ActionPrint:
    case ActionAutoPrint: print(action == ActionAutoPrint); break;
    default: break;
    }
}

// --- Files ------------------------------------------------------------------------------------

bool vaSpread::SaveToFile(const QString &path, bool dataOnly)
{
    // A data-only file would lose the formats a later load needs; the whole sheet is written.
    Q_UNUSED(dataOnly);
    // The error text is emptied before each file operation, so it holds only this call's failure.
    m_fileError.clear();
    return m_sheet->saveToFile(path, &m_fileError);
}

bool vaSpread::LoadSheetFile(const QString &path)
{
    m_fileError.clear();
    return m_sheet->loadFromFile(path, &m_fileError);
}

// --- Printing ---------------------------------------------------------------------------------

void vaSpread::print(bool fit)
{
    spread::PrintOptions options = m_print;
    options.fit = fit;

    printing::PrintService &service = printing::PrintService::instance();
    std::unique_ptr<QPrinter> own;
    // A printer handed in through m_printerDC serves one print only. The member is cleared, so the
    // next print makes its own printer.
    QPrinter *printer = m_printerDC;
    m_printerDC = nullptr;
    if (!printer) {
        own = service.newPrinter(m_printJobName);
        printer = own.get();
    } else if (!service.beginJob(*printer)) {
        printer = nullptr;
    }
    if (!printer) {
        throw basic::BasicError(basic::ErrPrinterError);
    }
    QFont font = m_view->font();
    font.setPointSizeF(9.0);
    spread::SheetPrinter sheetPrinter(*m_sheet, options, font);
    std::unique_ptr<ui::ProgressWindow> progressWindow;
    pages::PrintProgress progress = m_printProgress;
    // A progress window is made only when no progress callback is set and abort text is given. The
    // lambda holds progressWindow by reference, which stays valid because the window is reset only
    // after printing.
    if (!progress && !m_printAbortText.isEmpty()) {
        const int total = sheetPrinter.pages()->pageCount();
        progressWindow = std::make_unique<ui::ProgressWindow>(m_printAbortText, total, window());
        progress = [&progressWindow](int done, int) { return progressWindow->step(done); };
    }
    m_printCancelled = false;
    const bool printed = sheetPrinter.print(*printer, progress);
    progressWindow.reset();
    if (!printed) {
        service.discardJob(*printer);
        // A failed job is discarded. A cancel returns quietly with m_printCancelled set; any other
        // failure raises a printer error.
        m_printCancelled = sheetPrinter.cancelled();
        if (m_printCancelled) {
            return;
        }
        throw basic::BasicError(basic::ErrPrinterError);
    }
    // A PDF file that could not be written has been reported with its reason.
    service.jobFinished(*printer);
}
