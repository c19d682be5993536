#pragma once

#include "components/spread/Sheet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>

namespace spread {

// The table model over a Sheet for the grid's view. Model row r and column c show sheet cell
// (c + 1, r + 1); the sheet's row 0 is the horizontal header and its column 0 the vertical one.
// It keeps no copy of the cells: the view asks only for what it draws.
class SheetModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject *parent = nullptr);

    void setSheet(Sheet *sheet);
    Sheet *sheet() const { return m_sheet; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A user's edit (the delegate has checked it against the cell's type).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // While off, cell changes are not passed to the view; switching on repaints everything once.
    void setRedraw(bool on);

    // "A".."Z", "AA".. for column 1, 2, ...
    static QString columnLetters(int col);
    static QColor toQColor(BgrColor color);

signals:
    // The user changed cell (col, row) (sheet coordinates).
    void userEdited(int col, int row);

private:
    void onCellsChanged(const CellRange &range);
    void onLayoutChanged();
    // Whether the row headers may show other texts than before: column 0 holds data, or did the
    // last time this was asked.
    bool rowHeadersMayChange();
    bool rowHeadersHoldTexts() const;

    QPointer<Sheet> m_sheet;
    bool m_redraw = true;
    bool m_dirty = false;
    // Column 0 held data when last looked at: the row headers showed its texts.
    bool m_rowHeaderTexts = false;
};

} // namespace spread
