/*
 * Checks typed entries against a cell's type and settings, copied once when the validator is made.
 * validate sends a non-empty entry to the check for its type. The number checks return Invalid for
 * what more typing can never mend (a wrong character or too many digits) and Intermediate for what
 * it might (a lone sign, or a value out of range but short enough). The text check may rewrite the
 * entry into the cell's character case. accepts runs the same check on a copy of a whole entry.
 */
#include "components/spread/widget/CellValidator.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace spread {

namespace {

// Digits a number of this size needs, so that typing past every allowed value stops at once.
int digitsOf(double value)
{
    // For example, -1500.7 becomes floor(1500.7) = 1500, which is "1500", so 4 digits.
    return int(QString::number(std::floor(std::fabs(value)), 'f', 0).size());
}

} // namespace

CellValidator::CellValidator(const Sheet &sheet, int col, int row, QObject *parent)
    : QValidator(parent), m_type(sheet.cellType(col, row)), m_text(sheet.textSettings(col, row)),
      m_float(sheet.floatSettings(col, row)), m_integer(sheet.integerSettings(col, row))
{
}

bool CellValidator::accepts(const Sheet &sheet, int col, int row, const QString &text)
{
    CellValidator validator(sheet, col, row);
    // The copy is needed because validate may rewrite its input (text case) and takes it by
    // reference.
    QString copy = text;
    int pos = int(copy.size());
    return validator.validate(copy, pos) == Acceptable;
}

QValidator::State CellValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    if (input.isEmpty()) {
        return Acceptable;
    }
    switch (m_type) {
    case CellType::Integer: return validateInteger(input);
    case CellType::Float: return validateFloat(input);
    case CellType::Text: break;
    }
    return validateText(input);
}

QValidator::State CellValidator::validateInteger(const QString &input) const
{
    qsizetype start = 0;
    // input is not empty here, since validate returns early on an empty entry.
    if (input.front() == u'-') {
        if (m_integer.minimum >= 0) {
            return Invalid;
        }
        start = 1;
    }
    for (qsizetype i = start; i < input.size(); ++i) {
        // isDigit also accepts non-ASCII digits; the code limit keeps only 0-9, the ones
        // toLongLong reads.
        if (!input.at(i).isDigit() || input.at(i).unicode() > 127) {
            return Invalid;
        }
    }
    const qsizetype digits = input.size() - start;
    if (digits == 0) {
        return Intermediate;
    }
    // With minimum -50 and maximum 1000, allowed is max(2, 4) = 4. "12345" is Invalid at once,
    // while "2000" is only Intermediate.
    const int allowed = std::max(digitsOf(double(m_integer.minimum)), digitsOf(double(m_integer.maximum)));
    if (digits > allowed) {
        return Invalid;
    }
    bool ok = false;
    const qint64 value = input.toLongLong(&ok);
    if (!ok) {
        return Invalid;
    }
    return (value >= m_integer.minimum && value <= m_integer.maximum) ? Acceptable : Intermediate;
}

QValidator::State CellValidator::validateFloat(const QString &input) const
{
    qsizetype start = 0;
    if (input.front() == u'-') {
        if (m_float.minimum >= 0) {
            return Invalid;
        }
        start = 1;
    }
    int intDigits = 0;
    int decimals = 0;
    bool seenPoint = false;
    for (qsizetype i = start; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // The decimal character counts only once, and only when the cell shows decimals. With 0
        // decimals, typing it is Invalid.
        if (c == m_float.decimalChar && !seenPoint && m_float.decimals > 0) {
            seenPoint = true;
        } else if (c.isDigit() && c.unicode() <= 127) {
            (seenPoint ? decimals : intDigits) += 1;
        } else {
            return Invalid;
        }
    }
    if (decimals > m_float.decimals) {
        return Invalid;
    }
    if (intDigits > std::max(digitsOf(m_float.minimum), digitsOf(m_float.maximum))) {
        return Invalid;
    }
    // A lone "-" or decimal character may still grow into a number.
    if (intDigits + decimals == 0) {
        return Intermediate;
    }
    QString plain = input;
    plain.replace(m_float.decimalChar, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) {
        return Intermediate;
    }
    return (value >= m_float.minimum && value <= m_float.maximum) ? Acceptable : Intermediate;
}

QValidator::State CellValidator::validateText(QString &input) const
{
    // A maxLength of 0 means no limit.
    if (m_text.maxLength > 0 && input.size() > m_text.maxLength) {
        return Invalid;
    }
    for (QChar c : std::as_const(input)) {
        switch (m_text.charSet) {
        case 1: // letters
            if (!c.isLetter() && c != u' ') {
                return Invalid;
            }
            break;
        case 2: // letters and digits
            if (!c.isLetterOrNumber() && c != u' ') {
                return Invalid;
            }
            break;
        case 3: // digits
            // Unlike sets 1 and 2, a space is refused here.
            if (!c.isDigit()) {
                return Invalid;
            }
            break;
        default: break;
        }
    }
    // A charCase of 0 lowers the entry and 2 raises it. Any other value leaves it as typed.
    if (m_text.charCase == 0) {
        input = input.toLower();
    } else if (m_text.charCase == 2) {
        input = input.toUpper();
    }
    return Acceptable;
}

} // namespace spread
