/*
 * A line edit that shows a formatted number while it lacks the focus, and that steers the caret
 * and typed literals inside an input mask. places() pairs each mask position with the character
 * the base class shows there. firstFreePlace() uses it when a click lands too far right, and
 * passesFreePlace() uses it when a mask literal is typed.
 */
#include "shell/widgets/MaskEdBox.h"

#include "components/basic/Numbers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <vector>

using namespace Qt::StringLiterals;

MaskEdBox::MaskEdBox(QWidget *parent) : QLineEdit(parent) {}

QString MaskEdBox::displayText() const
{
    QString typed = text();
    // A text that basic::isNumeric refuses is shown unformatted in every format.
    if (m_format == Format::None || !basic::isNumeric(typed)) {
        return typed;
    }
    const double value = basic::toNumber(typed);
    if (m_format == Format::Whole) {
        return basic::fixedText(value, 0);
    }
    // "$#,##0.00;($#,##0.00)"
    const QString amount = basic::fixedText(std::abs(value), 2, true);
    // A negative amount loses its sign and goes in parentheses: -12.5 shows as "($12.50)".
    if (value < 0) {
        return u"($"_s + amount + u')';
    }
    return u'$' + amount;
}

void MaskEdBox::paintEvent(QPaintEvent *event)
{
    // With the focus, with no format, or with nothing to reformat, the base class paints.
    // Otherwise the panel is drawn and the formatted text is written over it in place of the typed
    // text.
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

std::vector<MaskEdBox::Place> MaskEdBox::places() const
{
    std::vector<Place> result;
    const QString mask = inputMask();
    if (mask.isEmpty()) {
        return result;
    }
    // A character of "AaNnXx90Dd#HhBb" is one the user fills, "\\" makes the next one a literal,
    // "<", ">" and "!" only switch the letter case and take no place.
    const qsizetype semicolon = mask.lastIndexOf(u';');
    // A semicolon at index 0 is not taken as the blank separator. With no separator, the blank is
    // a space.
    const QString layout = semicolon > 0 ? mask.left(semicolon) : mask;
    const QChar blank = semicolon > 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
    static const QString fillable = u"AaNnXx90Dd#HhBb"_s;
    // This is the base class's text, not this class's formatted displayText(), so each place
    // indexes the same position the caret uses.
    const QString shown = QLineEdit::displayText();
    for (qsizetype i = 0; i < layout.size() && std::ssize(result) < shown.size(); ++i) {
        const QChar m = layout.at(i);
        if (m == u'<' || m == u'>' || m == u'!') {
            continue;
        }
        const QChar here = shown.at(std::ssize(result));
        if (m == u'\\') {
            // Skips the escaped character, which becomes a literal place.
            ++i;
            result.push_back({false, false, here});
        } else if (fillable.contains(m)) {
            result.push_back({true, here == blank, here});
        } else {
            result.push_back({false, false, here});
        }
    }
    return result;
}

int MaskEdBox::firstFreePlace() const
{
    if (inputMask().isEmpty()) {
        return -1;
    }
    const std::vector<Place> all = places();
    int filledAfter = 0;
    for (int i = 0; i < std::ssize(all); ++i) {
        if (all[i].fillable && !all[i].free) {
            // filledAfter ends one past the last filled place. For "(000) 000-0000" showing "(564)
            // 5" it is 7, and place 7 is returned.
            filledAfter = i + 1;
        }
    }
    for (int i = filledAfter; i < std::ssize(all); ++i) {
        if (all[i].free) {
            return i;
        }
    }
    // With no free place after the typed ones, the caret goes to the end of the shown text.
    return static_cast<int>(QLineEdit::displayText().size());
}

bool MaskEdBox::passesFreePlace(QChar typed) const
{
    const std::vector<Place> all = places();
    // What is selected is cleared by the key before it is typed.
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selectedEnd = hasSelectedText() ? selectionEnd() : from;
    bool passed = false;
    // The result is true only when a literal equal to typed lies ahead and a free or selected
    // fillable place comes before it. Typing "-" at index 0 of an empty "(000) 000-0000" box
    // returns true, so the key is swallowed.
    for (int i = from; i < std::ssize(all); ++i) {
        if (!all[i].fillable) {
            if (all[i].shown == typed) {
                return passed;
            }
        } else if (all[i].free || i < selectedEnd) {
            passed = true;
        }
    }
    return false;
}

void MaskEdBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    const int free = firstFreePlace();
    // Only a plain left click moves the caret: a drag that selected text keeps its selection, and
    // a caret left of the free place stays where it is.
    if (event->button() == Qt::LeftButton && free >= 0 && !hasSelectedText() && cursorPosition() > free) {
        setCursorPosition(free);
    }
}

void MaskEdBox::keyPressEvent(QKeyEvent *event)
{
    // Keys whose text is not exactly one character, such as arrows, go to the base class
    // unchanged.
    if (inputMask().isEmpty() || isReadOnly() || event->text().size() != 1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar typed = event->text().at(0);
    const int digit = typed.digitValue();
    if (typed.unicode() >= 128 && digit >= 0 && digit <= 9) {
        // A replacement event carries the ASCII digit, so the mask accepts it. Its acceptance is
        // copied back to the original event.
        QKeyEvent ascii(event->type(), Qt::Key_0 + digit, event->modifiers(), QString(QChar(u'0' + digit)),
                        event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&ascii);
        event->setAccepted(ascii.isAccepted());
        return;
    }
    // Letters and digits always go to the base class.
    if (!typed.isLetterOrNumber() && passesFreePlace(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
