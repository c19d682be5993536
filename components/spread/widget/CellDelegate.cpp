/*
 * Draws each cell as the default delegate does and frames the view's current cell. It edits a cell
 * in a frameless line editor whose validator and limits come from the cell's type and settings.
 * setEditorData fills the editor and stores the text it started with as the "original" property.
 * setModelData writes back only an entry the validator calls Acceptable that also differs from
 * that starting text, so an unfinished or untouched edit never reaches the model. Model indexes
 * count from 0 and sheet cells from 1, hence the +1 on every column and row.
 */
#include "components/spread/widget/CellDelegate.h"

#include "components/spread/widget/CellValidator.h"
#include "components/spread/widget/SheetModel.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>

namespace spread {

CellDelegate::CellDelegate(SheetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model)
{
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // option.widget may be null or not a view; then no frame is drawn, as for every cell that is
    // not the view's current index.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (view == nullptr || view->currentIndex() != index) {
        return;
    }
    // Inside the cell, so repainting the cell when the active cell moves on removes it.
    const QRect frame = option.rect.adjusted(1, 1, -2, -2);
    // A cell three pixels or less wide or high leaves nothing to frame.
    if (frame.isEmpty()) {
        return;
    }
    // Saving and restoring keeps this pen and the empty brush from leaking into the next cell
    // painted.
    painter->save();
    // The Active group keeps the highlight colour when the grid lacks focus.
    QPen pen(option.palette.color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->restore();
}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    Q_UNUSED(option);
    Sheet *sheet = m_model->sheet();
    // With no sheet, returning null means no editor opens.
    if (!sheet) {
        return nullptr;
    }
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The validator is parented to the editor, so it goes when the editor does.
    editor->setValidator(new CellValidator(*sheet, col, row, editor));
    if (sheet->cellType(col, row) == CellType::Text) {
        const TextSettings settings = sheet->textSettings(col, row);
        if (settings.maxLength > 0) {
            editor->setMaxLength(settings.maxLength);
        }
        if (settings.password) {
            editor->setEchoMode(QLineEdit::Password);
        }
    } else {
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return editor;
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    Sheet *sheet = m_model->sheet();
    if (!line || !sheet) {
        return;
    }
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    QString text = sheet->text(col, row);
    if (sheet->cellType(col, row) == CellType::Float) {
        // Edit the plain number, not its display with currency and thousands marks.
        bool ok = false;
        const double value = sheet->number(col, row, &ok);
        // If the value cannot be read, or the cell is empty, the displayed text is edited as it
        // stands. For example, 1234.5 with 2 decimals and ',' becomes "1234,50".
        if (ok && !text.isEmpty()) {
            const FloatSettings settings = sheet->floatSettings(col, row);
            text = QString::number(value, 'f', settings.decimals);
            text.replace(u'.', settings.decimalChar);
        }
    }
    line->setText(text);
    line->setProperty("original", text);
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        return;
    }
    QString text = line->text();
    int pos = int(text.size());
    const QValidator *validator = line->validator();
    // Intermediate is refused as well, so a lone "-" or an out-of-range number leaves the cell as
    // it was.
    if (validator && validator->validate(text, pos) != QValidator::Acceptable) {
        return; // the cell keeps what it had
    }
    if (text == line->property("original").toString()) {
        return; // opened and left unchanged: no change event
    }
    model->setData(index, text, Qt::EditRole);
}

} // namespace spread
