#include "shell/widgets/MaskEdBox.h"

#include "components/basic/Numbers.h"

#include <QPainter>
#include <QStyleOptionFrame>

using namespace Qt::StringLiterals;

MaskEdBox::MaskEdBox(QWidget *parent) : QLineEdit(parent) {}

QString MaskEdBox::displayText() const
{
    QString typed = text();
    if (m_format == Format::None || !basic::isNumeric(typed)) {
        return typed;
    }
    const double value = basic::toNumber(typed);
    if (m_format == Format::Whole) {
        return basic::fixedText(value, 0);
    }
    // "$#,##0.00;($#,##0.00)"
    const QString amount = basic::fixedText(std::abs(value), 2, true);
    if (value < 0) {
        return u"($"_s + amount + u')';
    }
    return u'$' + amount;
}

void MaskEdBox::paintEvent(QPaintEvent *event)
{
    if (hasFocus() || m_format == Format::None || displayText() == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, displayText());
}
