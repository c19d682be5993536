/*
 * Parses formula text by recursive descent into a FormulaTemplate and writes the template's text
 * back for any cell. The Parser reads the text once. It emits an op each time an operand or
 * operator is complete, so `code` comes out in postfix order, and `op` tracks the stack depth that
 * evaluation will need. Each reference is cut out of the text by addRef, which leaves the literal
 * text between references in `pieces`. Once the whole text is read, listReads gathers the distinct
 * cells and ranges, and buildKey names the template. textAt joins the pieces with each reference
 * written through appendRef for the cell asked.
 */
#include "components/spread/Formula.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace spread::detail {

namespace {

// Largest column a reference may name (three letters, "ZZZ") and largest row or offset number.
constexpr int kMaxRefCol = 18278;
// readDigits refuses any number above this, which also keeps every row and offset inside int.
// Three letters name at most 26 + 676 + 17,576 = 18,278 columns.
constexpr int kMaxRefNumber = 99999999;

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Lets number() and readRef() refuse text that runs on into a name, such as "2x" or "A1B".
bool continuesName(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'$';
}

// Bijective base 26: column 28 gives d = 27 % 26 = 1 ("B"), then col = 27 / 26 = 1 and d = 0
// ("A"), so "AB". Zero or below writes nothing.
void appendColumnLetters(QString &out, int col)
{
    QString letters;
    while (col > 0) {
        const int d = (col - 1) % 26;
        letters.prepend(QChar(u'A' + d));
        col = (col - 1) / 26;
    }
    out += letters;
}

// An absolute part writes its number ("R5"), a relative one its offset in brackets ("C[-2]"). A
// relative offset of 0 writes the letter alone ("R").
void appendR1C1Part(QString &out, QChar letter, bool abs, int value)
{
    out += letter;
    if (abs) {
        out += QString::number(value);
    } else if (value != 0) {
        out += u'[' + QString::number(value) + u']';
    }
}

// Column 471, "RC": a relative A1 reference to it ("RC3") reads as R1C1.
constexpr int kColumnRC = 18 * 26 + 3;

// A1 references are checked at the cell they are written for. An R1C1 reference needs no check,
// because it is written from the stored offset or number.
void appendRef(QString &out, const FormulaRef &ref, int col, int row)
{
    if (!ref.r1c1) {
        const int c = ref.colAt(col);
        const int r = ref.rowAt(row);
        // Only a reference with both parts relative can be misread, since readRef tries R1C1
        // first. "$RC3" starts with "$", and in "RC$3" the "$" ends the R1C1 reading.
        const bool readsAsR1C1 = c == kColumnRC && !ref.colAbs && !ref.rowAbs;
        if (c >= 1 && c <= kMaxRefCol && r >= 0 && r <= kMaxRefNumber && !readsAsR1C1) {
            if (ref.colAbs) {
                out += u'$';
            }
            appendColumnLetters(out, c);
            if (ref.rowAbs) {
                out += u'$';
            }
            out += QString::number(r);
            return;
        }
        // An A1 reference moved where A1 cannot name it, or where its A1 text would read as
        // another reference: written in R1C1, which names it.
    }
    // For a relative part the stored value is the offset, and for an absolute one it is the
    // number, which is exactly what R1C1 writes.
    appendR1C1Part(out, u'R', ref.rowAbs, ref.row);
    appendR1C1Part(out, u'C', ref.colAbs, ref.col);
}

// Used once per text. It is built with the cell the text stands in, so relative A1 references can
// be stored as offsets from that cell.
class Parser {
public:
    Parser(QStringView text, int col, int row, int maxLength)
        : m_s(text), m_col(col), m_row(row), m_maxLength(maxLength)
    {
    }

    // On failure the template is dropped and only the first reason is reported, and only when
    // `error` is given.
    std::shared_ptr<FormulaTemplate> run(QString *error)
    {
        m_t = std::make_shared<FormulaTemplate>();
        const bool ok = parseAll();
        if (!ok) {
            if (error) {
                *error = m_error;
            }
            return nullptr;
        }
        // The text after the last reference completes pieces.size() == refs.size() + 1. This must
        // happen before buildKey, whose textAt call joins the pieces.
        m_t->pieces.push_back(m_s.mid(m_pieceStart).toString());
        m_t->maxStack = m_maxStack;
        listReads();
        buildKey();
        return std::move(m_t);
    }

private:
    // The first failure's reason is kept, so the outer callers that fail in turn do not replace
    // it.
    bool fail(const QString &why)
    {
        if (m_error.isEmpty()) {
            m_error = why;
        }
        return false;
    }
    bool failHere() { return fail(u"Unexpected text at position %1 of the formula."_s.arg(m_pos + 1)); }

