#include "components/spread/SheetData.h"

#include "components/spread/CellText.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace spread::detail {

namespace {

const Cell kEmptyCell{};

} // namespace

size_t qHash(const Format &f, size_t seed)
{
    seed = qHashMulti(seed, quint8(f.type), quint8(f.align), f.back, f.text.charSet, f.text.charCase,
                      f.text.multiLine, f.text.password, f.text.maxLength);
    seed = qHashMulti(seed, f.flt.decimals, f.flt.minimum, f.flt.maximum, f.flt.showCurrency,
                      f.flt.currencyChar, f.flt.decimalChar, f.flt.thousandsChar, f.flt.showThousands);
    return qHashMulti(seed, f.integer.minimum, f.integer.maximum);
}

quint32 FormatTable::intern(const Format &f)
{
    const auto it = m_index.constFind(f);
    if (it != m_index.constEnd()) {
        return it.value();
    }
    const auto i = quint32(m_list.size());
    m_list.push_back(f);
    m_index.insert(f, i);
    return i;
}

quint32 FormulaTable::intern(std::shared_ptr<FormulaTemplate> t)
{
    const auto it = m_index.constFind(t->key);
    if (it != m_index.constEnd()) {
        return it.value();
    }
    const auto i = quint32(m_list.size());
    m_index.insert(t->key, i);
    m_list.push_back(std::move(t));
    return i;
}

const Cell &SheetData::cell(int col, int row) const
{
    const Chunk *ch = chunk(col, row);
    return ch ? ch->cells[size_t(row & kChunkMask)] : kEmptyCell;
}

QStringView SheetData::textOf(int col, int row) const
{
    const Chunk *ch = chunk(col, row);
    if (!ch) {
        return {};
    }
    const Cell &c = ch->cells[size_t(row & kChunkMask)];
    return isText(c.kind()) ? ch->textOf(c) : QStringView();
}

Chunk &SheetData::writableChunk(int col, int row)
{
    auto &chunks = columns[size_t(col)].chunks;
    const size_t ci = size_t(row) >> kChunkShift;
    if (ci >= chunks.size()) {
        chunks.resize(ci + 1);
    }
    auto &p = chunks[ci];
    if (!p) {
        p = std::make_shared<Chunk>();
    } else if (p.use_count() > 1) {
        p = std::make_shared<Chunk>(*p);
    }
    return *p;
}

void SheetData::releaseContent(Chunk &ch, Cell &c)
{
    const Kind old = c.kind();
    if (old == Kind::Empty) {
        return;
    }
    if (isText(old)) {
        ch.garbage += quint32(ch.textOf(c).size()) + 2;
    }
    if (isFormula(old)) {
        --ch.formulas;
        --formulaCount;
    }
    --ch.data;
    c.num = 0;
    c.aux = 0;
    c.setKind(Kind::Empty);
}

void SheetData::compact(Chunk &ch)
{
    std::vector<char16_t> fresh;
    fresh.reserve(ch.arena.size() - ch.garbage);
    for (Cell &c : ch.cells) {
        if (isText(c.kind())) {
            const char16_t *p = ch.arena.data() + c.aux;
            const size_t len = size_t(p[0]) | (size_t(p[1]) << 16);
            c.aux = quint32(fresh.size());
            fresh.insert(fresh.end(), p, p + len + 2);
        }
    }
    ch.arena = std::move(fresh);
    ch.garbage = 0;
}

void SheetData::putContent(int col, int row, Kind kind, double num, quint32 aux, QStringView text)
{
    if (kind == Kind::Empty && cell(col, row).kind() == Kind::Empty) {
        return;
    }
    Chunk &ch = writableChunk(col, row);
    Cell &c = ch.cells[size_t(row & kChunkMask)];
    releaseContent(ch, c);
    if (kind == Kind::Empty) {
        return;
    }
    if (isText(kind) && ch.garbage > 4096 && ch.garbage * 2 > ch.arena.size()) {
        compact(ch); // before this cell becomes a text cell again
    }
    c.num = num;
    c.aux = aux;
    c.setKind(kind);
    ++ch.data;
    if (isFormula(kind)) {
        ++ch.formulas;
        ++formulaCount;
    } else if (isText(kind)) {
        const auto len = quint32(std::min<qsizetype>(text.size(), kMaxTextLength));
        c.aux = quint32(ch.arena.size());
        ch.arena.push_back(char16_t(len & 0xFFFF));
        ch.arena.push_back(char16_t(len >> 16));
        ch.arena.insert(ch.arena.end(), text.utf16(), text.utf16() + len);
    }
}

