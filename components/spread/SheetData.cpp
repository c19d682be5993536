#include "components/spread/SheetData.h"

#include "components/spread/CellText.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace spread::detail {

namespace {

// Changed blocks kept one by one; beyond this many, the next recalculation computes everything.
constexpr size_t kMaxChangedBlocks = 4096;
// Formula cells written one by one into the dependency index; beyond this many it is built anew.
constexpr int kMaxIndexEdits = 256;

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

// --- Chunks and columns ---

int Chunk::lowerBound(int offset) const
{
    if (offset <= 0) {
        return 0;
    }
    if (offset >= kChunkRows) {
        return slotCount();
    }
    if (dense) {
        return offset;
    }
    return int(std::lower_bound(offsets.begin(), offsets.end(), quint16(offset)) - offsets.begin());
}

Cell &Chunk::sparseCellFor(int offset)
{
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), quint16(offset));
    const auto slot = size_t(it - offsets.begin());
    if (it != offsets.end() && *it == offset) {
        return cells[slot];
    }
    if (cells.size() < size_t(kSparseCells)) {
        offsets.insert(it, quint16(offset));
        cells.insert(cells.begin() + qsizetype(slot), Cell{});
        return cells[slot];
    }
    // Full enough that a slot for every row costs less than the list.
    std::vector<Cell> all(kChunkRows);
    for (size_t i = 0; i < cells.size(); ++i) {
        all[offsets[i]] = cells[i];
    }
    cells = std::move(all);
    offsets = {};
    dense = true;
    return cells[size_t(offset)];
}

size_t Column::lowerBound(size_t index) const
{
    const auto it = std::lower_bound(chunks.begin(), chunks.end(), index,
                                     [](const Entry &e, size_t i) { return e.index < i; });
    return size_t(it - chunks.begin());
}

void DependencyIndex::addTemplate(quint32 id, const FormulaTemplate &t)
{
    if (id >= listed.size()) {
        listed.resize(size_t(id) + 1);
    }
    if (listed[id]) {
        return;
    }
    listed[id] = true;
    for (const FormulaTemplate::Read &r : t.reads) {
        reads.push_back({id, t.refs[r.first], t.refs[r.last]});
    }
}

// --- Cells ---

QStringView SheetData::textOf(int col, int row) const
{
    const Chunk *ch = chunk(col, row);
    if (!ch) {
        return {};
    }
    const int slot = ch->find(row & kChunkMask);
    if (slot < 0) {
        return {};
    }
    const Cell &c = ch->cells[size_t(slot)];
    return isText(c.kind()) ? ch->textOf(c) : QStringView();
}

