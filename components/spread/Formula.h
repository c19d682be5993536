#pragma once

// Formulas of the spreadsheet engine: reading a formula's text, compiling it once into a small
// program, and writing its text back for any cell that holds it.
//
// A formula is kept as a position-independent template: relative references (A1 without "$",
// R1C1 with brackets or without a number) are stored as offsets from the cell holding the
// formula, absolute ones as fixed columns and rows. Cells whose formulas differ only by where they
// stand ("sum(H7/(1-(Q7*0.01)))" in row 7, "sum(H8/(1-(Q8*0.01)))" in row 8) share one template
// and one compiled program.
//
// The language is closed on purpose: numbers, cell references, ranges inside sum(), round(), + - * /,
// unary signs and parentheses. Nothing in it reaches a file, a program or the network.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace spread::detail {

// Longest formula text accepted, and how deeply parentheses and sum() may nest.
inline constexpr int kMaxFormulaLength = 8192;
inline constexpr int kMaxFormulaDepth = 64;
// Longest formula text a sheet file may hold. A formula written in one cell can grow once it has
// moved ("A1" becomes "A1000001" or "RC[-2]"), at most about seven times; a sheet holding such a
// formula must load again.
inline constexpr int kMaxStoredFormulaLength = 8 * kMaxFormulaLength;

struct FormulaRef {
    qint32 col = 0; // the column, or the offset from the formula's column
    qint32 row = 0;
    bool colAbs = false;
    bool rowAbs = false;
    bool r1c1 = false; // written as R1C1 (else A1)

    int colAt(int fromCol) const { return colAbs ? col : fromCol + col; }
    int rowAt(int fromRow) const { return rowAbs ? row : fromRow + row; }
};

struct FormulaOp {
    enum Code : quint8 {
        Number, // push numbers[arg]
        Ref,    // push the value of refs[arg]
        Range,  // push the sum of the range refs[arg]..refs[arg + 1]
        Add,
        Sub,
        Mul,
        Div,
        Neg,
        Sum,   // pop arg values, push their sum
        Round, // pop the decimals and the value, push the value rounded as basic::roundShown()
    };
    Code code;
    quint32 arg = 0;
};

class FormulaTemplate {
public:
    // The text of the formula as written in the cell (col, row).
    QString textAt(int col, int row) const;

    // Literal text between the references: pieces.size() == refs.size() + 1.
    std::vector<QString> pieces;
    std::vector<FormulaRef> refs;
    std::vector<FormulaOp> code;
    std::vector<double> numbers;
    // What the formula reads, each once: a cell (both indices the same) or a range, as indices
    // into refs.
    struct Read {
        quint32 first;
        quint32 last;
    };
    std::vector<Read> reads;
    int maxStack = 0;
    // Identifies the template: equal keys, equal formulas wherever they stand.
    QString key;
    // Set when the text was written in a spelling that textAt() does not reproduce (lower-case
    // letters, "R[0]", leading zeros): the template then keeps the text for the one cell it was
    // written in, and writes the usual spelling once the formula has moved.
    bool pinned = false;
    int pinnedCol = 0;
    int pinnedRow = 0;
    QString pinnedText;
};

// Reads `text` as the formula of cell (col, row). Null with a reason in `error` when the text is
// not a formula of the language or longer than `maxLength`.
std::shared_ptr<FormulaTemplate> parseFormula(QStringView text, int col, int row, QString *error = nullptr,
                                              int maxLength = kMaxFormulaLength);

} // namespace spread::detail