void SheetData::putFormat(int col, int row, quint32 format)
{
    if (cell(col, row).format() == format) {
        return;
    }
    writableChunk(col, row).cells[size_t(row & kChunkMask)].setFormat(format);
}

void SheetData::putCell(int col, int row, const Cell &src, QStringView text)
{
    putContent(col, row, src.kind(), src.num, src.aux, text);
    putFormat(col, row, src.format());
}

void SheetData::putText(int col, int row, QStringView text)
{
    double v = 0;
    const bool numeric = readNumber(text, &v);
    putContent(col, row, numeric ? Kind::TextNumber : Kind::Text, numeric ? v : 0, 0, text);
}

void SheetData::resize(int cols, int rows)
{
    cols = std::clamp(cols, 0, kMaxSheetCols);
    rows = std::clamp(rows, 0, kMaxSheetRows);
    auto dropFormulas = [this](const std::shared_ptr<Chunk> &ch) {
        if (ch) {
            formulaCount -= ch->formulas;
        }
    };
    for (size_t c = size_t(cols) + 1; c < columns.size(); ++c) {
        for (const auto &ch : columns[c].chunks) {
            dropFormulas(ch);
        }
    }
    columns.resize(size_t(cols) + 1);
    const bool fresh = colInfo.empty();
    colInfo.resize(size_t(cols) + 1);
    if (fresh) {
        colInfo[0].width = kDefaultRowHeaderWidth;
    }
    if (rows < maxRows) {
        const size_t keep = (size_t(rows) >> kChunkShift) + 1;
        for (int c = 0; c <= cols; ++c) {
            auto &chunks = columns[size_t(c)].chunks;
            for (size_t ci = keep; ci < chunks.size(); ++ci) {
                dropFormulas(chunks[ci]);
            }
            if (chunks.size() > keep) {
                chunks.resize(keep);
            }
            const int last = std::min(maxRows, int(keep) * kChunkRows - 1);
            for (int r = rows + 1; r <= last && size_t(r >> kChunkShift) < chunks.size(); ++r) {
                putContent(c, r, Kind::Empty, 0, 0, {});
                putFormat(c, r, 0);
            }
        }
    }
    maxCols = cols;
    maxRows = rows;
}

void SheetData::permuteRows(int col, int first, const std::vector<int> &source)
{
    struct Snap {
        Cell cell;
        size_t textAt = 0;
        size_t textLen = 0;
    };
    std::vector<Snap> snaps(source.size());
    std::vector<char16_t> texts;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] < 0) {
            continue;
        }
        snaps[i].cell = cell(col, source[i]);
        if (isText(snaps[i].cell.kind())) {
            const QStringView t = textOf(col, source[i]);
            snaps[i].textAt = texts.size();
            snaps[i].textLen = size_t(t.size());
            texts.insert(texts.end(), t.utf16(), t.utf16() + t.size());
        }
    }
    for (size_t i = 0; i < snaps.size(); ++i) {
        const Snap &s = snaps[i];
        putCell(col, first + int(i), s.cell, QStringView(texts.data() + s.textAt, qsizetype(s.textLen)));
    }
}

bool SheetData::rowsHoldData(int col1, int col2, int row1, int row2) const
{
    for (int c = std::max(col1, 0); c <= std::min(col2, maxCols); ++c) {
        if (columns[size_t(c)].chunks.empty()) {
            continue;
        }
        for (int r = std::max(row1, 0); r <= std::min(row2, maxRows); ++r) {
            const Chunk *ch = chunk(c, r);
            if (!ch || ch->data == 0) {
                r |= kChunkMask; // nothing in this chunk: skip to its end
                continue;
            }
            if (ch->cells[size_t(r & kChunkMask)].kind() != Kind::Empty) {
                return true;
            }
        }
    }
    return false;
}