    // Past the end it returns a null QChar, which is no digit, letter or operator, so every
    // scanning loop stops there.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_s.size() ? m_s.at(m_pos + ahead) : QChar();
    }

    void skipSpace()
    {
        while (m_pos < m_s.size() && (m_s.at(m_pos) == u' ' || m_s.at(m_pos) == u'\t')) {
            ++m_pos;
        }
    }

    // Operands push one value and binary operators pop two and push one (-1). Neg leaves the depth
    // as it is. maxStack records the deepest point evaluation will reach.
    void op(FormulaOp::Code code, quint32 arg, int stackDelta)
    {
        m_t->code.push_back({code, arg});
        m_stack += stackDelta;
        m_maxStack = std::max(m_maxStack, m_stack);
    }

    // Every call that succeeds is matched by a `--m_depth` in its caller. On failure the count is
    // left as it is, since parsing stops.
    bool enter()
    {
        if (++m_depth > kMaxFormulaDepth) {
            return fail(u"The formula is nested too deeply."_s);
        }
        return true;
    }

    // The length is checked before any parsing. The leading "=" is optional, and everything up to
    // the end must belong to the formula, so "A1 B1" fails at "B1".
    bool parseAll()
    {
        if (m_s.size() > m_maxLength) {
            return fail(u"The formula is too long."_s);
        }
        skipSpace();
        if (peek() == u'=') {
            ++m_pos;
        }
        if (!expr()) {
            return false;
        }
        skipSpace();
        if (m_pos != m_s.size()) {
            return failHere();
        }
        return true;
    }

    // One level of left-associative operators: operand (operator operand)*.
    bool operands(QChar first, FormulaOp::Code firstCode, QChar second, FormulaOp::Code secondCode,
                  bool (Parser::*operand)())
    {
        // The left operand is emitted before the loop, so "8-2-1" gives 8 2 Sub 1 Sub, which is (8
        // - 2) - 1 = 5.
        if (!(this->*operand)()) {
            return false;
        }
        for (;;) {
            skipSpace();
            const QChar c = peek();
            if (c != first && c != second) {
                return true;
            }
            ++m_pos;
            if (!(this->*operand)()) {
                return false;
            }
            // The operator follows its right operand, which keeps the code in postfix order.
            op(c == first ? firstCode : secondCode, 0, -1);
        }
    }

    // Every parenthesis and function argument passes through here, so its depth counts towards
    // kMaxFormulaDepth.
    bool expr()
    {
        if (!enter() || !operands(u'+', FormulaOp::Add, u'-', FormulaOp::Sub, &Parser::term)) {
            return false;
        }
        --m_depth;
        return true;
    }

    // Terms are the operands of expr, so * and / bind tighter than + and -.
    bool term() { return operands(u'*', FormulaOp::Mul, u'/', FormulaOp::Div, &Parser::unary); }

    // Signs bind tighter than * and /, so "-2*3" is Neg(2) times 3. Chained signs such as "--3"
    // recurse and count towards the depth.
    bool unary()
    {
        skipSpace();
        const QChar c = peek();
        if (c == u'-' || c == u'+') {
            ++m_pos;
            if (!enter() || !unary()) {
                return false;
            }
            --m_depth;
            // A unary "+" emits nothing.
            if (c == u'-') {
                op(FormulaOp::Neg, 0, 0);
            }
            return true;
        }
        return primary();
    }

    bool primary()
    {
        skipSpace();
        const QChar c = peek();
        if (c == u'(') {
            ++m_pos;
            return exprBefore(u')');
        }
        if (isAsciiDigit(c) || c == u'.') {
            return number();
        }
        if (isAsciiLetter(c) || c == u'$') {
            // Function names are tried before references, and only when a "(" follows, as
            // atFunction requires.
            if (atFunction(u"sum")) {
                return sum();
            }
            if (atFunction(u"round")) {
                return round();
            }
            FormulaRef ref;
            qsizetype end = 0;
            if (!readRef(m_pos, &ref, &end)) {
                return failHere();
            }
            addRef(ref, m_pos, end);
            // addRef has just appended the reference, so its index is the last one.
            op(FormulaOp::Ref, quint32(m_t->refs.size() - 1), 1);
            return true;
        }
        return failHere();
    }

