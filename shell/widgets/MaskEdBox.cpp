#include "shell/widgets/MaskEdBox.h"

#include "components/basic/Numbers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <vector>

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

int MaskEdBox::firstFreePlace() const
{
    const QString mask = inputMask();
    if (mask.isEmpty()) {
        return -1;
    }
    // The mask's places: a character of "AaNnXx90Dd#HhBb" is one the user fills, "\\" makes the
    // next one a literal, "<", ">" and "!" only switch the letter case and take no place.
    const qsizetype semicolon = mask.lastIndexOf(u';');
    const QString places = semicolon > 0 ? mask.left(semicolon) : mask;
    const QChar blank = semicolon > 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
    static const QString fillable = u"AaNnXx90Dd#HhBb"_s;
    const QString shown = QLineEdit::displayText();
    std::vector<int> free;
    int filledAfter = 0;
    int place = 0;
    for (qsizetype i = 0; i < places.size() && place < shown.size(); ++i) {
        const QChar m = places.at(i);
        if (m == u'<' || m == u'>' || m == u'!') {
            continue;
        }
        if (m == u'\\') {
            ++i;
        } else if (fillable.contains(m)) {
            if (shown.at(place) == blank) {
                free.push_back(place);
            } else {
                filledAfter = place + 1;
            }
        }
        ++place;
    }
    for (const int f : free) {
        if (f >= filledAfter) {
            return f;
        }
    }
    return static_cast<int>(shown.size());
}

void MaskEdBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    const int free = firstFreePlace();
    if (event->button() == Qt::LeftButton && free >= 0 && !hasSelectedText() && cursorPosition() > free) {
        setCursorPosition(free);
    }
}