Chunk &SheetData::writableChunk(int col, int row, bool dense)
{
    Column &column = columns[size_t(col)];
    const size_t index = size_t(row) >> kChunkShift;
    const int p = column.position(index);
    if (p < 0) {
        const size_t at = column.lowerBound(index);
        auto chunk = std::make_shared<Chunk>();
        if (dense) {
            chunk->cells.resize(kChunkRows);
            chunk->dense = true;
        }
        column.chunks.insert(column.chunks.begin() + qsizetype(at), {quint32(index), std::move(chunk)});
        noteColumnUsed(col);
        return *column.chunks[at].chunk;
    }
    auto &chunk = column.chunks[size_t(p)].chunk;
    if (chunk.use_count() > 1) {
        chunk = std::make_shared<Chunk>(*chunk);
    }
    return *chunk;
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

void SheetData::setContent(Chunk &ch, Cell &c, Kind kind, double num, quint32 aux, QStringView text)
{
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

void SheetData::putContent(int col, int row, Kind kind, double num, quint32 aux, QStringView text)
{
    const Cell &current = cell(col, row);
    if (kind == Kind::Empty && current.kind() == Kind::Empty) {
        return;
    }
    const bool wasFormula = isFormula(current.kind());
    const quint32 oldTemplate = current.aux;
    Chunk &ch = writableChunk(col, row);
    Cell &c = ch.cellFor(row & kChunkMask);
    releaseContent(ch, c);
    if (kind != Kind::Empty) {
        setContent(ch, c, kind, num, aux, text);
    }
    if (deps && (wasFormula || isFormula(kind)) && !(wasFormula && isFormula(kind) && oldTemplate == aux)) {
        formulaMoved(col, row, wasFormula ? &oldTemplate : nullptr, isFormula(kind) ? &aux : nullptr);
    }
}

DependencyIndex &SheetData::writableDeps()
{
    if (deps.use_count() > 1) {
        deps = std::make_shared<DependencyIndex>(*deps);
    }
    return *deps;
}

// Keeps the dependency index in step with a formula written or removed at (col, row).
void SheetData::formulaMoved(int col, int row, const quint32 *before, const quint32 *after)
{
    DependencyIndex &ix = writableDeps();
    if (++ix.edits > kMaxIndexEdits) {
        deps.reset(); // many changes: building it anew costs less
        return;
    }
    const quint64 at = DependencyIndex::pack(col, row);
    if (before) {
        auto &cells = ix.cellsOf[*before];
        const auto it = std::lower_bound(cells.begin(), cells.end(), at);
        if (it != cells.end() && *it == at) {
            cells.erase(it);
        }
    }
    if (after) {
        if (*after >= ix.cellsOf.size()) {
            ix.cellsOf.resize(size_t(*after) + 1);
        }
        auto &cells = ix.cellsOf[*after];
        cells.insert(std::lower_bound(cells.begin(), cells.end(), at), at);
        ix.addTemplate(*after, formulas.at(*after));
    }
}

void SheetData::putFormat(int col, int row, quint32 format)
{
    if (cell(col, row).format() == format) {
        return;
    }
    writableChunk(col, row).cellFor(row & kChunkMask).setFormat(format);
}

void SheetData::putCell(int col, int row, const Cell &src, QStringView text)
{
    putContent(col, row, src.kind(), src.num, src.aux, text);
    putFormat(col, row, src.format());
}

void SheetData::putText(int col, int row, QStringView text)
{
    double v = 0;
    const Kind kind = textKind(text, &v);
    putContent(col, row, kind, v, 0, text);
}

void SheetData::clearBlock(const CellRange &b, bool formatsToo)
{
    forUsedColumns(b.col1, b.col2, [&](int c) {
        Column &column = columns[size_t(c)];
        const auto lastIndex = size_t(b.row2) >> kChunkShift;
        bool dropped = false;
        for (size_t p = column.lowerBound(size_t(b.row1) >> kChunkShift);
             p < column.chunks.size() && column.chunks[p].index <= lastIndex; ++p) {
            const int base = int(column.chunks[p].index) << kChunkShift;
            if (formatsToo && base >= b.row1 && base + kChunkRows - 1 <= b.row2) {
                // Wholly inside: the chunk goes.
                if (const quint32 n = column.chunks[p].chunk->formulas) {
                    formulaCount -= n;
                    deps.reset();
                }
                column.chunks[p].chunk.reset();
                dropped = true;
                continue;
            }
            for (int s = column.chunks[p].chunk->lowerBound(b.row1 - base);
                 s < column.chunks[p].chunk->slotCount(); ++s) {
                const int row = base + column.chunks[p].chunk->offsetOf(s);
                if (row > b.row2) {
                    break;
                }
                putContent(c, row, Kind::Empty, 0, 0, {});
                if (formatsToo) {
                    putFormat(c, row, 0);
                }
            }
        }
        if (dropped) {
            std::erase_if(column.chunks, [](const Column::Entry &e) { return !e.chunk; });
        }
    });
}

void SheetData::resize(int cols, int rows)
{
    cols = std::clamp(cols, 0, kMaxSheetCols);
    rows = std::clamp(rows, 0, kMaxSheetRows);
    if (rows < maxRows && !columns.empty()) {
        clearBlock(CellRange{0, rows + 1, maxCols, maxRows}, true);
    }
    for (size_t c = size_t(cols) + 1; c < columns.size(); ++c) {
        for (const auto &e : columns[c].chunks) {
            formulaCount -= e.chunk->formulas;
        }
    }
    columns.resize(size_t(cols) + 1);
    const bool fresh = colInfo.empty();
    colInfo.resize(size_t(cols) + 1);
    if (fresh) {
        colInfo[0].width = kDefaultRowHeaderWidth;
    }
    maxCols = cols;
    maxRows = rows;
    rebuildUsedColumns();
    invalidateAll();
}

void SheetData::rebuildUsedColumns()
{
    usedColumns.assign((size_t(maxCols) + 64) / 64, 0);
    for (int c = 0; c <= maxCols && size_t(c) < columns.size(); ++c) {
        if (!columns[size_t(c)].chunks.empty()) {
            noteColumnUsed(c);
        }
    }
}

void SheetData::moveRows(int col, int first, int last, const std::function<int(int)> &to)
{
    struct Moved {
        int row;
        Cell cell;
        size_t textAt;
        size_t textLen;
    };
    std::vector<Moved> moved;
    std::vector<char16_t> texts;
    forSlots(col, first, last, [&](int row, const Chunk &ch, int, int s) {
        const Cell &cell = ch.cells[size_t(s)];
        const int dest = isStored(cell) ? to(row) : -1;
        if (dest >= 0) {
            Moved m{dest, cell, texts.size(), 0};
            if (isText(cell.kind())) {
                const QStringView t = ch.textOf(cell);
                m.textLen = size_t(t.size());
                texts.insert(texts.end(), t.utf16(), t.utf16() + t.size());
            }
            moved.push_back(m);
        }
        return true;
    });
    deps.reset(); // formulas change places
    clearBlock(CellRange{col, first, col, last}, true);
    const bool dense = isDense(qint64(moved.size()), last - first + 1);
    for (const Moved &m : moved) {
        putNew(col, m.row, m.cell.kind(), m.cell.num, m.cell.aux,
               QStringView(texts.data() + m.textAt, qsizetype(m.textLen)), m.cell.format(), dense);
    }
}

bool SheetData::rowsHoldData(int col1, int col2, int row1, int row2) const
{
    bool found = false;
    forUsedColumns(col1, col2, [&](int c) {
        found = found || !forSlots(c, row1, std::min(row2, maxRows), [](int, const Chunk &ch, int, int s) {
                    return ch.cells[size_t(s)].kind() == Kind::Empty;
                });
    });
    return found;
}

int SheetData::lastStoredRow(int col1, int col2, int row1, int row2) const
{
    row1 = std::max(row1, 0);
    row2 = std::min(row2, maxRows);
    int last = -1;
    forUsedColumns(col1, col2, [&](int c) {
        const Column &column = columns[size_t(c)];
        const size_t firstPos = column.lowerBound(size_t(std::max(row1, last + 1)) >> kChunkShift);
        for (size_t p = column.lowerBound((size_t(row2) >> kChunkShift) + 1); p-- > firstPos;) {
            const Chunk &ch = *column.chunks[p].chunk;
            const int base = int(column.chunks[p].index) << kChunkShift;
            for (int s = ch.lowerBound(row2 - base + 1); s-- > 0;) {
                const int row = base + ch.offsetOf(s);
                if (row < row1 || row <= last) {
                    break;
                }
                if (isStored(ch.cells[size_t(s)])) {
                    last = row;
                    return;
                }
            }
        }
    });
    return last;
}

int SheetData::lastDataRow() const
{
    int last = 0;
    forUsedColumns(1, maxCols, [&](int c) {
        const auto &chunks = columns[size_t(c)].chunks;
        for (size_t p = chunks.size(); p-- > 0;) {
            const Chunk &ch = *chunks[p].chunk;
            const int base = int(chunks[p].index) << kChunkShift;
            if (base + kChunkRows - 1 <= last) {
                return;
            }
            if (ch.data == 0) {
                continue;
            }
            for (int s = ch.slotCount(); s-- > 0;) {
                const int row = base + ch.offsetOf(s);
                if (row <= last || row < 1) {
                    break;
                }
                if (ch.cells[size_t(s)].kind() != Kind::Empty) {
                    last = row;
                    return;
                }
            }
        }
    });
    return last;
}

int SheetData::lastDataCol() const
{
    for (int c = maxCols; c >= 1; --c) {
        if (!columns[size_t(c)].chunks.empty() && rowsHoldData(c, c, 1, maxRows)) {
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

void SheetData::invalidateAll()
{
    recalcAllNeeded = true;
    changed.clear();
    deps.reset();
}

void SheetData::contentChanged(const CellRange &block)
{
    if (recalcAllNeeded || formulaCount == 0) {
        return; // a formula written later is itself a change
    }
    if (changed.size() >= kMaxChangedBlocks) {
        invalidateAll();
        return;
    }
    changed.push_back(block);
}

void SheetData::buildDeps()
{
    auto ix = std::make_shared<DependencyIndex>();
    ix->cellsOf.resize(formulas.size());
    forUsedColumns(0, maxCols, [&](int c) {
        for (const auto &e : columns[size_t(c)].chunks) {
            const Chunk &ch = *e.chunk;
            if (ch.formulas == 0) {
                continue;
            }
            const int base = int(e.index) << kChunkShift;
            for (int s = 0; s < ch.slotCount(); ++s) {
                const Cell &cell = ch.cells[size_t(s)];
                if (isFormula(cell.kind())) {
                    ix->cellsOf[cell.aux].push_back(DependencyIndex::pack(c, base + ch.offsetOf(s)));
                }
            }
        }
    });
    for (quint32 id = 0; id < ix->cellsOf.size(); ++id) {
        if (!ix->cellsOf[id].empty()) {
            ix->addTemplate(id, formulas.at(id));
        }
    }
    deps = std::move(ix);
}

namespace {

struct Value {
    double v = 0;
    bool err = false;
};

enum State : quint8 { Pending = 0, Running = 1, Done = 2 };

// Ranges at least this large are summed once per recalculation, however many formulas read them.
constexpr qint64 kRememberedRangeArea = 64;

struct RangeKey {
    int col1;
    int row1;
    int col2;
    int row2;
    friend bool operator==(const RangeKey &, const RangeKey &) = default;
};
size_t qHash(const RangeKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.col1, k.row1, k.col2, k.row2);
}

// The places x (columns or rows) from which a read running from `a` to `b` along one axis covers
// some of w1..w2. An absolute end is the number itself, a relative one an offset from x.
bool readerSpan(int a, bool aAbs, int b, bool bAbs, int w1, int w2, int size, int *lo, int *hi)
{
    int l = 0;
    int h = size;
    if (aAbs && bAbs) {
        if (a > b || b < w1 || a > w2) {
            return false;
        }
    } else if (!aAbs && !bAbs) {
        if (a > b) {
            return false; // runs backwards from everywhere
        }
        l = w1 - b;
        h = w2 - a;
    } else if (aAbs) {
        if (a > w2) {
            return false;
        }
        l = std::max(w1, a) - b;
    } else {
        if (b < w1) {
            return false;
        }
        h = std::min(w2, b) - a;
    }
    *lo = std::max(l, 0);
    *hi = std::min(h, size);
    return *lo <= *hi;
}

// Computes formulas, each after the formulas it reads: every formula of the sheet (runAll), or
// those that can be reached from changed blocks (runChanged). A formula that reads itself through
// a chain of formulas (a cycle), divides by zero, overflows or reads outside the sheet gets the
// error value; formulas reading an error value get it too. The order is kept on an explicit
// stack, so long chains of formulas need no deep recursion.
class Recalc {
public:
    explicit Recalc(SheetData &d) : m_d(d) {}

    void runAll()
    {
        m_all = true;
        m_state.resize(m_d.columns.size());
        m_d.forUsedColumns(0, m_d.maxCols, [&](int c) {
            const auto &chunks = m_d.columns[size_t(c)].chunks;
            for (size_t p = 0; p < chunks.size(); ++p) {
                if (chunks[p].chunk->formulas > 0) {
                    m_state[size_t(c)].resize(chunks.size());
                    m_state[size_t(c)][p] = std::make_unique<quint8[]>(size_t(chunks[p].chunk->slotCount()));
                }
            }
        });
        for (size_t c = 0; c < m_state.size(); ++c) {
            for (size_t p = 0; p < m_state[c].size(); ++p) {
                if (!m_state[c][p]) {
                    continue;
                }
                const auto &entry = m_d.columns[c].chunks[p];
                for (int s = 0; s < entry.chunk->slotCount(); ++s) {
                    if (m_state[c][p][size_t(s)] == Pending &&
                        isFormula(entry.chunk->cells[size_t(s)].kind())) {
                        settle(int(c), (int(entry.index) << kChunkShift) + entry.chunk->offsetOf(s));
                    }
                }
            }
        }
    }

    void runChanged(const std::vector<CellRange> &blocks)
    {
        m_all = false;
        std::vector<quint64> order;
        auto mark = [&](quint64 at) {
            if (!m_dirty.contains(at)) {
                m_dirty.insert(at, Pending);
                order.push_back(at);
            }
        };
        for (const CellRange &b : blocks) {
            formulasIn(b, mark);
            dependents(b, mark);
        }
        for (size_t i = 0; i < order.size(); ++i) {
            const int c = int(order[i] >> 32);
            const int r = int(quint32(order[i]));
            dependents(CellRange{c, r, c, r}, mark);
        }
        for (const quint64 at : order) {
            if (m_dirty.value(at) == Pending) {
                settle(int(at >> 32), int(quint32(at)));
            }
        }
    }

private:
    // Calls mark() for every formula cell inside `b`.
    template <typename Mark> void formulasIn(const CellRange &b, Mark mark) const
    {
        if (b.col1 == b.col2 && b.row1 == b.row2) {
            if (isFormula(m_d.cell(b.col1, b.row1).kind())) {
                mark(DependencyIndex::pack(b.col1, b.row1));
            }
            return;
        }
        m_d.forUsedColumns(b.col1, b.col2, [&](int c) {
            m_d.forSlots(c, b.row1, b.row2, [&](int row, const Chunk &ch, int, int s) {
                if (isFormula(ch.cells[size_t(s)].kind())) {
                    mark(DependencyIndex::pack(c, row));
                }
                return true;
            });
        });
    }

    // Calls mark() for every formula cell that reads a cell of `b`.
    template <typename Mark> void dependents(const CellRange &b, Mark mark)
    {
        const DependencyIndex &ix = *m_d.deps;
        for (size_t i = 0; i < ix.reads.size(); ++i) {
            const DependencyIndex::Read &read = ix.reads[i];
            CellRange span;
            if (!readerSpan(read.first.col, read.first.colAbs, read.last.col, read.last.colAbs, b.col1,
                            b.col2, m_d.maxCols, &span.col1, &span.col2) ||
                !readerSpan(read.first.row, read.first.rowAbs, read.last.row, read.last.rowAbs, b.row1,
                            b.row2, m_d.maxRows, &span.row1, &span.row2) ||
                alreadyMarked(i, span)) {
                continue;
            }
            const auto &cells = ix.cellsOf[read.id];
            auto it =
                std::lower_bound(cells.begin(), cells.end(), DependencyIndex::pack(span.col1, span.row1));
            while (it != cells.end()) {
                const int c = int(*it >> 32);
                const int r = int(quint32(*it));
                if (c > span.col2) {
                    break;
                }
                if (r < span.row1) {
                    it = std::lower_bound(it, cells.end(), DependencyIndex::pack(c, span.row1));
                } else if (r > span.row2) {
                    it = std::lower_bound(it, cells.end(), DependencyIndex::pack(c + 1, span.row1));
                } else {
                    mark(*it);
                    ++it;
                }
            }
        }
    }

    // Whether the cells of read `read` inside `span` were all marked by an earlier search of the
    // same read; if not, `span` is remembered as searched. Many formulas reading one large range
    // (every cell of the range reaches all of them), or running totals, are then searched once,
    // not once for every cell that changes.
    bool alreadyMarked(size_t read, const CellRange &span)
    {
        const auto within = [](const CellRange &a, const CellRange &b) {
            return a.col1 >= b.col1 && a.col2 <= b.col2 && a.row1 >= b.row1 && a.row2 <= b.row2;
        };
        // Searches of one column are kept by column, wider ones by read.
        const quint64 key = (quint64(read) << 32) | quint32(span.col1 == span.col2 ? span.col1 : -1);
        const auto it = m_searched.find(key);
        if (it == m_searched.end()) {
            m_searched.insert(key, span);
            return false;
        }
        if (within(span, it.value())) {
            return true;
        }
        const auto area = [](const CellRange &a) {
            return qint64(a.col2 - a.col1 + 1) * qint64(a.row2 - a.row1 + 1);
        };
        if (area(span) > area(it.value())) {
            it.value() = span;
        }
        return false;
    }

    // The state of the formula cell in slot `slot` of chunk `pos` of column `col`; null for a
    // formula this run does not compute (its value stands).
    quint8 *stateAt(int col, int row, int pos, int slot)
    {
        if (m_all) {
            const auto &states = m_state[size_t(col)];
            return size_t(pos) < states.size() && states[size_t(pos)] ? &states[size_t(pos)][size_t(slot)]
                                                                      : nullptr;
        }
        const auto it = m_dirty.find(DependencyIndex::pack(col, row));
        return it == m_dirty.end() ? nullptr : &it.value();
    }

    // Where the formula cell (col, row) is stored: its chunk's position in the column and its slot.
    std::pair<int, int> locate(int col, int row) const
    {
        const Column &column = m_d.columns[size_t(col)];
        const int pos = column.position(size_t(row) >> kChunkShift);
        return {pos, pos < 0 ? -1 : column.chunks[size_t(pos)].chunk->find(row & kChunkMask)};
    }

    void settle(int col, int row)
    {
        m_stack.push_back({col, row});
        while (!m_stack.empty()) {
            const auto [c, r] = m_stack.back();
            const auto [pos, slot] = locate(c, r);
            quint8 *st = stateAt(c, r, pos, slot);
            if (*st == Done) {
                m_stack.pop_back();
                continue;
            }
            *st = Running;
            const size_t before = m_stack.size();
            const Value v =
                evaluate(c, r, m_d.columns[size_t(c)].chunks[size_t(pos)].chunk->cells[size_t(slot)].aux);
            if (m_stack.size() > before && !m_readError) {
                continue; // formulas it reads come first; then it is evaluated again
            }
            store(c, r, pos, slot, v);
            *st = Done;
            if (m_stack.size() == before) {
                m_stack.pop_back();
            } // else what it put on the stack is computed next; its own entry is passed over
        }
    }

    void store(int col, int row, int pos, int slot, Value v)
    {
        const Kind kind = v.err ? Kind::FormulaError : Kind::Formula;
        const double num = v.err ? 0 : v.v;
        const Cell &cur = m_d.columns[size_t(col)].chunks[size_t(pos)].chunk->cells[size_t(slot)];
        if (cur.kind() == kind && std::bit_cast<quint64>(cur.num) == std::bit_cast<quint64>(num)) {
            return; // unchanged: a chunk shared with a copy of the sheet stays shared
        }
        Cell &c = m_d.writableChunk(col, row).cells[size_t(slot)];
        c.setKind(kind);
        c.num = num;
    }

    // A cell's value for a formula. A formula not computed yet goes on the stack and reads as 0
    // for now: the formula reading it is evaluated again once it is done.
    Value readCell(int col, int row, const Cell &c, quint8 *st)
    {
        switch (c.kind()) {
        case Kind::Empty:
        case Kind::Text: return {};
        case Kind::Number:
        case Kind::TextNumber: return {c.num, false};
        case Kind::Formula:
        case Kind::FormulaError: break;
        }
        if (!st || *st == Done) {
            return {c.num, c.kind() == Kind::FormulaError};
        }
        if (*st == Running) {
            return {0, true}; // it reads itself
        }
        m_stack.push_back({col, row});
        return {};
    }

    Value read(int col, int row)
    {
        if (!m_d.valid(col, row)) {
            return {0, true};
        }
        const Column &column = m_d.columns[size_t(col)];
        const int pos = column.position(size_t(row) >> kChunkShift);
        if (pos < 0) {
            return {};
        }
        const Chunk &ch = *column.chunks[size_t(pos)].chunk;
        const int slot = ch.find(row & kChunkMask);
        if (slot < 0) {
            return {};
        }
        const Cell &c = ch.cells[size_t(slot)];
        return readCell(col, row, c, isFormula(c.kind()) ? stateAt(col, row, pos, slot) : nullptr);
    }

    // Visits only the cells the range holds: columns with chunks, chunks inside it, stored slots.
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
        const RangeKey key{c1, r1, c2, r2};
        const bool remember = qint64(c2 - c1 + 1) * qint64(r2 - r1 + 1) >= kRememberedRangeArea;
        Value total;
        int from = r1; // rows from..r2 are still to be summed
        if (c1 == c2) {
            // A sum down one column goes on from the longest sum from the same top row so far,
            // adding the same cells in the same order: running totals ("sum(R1C:R[-1]C)") each
            // cost what they add, not what they hold.
            const auto it = m_columnSums.constFind(DependencyIndex::pack(c1, r1));
            if (it != m_columnSums.constEnd() && it->row2 <= r2) {
                total = it->total;
                from = it->row2 + 1;
            }
            if (total.err || from > r2) {
                return total;
            }
        } else if (remember) {
            if (const auto it = m_ranges.constFind(key); it != m_ranges.constEnd()) {
                return it.value();
            }
        }
        const size_t stackBefore = m_stack.size();
        m_d.forUsedColumns(c1, c2, [&](int c) {
            if (total.err) {
                return;
            }
            m_d.forSlots(c, from, r2, [&](int r, const Chunk &ch, int pos, int s) {
                const Cell &cell = ch.cells[size_t(s)];
                if (cell.kind() == Kind::Empty) {
                    return true;
                }
                const Value v =
                    readCell(c, r, cell, isFormula(cell.kind()) ? stateAt(c, r, pos, s) : nullptr);
                if (v.err) {
                    total.err = true; // the sum is an error whatever else the range holds
                    return false;
                }
                total.v += v.v;
                return true;
            });
        });
        if (m_stack.size() != stackBefore) {
            return total; // formulas it reads are not computed yet: nothing to remember
        }
        if (c1 == c2) {
            ColumnSum &known = m_columnSums[DependencyIndex::pack(c1, r1)];
            if (known.row2 < r2) {
                known = {r2, total};
            }
        } else if (remember) {
            m_ranges.insert(key, total);
        }
        return total;
    }

    // The formula's value. An error read from a cell ends the evaluation at once (m_readError):
    // nothing else the formula reads can change that.
    Value evaluate(int col, int row, quint32 id)
    {
        ++m_d.evaluations;
        m_readError = false;
        const FormulaTemplate &t = m_d.formulas.at(id);
        m_values.resize(size_t(std::max(t.maxStack, 1)));
        Value *sp = m_values.data(); // next free slot
        for (const FormulaOp &op : t.code) {
            switch (op.code) {
            case FormulaOp::Number: *sp++ = {t.numbers[op.arg], false}; break;
            case FormulaOp::Ref:
            case FormulaOp::Range: {
                const FormulaRef &ref = t.refs[op.arg];
                const Value v = op.code == FormulaOp::Ref ? read(ref.colAt(col), ref.rowAt(row))
                                                          : sumRange(ref, t.refs[op.arg + 1], col, row);
                if (v.err) {
                    m_readError = true;
                    return v;
                }
                *sp++ = v;
                break;
            }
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
    bool m_all = false;
    std::vector<std::vector<std::unique_ptr<quint8[]>>> m_state; // all formulas: by column, by chunk
    QHash<quint64, quint8> m_dirty;                              // changed formulas only
    QHash<quint64, CellRange> m_searched;                        // see alreadyMarked()
    QHash<RangeKey, Value> m_ranges;
    struct ColumnSum {
        int row2 = -1; // the sum of rows top..row2
        Value total;
    };
    QHash<quint64, ColumnSum> m_columnSums; // by column and top row
    std::vector<std::pair<int, int>> m_stack;
    std::vector<Value> m_values;
    bool m_readError = false;
};

} // namespace

void SheetData::recalc()
{
    recalcAllNeeded = false;
    changed.clear();
    if (formulaCount > 0) {
        Recalc(*this).runAll();
    }
}

void SheetData::update()
{
    if (recalcAllNeeded) {
        recalc();
        return;
    }
    std::vector<CellRange> blocks;
    blocks.swap(changed);
    if (formulaCount == 0 || blocks.empty()) {
        return;
    }
    if (!deps) {
        buildDeps();
    }
    Recalc(*this).runChanged(blocks);
}

} // namespace spread::detail