    // Accepts "12", "1.5", ".5" and "5.", but not "." alone, since at least one digit is required.
    bool number()
    {
        const qsizetype start = m_pos;
        bool digits = false;
        while (isAsciiDigit(peek())) {
            ++m_pos;
            digits = true;
        }
        if (peek() == u'.') {
            ++m_pos;
            while (isAsciiDigit(peek())) {
                ++m_pos;
                digits = true;
            }
        }
        if (!digits) {
            return failHere();
        }
        // The "e" is taken only when digits follow it, directly or after a sign. "2e" leaves the
        // "e", and then continuesName refuses it.
        if ((peek() == u'e' || peek() == u'E') &&
            (isAsciiDigit(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isAsciiDigit(peek(2))))) {
            m_pos += 2;
            while (isAsciiDigit(peek())) {
                ++m_pos;
            }
        }
        if (continuesName(peek())) {
            return failHere();
        }
        bool ok = false;
        const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
        // A value too large for a double, such as "1e999", is refused here.
        if (!ok || !std::isfinite(v)) {
            return fail(u"A number of the formula is out of range."_s);
        }
        m_t->numbers.push_back(v);
        op(FormulaOp::Number, quint32(m_t->numbers.size() - 1), 1);
        return true;
    }

    // Whether the function `name` (any letter case) followed by "(" stands here.
    bool atFunction(QStringView name) const
    {
        if (m_pos + name.size() > m_s.size() ||
            m_s.mid(m_pos, name.size()).compare(name, Qt::CaseInsensitive) != 0) {
            return false;
        }
        // Spaces and tabs may stand between the name and its "(", so "SUM (" is accepted.
        qsizetype p = m_pos + name.size();
        while (p < m_s.size() && (m_s.at(p) == u' ' || m_s.at(p) == u'\t')) {
            ++p;
        }
        return p < m_s.size() && m_s.at(p) == u'(';
    }

    // Past the function's name and its "(".
    bool openFunction(qsizetype nameLength)
    {
        m_pos += nameLength;
        skipSpace();
        // atFunction has already confirmed that the "(" stands here.
        ++m_pos; // "("
        return enter();
    }

    // An expression followed by `next`, which is passed.
    bool exprBefore(QChar next)
    {
        if (!expr()) {
            return false;
        }
        skipSpace();
        if (peek() != next) {
            return failHere();
        }
        ++m_pos;
        return true;
    }

    // round(value, decimals): two expressions.
    bool round()
    {
        // Both arguments are full expressions. Round then pops the decimals and the value and
        // pushes one result, so the depth changes by -1.
        if (!openFunction(5) || !exprBefore(u',') || !exprBefore(u')')) {
            return false;
        }
        --m_depth;
        op(FormulaOp::Round, 0, -1);
        return true;
    }