int SheetData::lastDataRow() const
{
    int last = 0;
    for (int c = 1; c <= maxCols; ++c) {
        const auto &chunks = columns[size_t(c)].chunks;
        for (size_t ci = chunks.size(); ci-- > 0;) {
            const Chunk *ch = chunks[ci].get();
            if (!ch || ch->data == 0) {
                continue;
            }
            if (int(ci << kChunkShift) + kChunkRows - 1 <= last) {
                break;
            }
            for (int i = kChunkRows - 1; i >= 0; --i) {
                const int row = int(ci << kChunkShift) + i;
                if (row <= last) {
                    break;
                }
                if (row >= 1 && ch->cells[size_t(i)].kind() != Kind::Empty) {
                    last = row;
                    break;
                }
            }
            break;
        }
    }
    return last;
}

int SheetData::lastDataCol() const
{
    for (int c = maxCols; c >= 1; --c) {
        if (rowsHoldData(c, c, 1, maxRows)) {
            return c;
        }
    }
    return 0;
}

QString SheetData::numberText(const Format &f, double value) const
{
    switch (f.type) {
    case CellType::Float: return floatText(value, f.flt);
    case CellType::Integer: return integerText(value);
    case CellType::Text: break;
    }
    return plainNumberText(value);
}

QString SheetData::displayText(int col, int row) const
{
    const Cell &c = cell(col, row);
    switch (c.kind()) {
    case Kind::Empty: return {};
    case Kind::Text: return textOf(col, row).toString();
    case Kind::TextNumber: {
        const Format &f = formats.at(c.format());
        return f.type == CellType::Text ? textOf(col, row).toString() : numberText(f, c.num);
    }
    case Kind::Number:
    case Kind::Formula: return numberText(formats.at(c.format()), c.num);
    case Kind::FormulaError: return kFormulaError;
    }
    return {};
}

// --- Recalculation ---

namespace {

struct Value {
    double v = 0;
    bool err = false;
};

enum State : quint8 { Pending = 0, Running = 1, Done = 2 };

// Evaluates every formula once, each after the formulas it reads. A formula that reads itself
// through a chain of formulas (a cycle), divides by zero, overflows or reads outside the sheet
// gets the error value; formulas reading an error value get it too. The order is kept on an
// explicit stack, so long chains of formulas need no deep recursion.
class Recalc {
public:
    explicit Recalc(SheetData &d) : m_d(d), m_state(d.columns.size()) {}

    void run()
    {
        for (size_t c = 0; c < m_d.columns.size(); ++c) {
            const auto &chunks = m_d.columns[c].chunks;
            m_state[c].resize(chunks.size());
            for (size_t ci = 0; ci < chunks.size(); ++ci) {
                if (chunks[ci] && chunks[ci]->formulas > 0) {
                    m_state[c][ci] = std::make_unique<quint8[]>(kChunkRows); // all Pending
                }
            }
        }
        for (size_t c = 0; c < m_state.size(); ++c) {
            for (size_t ci = 0; ci < m_state[c].size(); ++ci) {
                if (!m_state[c][ci]) {
                    continue;
                }
                for (int i = 0; i < kChunkRows; ++i) {
                    const int row = int(ci << kChunkShift) + i;
                    if (m_state[c][ci][size_t(i)] == Pending && isFormula(m_d.cell(int(c), row).kind())) {
                        settle(int(c), row);
                    }
                }
            }
        }
    }

private:
    quint8 *stateOf(int col, int row)
    {
        const auto &v = m_state[size_t(col)];
        const size_t ci = size_t(row) >> kChunkShift;
        return ci < v.size() && v[ci] ? &v[ci][size_t(row & kChunkMask)] : nullptr;
    }

    void settle(int col, int row)
    {
        m_stack.push_back({col, row});
        while (!m_stack.empty()) {
            const auto [c, r] = m_stack.back();
            quint8 *st = stateOf(c, r);
            if (*st == Done) {
                m_stack.pop_back();
                continue;
            }
            *st = Running;
            const size_t before = m_stack.size();
            const Value v = evaluate(c, r);
            if (m_stack.size() > before) {
                continue; // formulas it reads come first; then it is evaluated again
            }
            store(c, r, v);
            *st = Done;
            m_stack.pop_back();
        }
    }

