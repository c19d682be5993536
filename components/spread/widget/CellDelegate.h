#pragma once

#include <QStyledItemDelegate>

namespace spread {

class SheetModel;

// Edits a cell in a line editor bound by the cell's type and settings (see CellValidator): an
// entry the cell cannot take is never written to the sheet. The active cell is framed whether or
// not its grid has the focus, so a cell a command made active (the row Find found) is seen at once.
class CellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(SheetModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    SheetModel *m_model;
};

} // namespace spread