    // Each argument is either a range "A1:B3" or an expression. An empty "sum()" fails, because
    // expr finds ")" where an operand must stand.
    bool sum()
    {
        if (!openFunction(3)) {
            return false;
        }
        quint32 count = 0;
        for (;;) {
            skipSpace();
            FormulaRef first;
            qsizetype firstEnd = 0;
            const qsizetype firstStart = m_pos;
            bool range = false;
            // readRef leaves m_pos alone, so a reference with no ":" after it is read again by
            // expr below as an ordinary operand.
            if (readRef(m_pos, &first, &firstEnd)) {
                qsizetype p = firstEnd;
                while (p < m_s.size() && (m_s.at(p) == u' ' || m_s.at(p) == u'\t')) {
                    ++p;
                }
                range = p < m_s.size() && m_s.at(p) == u':';
                if (range) {
                    addRef(first, firstStart, firstEnd);
                    m_pos = p + 1;
                    skipSpace();
                    FormulaRef second;
                    qsizetype secondEnd = 0;
                    if (!readRef(m_pos, &second, &secondEnd)) {
                        return failHere();
                    }
                    addRef(second, m_pos, secondEnd);
                    // Both ends were added in order, so the range's first end is the next-to-last
                    // reference. The piece between them keeps the ":" and its spaces.
                    op(FormulaOp::Range, quint32(m_t->refs.size() - 2), 1);
                }
            }
            if (!range && !expr()) {
                return false;
            }
            ++count;
            skipSpace();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() == u')') {
                ++m_pos;
                break;
            }
            return failHere();
        }
        --m_depth;
        // Pops one value for each argument and pushes the sum. For "sum(A1:A3, 2)", Range (+1),
        // Number (+1) and Sum with 2 (-1) leave one value.
        op(FormulaOp::Sum, count, 1 - int(count));
        return true;
    }

    // A bracketed offset "[-2]", a number "19", or nothing (offset 0) after "R" or "C".
    bool readR1C1Part(qsizetype *p, bool *abs, int *value) const
    {
        // "[]" fails because readDigits needs a digit. "[+3]" reads as 3, and a number above
        // kMaxRefNumber fails.
        if (*p < m_s.size() && m_s.at(*p) == u'[') {
            qsizetype q = *p + 1;
            bool negative = false;
            if (q < m_s.size() && (m_s.at(q) == u'-' || m_s.at(q) == u'+')) {
                negative = m_s.at(q) == u'-';
                ++q;
            }
            int v = 0;
            if (!readDigits(&q, &v) || q >= m_s.size() || m_s.at(q) != u']') {
                return false;
            }
            *p = q + 1;
            *abs = false;
            *value = negative ? -v : v;
            return true;
        }
        if (*p < m_s.size() && isAsciiDigit(m_s.at(*p))) {
            *abs = true;
            return readDigits(p, value);
        }
        *abs = false;
        *value = 0;
        return true;
    }

    // Stops as soon as the value passes kMaxRefNumber. It reports failure when no digit was read,
    // and accepts leading zeros ("A007" is row 7).
    bool readDigits(qsizetype *p, int *value) const
    {
        qint64 v = 0;
        const qsizetype start = *p;
        while (*p < m_s.size() && isAsciiDigit(m_s.at(*p))) {
            v = v * 10 + (m_s.at(*p).unicode() - u'0');
            if (v > kMaxRefNumber) {
                return false;
            }
            ++*p;
        }
        *value = int(v);
        return *p > start;
    }

    // A reference at `start`, in R1C1 ("R1C19", "RC[-1]", "R[-2]C19") or A1 ("H7", "$H$7").
    bool readRef(qsizetype start, FormulaRef *ref, qsizetype *end) const
    {
        // R1C1 is tried first. It must be followed by something that cannot continue a name, so
        // "RC1X" is not taken as R1C1.
        if (start < m_s.size() && (m_s.at(start) == u'R' || m_s.at(start) == u'r')) {
            qsizetype p = start + 1;
            FormulaRef r;
            r.r1c1 = true;
            if (readR1C1Part(&p, &r.rowAbs, &r.row) && p < m_s.size() &&
                (m_s.at(p) == u'C' || m_s.at(p) == u'c')) {
                ++p;
                if (readR1C1Part(&p, &r.colAbs, &r.col) && !(p < m_s.size() && continuesName(m_s.at(p)))) {
                    *ref = r;
                    *end = p;
                    return true;
                }
            }
        }
        // The A1 reading is reached when the R1C1 one fails, as "R5" does (no "C"), and reads it
        // as column R, row 5.
        qsizetype p = start;
        FormulaRef r;
        if (p < m_s.size() && m_s.at(p) == u'$') {
            r.colAbs = true;
            ++p;
        }
        int col = 0;
        int letters = 0;
        while (p < m_s.size() && isAsciiLetter(m_s.at(p))) {
            if (++letters > 3) {
                return false;
            }
            // Letters count bijectively from 1: "AB" gives 1 * 26 + 2 = 28. Lower case counts as
            // upper.
            col = col * 26 + (m_s.at(p).toUpper().unicode() - u'A' + 1);
            ++p;
        }
        if (letters == 0) {
            return false;
        }
        if (p < m_s.size() && m_s.at(p) == u'$') {
            r.rowAbs = true;
            ++p;
        }
        int row = 0;
        if (!readDigits(&p, &row) || (p < m_s.size() && continuesName(m_s.at(p)))) {
            return false;
        }
        // Relative parts become offsets. "H7" read in column 10, row 5 stores column -2 and row 2,
        // and textAt(10, 6) writes it back as "H8".
        r.col = r.colAbs ? col : col - m_col;
        r.row = r.rowAbs ? row : row - m_row;
        *ref = r;
        *end = p;
        return true;
    }

    // The literal text since the last reference becomes a piece, and the reference's own text is
    // skipped.
    void addRef(const FormulaRef &ref, qsizetype start, qsizetype end)
    {
        m_t->pieces.push_back(m_s.mid(m_pieceStart, start - m_pieceStart).toString());
        m_t->refs.push_back(ref);
        m_pieceStart = end;
        m_pos = end;
    }

    // Each Ref reads one cell, and each Range reads the pair of references it starts at. Reads are
    // compared by what they name, not by their index or spelling, so "A1" and "RC" in cell A1 are
    // one read.
    void listReads()
    {
        const auto &refs = m_t->refs;
        auto key = [&refs](const FormulaTemplate::Read &r) {
            const FormulaRef &a = refs[r.first];
            const FormulaRef &b = refs[r.last];
            return std::tuple(a.col, a.row, a.colAbs, a.rowAbs, b.col, b.row, b.colAbs, b.rowAbs);
        };
        auto &reads = m_t->reads;
        for (const FormulaOp &o : m_t->code) {
            if (o.code == FormulaOp::Ref || o.code == FormulaOp::Range) {
                reads.push_back({o.arg, o.code == FormulaOp::Range ? o.arg + 1 : o.arg});
            }
        }
        // "A1+A1" reads A1 once.
        std::sort(reads.begin(), reads.end(), [&](const auto &x, const auto &y) { return key(x) < key(y); });
        // std::unique removes only neighbours, which is why the reads are sorted by the same key
        // first. The sort leaves them in key order, not text order.
        reads.erase(std::unique(reads.begin(), reads.end(),
                                [&](const auto &x, const auto &y) { return key(x) == key(y); }),
                    reads.end());
    }

    // Pieces of a formula that parses hold only the language's own characters, so QChar(1) and
    // QChar(2) cannot occur in them and mark where a reference or a pinned text begins.
    void buildKey()
    {
        QString key;
        for (size_t i = 0; i < m_t->pieces.size(); ++i) {
            key += m_t->pieces[i];
            if (i < m_t->refs.size()) {
                const FormulaRef &r = m_t->refs[i];
                // Lower case marks an absolute part, upper case a relative one, and the last
                // letter the spelling. R1C1 is part of the key because it decides how textAt
                // writes the reference.
                key += QChar(1) + QString::number(r.col) + (r.colAbs ? u'c' : u'C') + QString::number(r.row) +
                       (r.rowAbs ? u'r' : u'R') + (r.r1c1 ? u'1' : u'A');
            }
        }
        // Written in a spelling of its own: keep the text for the cell it was written in.
        if (m_t->textAt(m_col, m_row) != m_s) {
            // textAt was called before `pinned` is set, so the comparison is against the rebuilt
            // text.
            m_t->pinned = true;
            m_t->pinnedCol = m_col;
            m_t->pinnedRow = m_row;
            m_t->pinnedText = m_s.toString();
            // A pinned template shares its key only with the same text written in the same cell.
            key += QChar(2) + QString::number(m_col) + u',' + QString::number(m_row) + QChar(2) + m_s;
        }
        m_t->key = key;
    }

    QStringView m_s;
    int m_col;
    int m_row;
    int m_maxLength;
    qsizetype m_pos = 0;
    // Start of the literal text not yet stored in `pieces`.
    qsizetype m_pieceStart = 0;
    int m_depth = 0;
    // Depth of the evaluation stack after the code emitted so far.
    int m_stack = 0;
    int m_maxStack = 0;
    QString m_error;
    std::shared_ptr<FormulaTemplate> m_t;
};

} // namespace

// Away from its cell, a pinned template writes the rebuilt spelling like any other.
QString FormulaTemplate::textAt(int col, int row) const
{
    if (pinned && col == pinnedCol && row == pinnedRow) {
        return pinnedText;
    }
    QString out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        out += pieces[i];
        if (i < refs.size()) {
            appendRef(out, refs[i], col, row);
        }
    }
    return out;
}

// Every call parses with a Parser of its own, and the caller gets a newly made template.
std::shared_ptr<FormulaTemplate> parseFormula(QStringView text, int col, int row, QString *error,
                                              int maxLength)
{
    return Parser(text, col, row, maxLength).run(error);
}

} // namespace spread::detail