    void store(int col, int row, Value v)
    {
        const Kind kind = v.err ? Kind::FormulaError : Kind::Formula;
        const double num = v.err ? 0 : v.v;
        const Cell &cur = m_d.cell(col, row);
        if (cur.kind() == kind && std::bit_cast<quint64>(cur.num) == std::bit_cast<quint64>(num)) {
            return; // unchanged: a chunk shared with a copy of the sheet stays shared
        }
        Cell &c = m_d.writableChunk(col, row).cells[size_t(row & kChunkMask)];
        c.setKind(kind);
        c.num = num;
    }

    Value read(int col, int row)
    {
        if (!m_d.valid(col, row)) {
            return {0, true};
        }
        const Cell &c = m_d.cell(col, row);
        switch (c.kind()) {
        case Kind::Empty:
        case Kind::Text: return {};
        case Kind::Number:
        case Kind::TextNumber: return {c.num, false};
        case Kind::Formula:
        case Kind::FormulaError: break;
        }
        const quint8 st = *stateOf(col, row);
        if (st == Done) {
            return {c.num, c.kind() == Kind::FormulaError};
        }
        if (st == Running) {
            return {0, true}; // it reads itself
        }
        m_stack.push_back({col, row});
        return {};
    }

    Value sumRange(const FormulaRef &a, const FormulaRef &b, int col, int row)
    {
        const int c1 = a.colAt(col);
        const int r1 = a.rowAt(row);
        const int c2 = b.colAt(col);
        const int r2 = b.rowAt(row);
        if (c1 > c2 || r1 > r2) {
            return {}; // a range that runs backwards holds no cells
        }
        if (!m_d.valid(c1, r1) || !m_d.valid(c2, r2)) {
            return {0, true};
        }
        Value total;
        for (int c = c1; c <= c2; ++c) {
            for (int r = r1; r <= r2; ++r) {
                if (!m_d.chunk(c, r)) {
                    r |= kChunkMask;
                    continue;
                }
                const Value v = read(c, r);
                total.v += v.v;
                total.err = total.err || v.err;
            }
        }
        return total;
    }

    Value evaluate(int col, int row)
    {
        const FormulaTemplate &t = m_d.formulas.at(m_d.cell(col, row).aux);
        m_values.resize(size_t(std::max(t.maxStack, 1)));
        Value *sp = m_values.data(); // next free slot
        for (const FormulaOp &op : t.code) {
            switch (op.code) {
            case FormulaOp::Number: *sp++ = {t.numbers[op.arg], false}; break;
            case FormulaOp::Ref: {
                const FormulaRef &ref = t.refs[op.arg];
                *sp++ = read(ref.colAt(col), ref.rowAt(row));
                break;
            }
            case FormulaOp::Range: *sp++ = sumRange(t.refs[op.arg], t.refs[op.arg + 1], col, row); break;
            case FormulaOp::Neg: sp[-1].v = -sp[-1].v; break;
            case FormulaOp::Add:
            case FormulaOp::Sub:
            case FormulaOp::Mul:
            case FormulaOp::Div: {
                const Value b = *--sp;
                Value &a = sp[-1];
                a.err = a.err || b.err;
                if (op.code == FormulaOp::Add) {
                    a.v += b.v;
                } else if (op.code == FormulaOp::Sub) {
                    a.v -= b.v;
                } else if (op.code == FormulaOp::Mul) {
                    a.v *= b.v;
                } else if (b.v == 0) {
                    a.err = true;
                } else {
                    a.v /= b.v;
                }
                break;
            }
            case FormulaOp::Sum: {
                Value total;
                for (quint32 i = 0; i < op.arg; ++i) {
                    const Value v = *--sp;
                    total.v += v.v;
                    total.err = total.err || v.err;
                }
                *sp++ = total;
                break;
            }
            }
        }
        Value result = m_values[0];
        if (!std::isfinite(result.v)) {
            result = {0, true};
        }
        return result;
    }

    SheetData &m_d;
    std::vector<std::vector<std::unique_ptr<quint8[]>>> m_state; // by column, by chunk
    std::vector<std::pair<int, int>> m_stack;
    std::vector<Value> m_values;
};

} // namespace

void SheetData::recalc()
{
    dirty = false;
    if (formulaCount == 0) {
        return;
    }
    Recalc(*this).run();
}

} // namespace spread::detail
