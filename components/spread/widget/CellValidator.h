#pragma once

#include "components/spread/Sheet.h"

#include <QValidator>

namespace spread {

// Checks what the user types into a cell against the cell's type and settings: a whole-number
// cell takes digits (and a minus sign when negatives are allowed), a decimal cell one decimal
// character and no more decimals than it shows, a text cell the characters of its character set
// in its character case. A number outside the cell's range is never accepted; an empty entry
// (which empties the cell) always is. A text cell's maximum length is the editor's limit.
class CellValidator final : public QValidator {
    Q_OBJECT
public:
    CellValidator(const Sheet &sheet, int col, int row, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // The same check for a whole entry, as the cell at (col, row) of `sheet` would make it.
    static bool accepts(const Sheet &sheet, int col, int row, const QString &text);

private:
    State validateInteger(const QString &input) const;
    State validateFloat(const QString &input) const;
    State validateText(QString &input) const;

    CellType m_type;
    TextSettings m_text;
    FloatSettings m_float;
    IntegerSettings m_integer;
};

} // namespace spread
