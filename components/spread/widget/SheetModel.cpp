/*
 * Shows a Sheet through a Qt table model, reading cells only when asked. The sheet's cellsChanged
 * and layoutChanged signals become dataChanged, headerDataChanged and model resets. While redraw
 * is off, changes only set m_dirty, and switching it back on reports the whole grid once. Row
 * headers come from column 0. m_rowHeaderTexts remembers whether they showed texts, so vertical
 * header updates are skipped while they show plain numbers before and after.
 */
#include "components/spread/widget/SheetModel.h"

using namespace Qt::StringLiterals;

namespace spread {

SheetModel::SheetModel(QObject *parent) : QAbstractTableModel(parent) {}

void SheetModel::setSheet(Sheet *sheet)
{
    beginResetModel();
    if (m_sheet) {
        // This drops every connection from the old sheet to this model, not only the two made
        // below.
        disconnect(m_sheet, nullptr, this, nullptr);
    }
    m_sheet = sheet;
    if (m_sheet) {
        connect(m_sheet, &Sheet::cellsChanged, this, &SheetModel::onCellsChanged);
        connect(m_sheet, &Sheet::layoutChanged, this, &SheetModel::onLayoutChanged);
    }
    // This is cached before endResetModel, so the first rowHeadersMayChange compares against the
    // new sheet.
    m_rowHeaderTexts = m_sheet && rowHeadersHoldTexts();
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent has no rows.
    return (parent.isValid() || !m_sheet) ? 0 : m_sheet->maxRows();
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !m_sheet) ? 0 : m_sheet->maxCols();
}

QColor SheetModel::toQColor(BgrColor color)
{
    // Red is the low byte and blue bits 16-23. For example, 0x00FF8040 gives QColor(0x40, 0x80,
    // 0xFF).
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid()) {
        return {};
    }
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = m_sheet->text(col, row);
        // A password text cell shows one '*' per character, while EditRole still returns the real
        // text.
        if (!text.isEmpty() && m_sheet->cellType(col, row) == CellType::Text &&
            m_sheet->textSettings(col, row).password) {
            return QString(text.size(), u'*');
        }
        return text;
    }
    case Qt::EditRole: return m_sheet->text(col, row);
    case Qt::BackgroundRole: {
        const BgrColor color = m_sheet->backColor(col, row);
        // White returns no value, so the view draws its own base colour.
        return color == kWhite ? QVariant() : QVariant(toQColor(color));
    }
    case Qt::TextAlignmentRole:
        switch (m_sheet->hAlign(col, row)) {
        case HAlign::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case HAlign::Center: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case HAlign::Left: break;
        }
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_sheet || !index.isValid() || role != Qt::EditRole) {
        return false;
    }
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const QString text = value.toString();
    // A formula cell is written even when the entry equals its shown text; other cells skip an
    // unchanged entry.
    const bool hadFormula = !m_sheet->formula(col, row).isEmpty();
    if (!hadFormula && text == m_sheet->text(col, row)) {
        return true; // nothing changed: no change event
    }
    m_sheet->setText(col, row, text);
    emit userEdited(col, row);
    return true;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QString SheetModel::columnLetters(int col)
{
    QString letters;
    // Letters are counted from 1 with no zero digit. For col 28, (27 % 26) gives 'B', then n = 27
    // / 26 = 1 gives 'A', so "AB". Col 26 gives "Z", and col 0 gives an empty string.
    for (int n = col; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return letters;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_sheet || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Horizontal) {
        // Sheet row 0 holds column header texts; an empty one falls back to the letters.
        const QString text = m_sheet->text(section + 1, 0);
        return text.isEmpty() ? columnLetters(section + 1) : text;
    }
    const QString text = m_sheet->text(0, section + 1);
    return text.isEmpty() ? QString::number(section + 1) : text;
}

void SheetModel::setRedraw(bool on)
{
    if (m_redraw == on) {
        return;
    }
    m_redraw = on;
    // Only changes made while redraw was off are reported, as one range over the whole grid.
    if (on && m_dirty && rowCount() > 0 && columnCount() > 0) {
        m_dirty = false;
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowHeadersMayChange()) {
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        }
    }
}

bool SheetModel::rowHeadersHoldTexts() const
{
    return m_sheet->holdsData(0, 1, m_sheet->maxRows());
}

bool SheetModel::rowHeadersMayChange()
{
    // Telling the view costs a step for every row of the range; looking costs what column 0
    // holds. Row headers that showed their numbers and still do have not changed.
    const bool texts = rowHeadersHoldTexts();
    // If column 0 was just cleared, texts is false but the cache is true, so the headers are
    // reported once as they return to numbers; the next call reports nothing.
    const bool may = texts || m_rowHeaderTexts;
    m_rowHeaderTexts = texts;
    return may;
}

void SheetModel::onCellsChanged(const CellRange &range)
{
    if (!m_redraw) {
        m_dirty = true;
        return;
    }
    const int rows = rowCount();
    const int cols = columnCount();
    if (rows == 0 || cols == 0) {
        return;
    }
    // The range is clamped to the grid and shifted to 0-based. For example, cols 0..3 and rows
    // 2..2 on a 10-column grid give c1 = 0, c2 = 2, r1 = r2 = 1, which also touches the vertical
    // header of row 1, since col1 <= 0.
    const int c1 = std::max(range.col1, 1) - 1;
    const int c2 = std::min(range.col2, cols) - 1;
    const int r1 = std::max(range.row1, 1) - 1;
    const int r2 = std::min(range.row2, rows) - 1;
    if (c1 <= c2 && r1 <= r2) {
        emit dataChanged(index(r1, c1), index(r2, c2));
    }
    // A range starting at row 0 or above includes the column header row.
    if (range.row1 <= 0 && c1 <= c2) {
        emit headerDataChanged(Qt::Horizontal, c1, c2);
    }
    if (range.col1 <= 0 && r1 <= r2 && rowHeadersMayChange()) {
        emit headerDataChanged(Qt::Vertical, r1, r2);
    }
}

void SheetModel::onLayoutChanged()
{
    // The sheet has already changed shape; the view must forget everything it knew of it.
    beginResetModel();
    // The reset repaints everything, so a pending dirty mark has nothing left to report.
    m_dirty = false;
    m_rowHeaderTexts = rowHeadersHoldTexts();
    endResetModel();
}

} // namespace spread
