#include "components/spread/Sheet.h"

#include "components/spread/CellText.h"
#include "components/spread/ChunkMemory.h"
#include "components/spread/Parallel.h"
#include "components/spread/Scratch.h"
#include "components/spread/SheetData.h"
#include "components/spread/SheetFile.h"
#include "components/spread/SortOrder.h"

#include "components/basic/Numbers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace spread {

using detail::Cell;
using detail::Format;
using detail::Kind;

namespace {

// Cells of copyShownColumnsWhenRead() not made yet: the source as it stood, and the source row of
// each row from row1.
struct WaitingCopy {
    std::unique_ptr<Sheet> source;
    std::vector<int> sourceRows;
    int row1 = 0;
    // The rows as they were given, and the place of each counted from row1 (none: in turn): read
    // in that order, many cells are read down the source's columns rather than all over them.
    std::vector<int> rows;
    std::vector<int> places;

    int placeOf(size_t i) const { return places.empty() ? int(i) : places[i]; }
};

} // namespace

struct Sheet::Impl : detail::SheetData {
    // Rows from..to of column `col` show, once made, what copy->source shows in `sourceCol` of
    // their rows copy->sourceRows. The runs of a column do not overlap.
    struct Waiting {
        int col = 0;
        int sourceCol = 0;
        int from = 0;
        int to = 0;
        std::shared_ptr<const WaitingCopy> copy;
    };
    std::vector<Waiting> waiting;
};

namespace {

// A sort that rebuilt this many bytes of cells gives back the pages of its old ones
// (returnFreedPages()); after a smaller one the allocator keeps a few megabytes at most, and
// giving them back costs more than keeping them.
constexpr size_t kReturnPagesAfterBytes = size_t(64) << 20;

// The rows from the lowest to the highest of `rows` (not empty) that lie in the sheet; false when
// none does.
bool spanOfRows(const detail::SheetData &d, const std::vector<int> &rows, int *row1, int *row2)
{
    const auto [lowest, highest] = std::minmax_element(rows.begin(), rows.end());
    *row1 = std::max(*lowest, 0);
    *row2 = std::min(*highest, d.maxRows);
    return *row1 <= *row2;
}

// Settles the formulas of the columns of `s` that `columns` read, over the rows `rows` span, so
// that making cells from it afterwards only reads it.
void settleColumnsRead(detail::SheetData &s, const std::vector<Sheet::ShownColumn> &columns,
                       const std::vector<int> &rows)
{
    s.ensureCalculated();
    int from = 0;
    int to = 0;
    if (!spanOfRows(s, rows, &from, &to)) {
        return;
    }
    for (const Sheet::ShownColumn &c : columns) {
        if (c.sourceCol >= 0 && c.sourceCol <= s.maxCols) {
            s.settleColumn(c.sourceCol, from, to);
        }
    }
}

// Whether rows row1..row2 of column `col` hold a formula.
bool formulasIn(const detail::SheetData &d, int col, int row1, int row2)
{
    const detail::Column &column = d.columns[size_t(col)];
    for (size_t p = column.lowerBound(row1); p < column.chunks.size() && column.chunks[p].first <= row2;
         ++p) {
        if (column.chunks[p].chunk->formulas > 0) {
            return true;
        }
    }
    return false;
}

// The part of `block` that lies in the sheet; false when none does.
bool clampBlock(const detail::SheetData &d, CellRange *b)
{
    if (b->col1 > b->col2) {
        std::swap(b->col1, b->col2);
    }
    if (b->row1 > b->row2) {
        std::swap(b->row1, b->row2);
    }
    b->col1 = std::max(b->col1, 0);
    b->row1 = std::max(b->row1, 0);
    b->col2 = std::min(b->col2, d.maxCols);
    b->row2 = std::min(b->row2, d.maxRows);
    return b->col1 <= b->col2 && b->row1 <= b->row2;
}

FloatSettings checkedFloatSettings(FloatSettings s)
{
    s.decimals = std::clamp(s.decimals, 0, detail::kMaxDecimals);
    if (!std::isfinite(s.minimum)) {
        s.minimum = FloatSettings{}.minimum;
    }
    if (!std::isfinite(s.maximum)) {
        s.maximum = FloatSettings{}.maximum;
    }
    return s;
}

} // namespace

Sheet::Sheet(int maxCols, int maxRows, QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->resize(maxCols, maxRows);
}

Sheet::~Sheet() = default;

std::unique_ptr<Sheet> Sheet::clone() const
{
    makeAllWaiting();
    d->ensureCalculated();
    // The copy shares the dependency index too. A sheet just loaded has none yet: it is made here,
    // once, rather than by every copy at its first change (the quote windows on one price list
    // would each make their own, a pass over every formula).
    d->ensureDeps();
    auto copy = std::make_unique<Sheet>(0, 0);
    static_cast<detail::SheetData &>(*copy->d) = *d;
    return copy;
}

int Sheet::maxCols() const
{
    return d->maxCols;
}

int Sheet::maxRows() const
{
    return d->maxRows;
}

void Sheet::setMaxCols(int cols)
{
    if (cols == d->maxCols) {
        return;
    }
    makeAllWaiting();
    d->resize(cols, d->maxRows);
    emit layoutChanged();
}

void Sheet::setMaxRows(int rows)
{
    if (rows == d->maxRows) {
        return;
    }
    makeAllWaiting();
    d->resize(d->maxCols, rows);
    emit layoutChanged();
}

int Sheet::lastDataRow() const
{
    // Waiting cells below the last row made hold data when one of them does: their last block is
    // made, until a row made reaches them or none is left below it.
    for (;;) {
        const int last = d->lastDataRow();
        int below = -1;
        for (const Impl::Waiting &w : d->waiting) {
            below = std::max(below, w.to > last ? w.to : -1);
        }
        if (below < 0) {
            return last;
        }
        makeWaiting(0, d->maxCols, std::max(below - kRowsMadeAtOnce + 1, last + 1), below);
    }
}

int Sheet::lastDataCol() const
{
    makeAllWaiting();
    return d->lastDataCol();
}

bool Sheet::holdsData(int col, int row1, int row2) const
{
    makeWaiting(col, col, row1, row2);
    return col >= 0 && col <= d->maxCols && d->rowsHoldData(col, col, row1, row2);
}

// --- Cell contents ---

void Sheet::contentChanged(const CellRange &range)
{
    if (d->formulaCount == 0 || !d->autoCalc) {
        d->contentChanged(range);
        emit cellsChanged(range); // no formula shows another value before autoCalc is set again
        return;
    }
    std::vector<quint64> reached;
    if (!d->contentChanged(range, &reached)) {
        // What the change reaches is found at the next read: any formula may show a new value.
        emit cellsChanged(CellRange{0, 0, d->maxCols, d->maxRows});
        return;
    }
    emit cellsChanged(range);
    // The formulas that show new values, by runs of rows. Many runs are told as one block.
    constexpr size_t kMostRuns = 16;
    std::vector<CellRange> runs;
    std::vector<std::pair<int, int>> cells; // (row, col)
    cells.reserve(reached.size());
    for (const quint64 at : reached) {
        const int c = int(at >> 32);
        const int r = int(quint32(at));
        if (c < range.col1 || c > range.col2 || r < range.row1 || r > range.row2) {
            cells.emplace_back(r, c);
        }
    }
    std::sort(cells.begin(), cells.end());
    for (const auto &[r, c] : cells) {
        if (!runs.empty() && r <= runs.back().row2 + 1) {
            CellRange &run = runs.back();
            run.row2 = r;
            run.col1 = std::min(run.col1, c);
            run.col2 = std::max(run.col2, c);
        } else {
            runs.push_back({c, r, c, r});
        }
    }
    if (runs.size() > kMostRuns) {
        CellRange all = runs.front();
        for (const CellRange &run : runs) {
            all = {std::min(all.col1, run.col1), std::min(all.row1, run.row1), std::max(all.col2, run.col2),
                   std::max(all.row2, run.row2)};
        }
        runs = {all};
    }
    for (const CellRange &run : runs) {
        emit cellsChanged(run);
    }
}

QString Sheet::text(int col, int row) const
{
    if (!d->valid(col, row)) {
        return {};
    }
    makeWaitingAround(col, row);
    if (detail::isFormula(d->kindAt(col, row))) {
        d->ensureCalculated();
        d->settle(col, row);
    }
    return d->displayText(col, row);
}

namespace {

// Calls f(row, text) with what the stored cell in `slot` of `ch` shows, when it shows anything:
// a text as it is stored, without a string of its own, else the shown number or error.
template <typename F>
void showCell(const detail::SheetData &d, int col, int row, const detail::Chunk &ch, int s,
              std::vector<char16_t> &units, F &f)
{
    const detail::Kind kind = ch.kind(s);
    if (kind == detail::Kind::Empty) {
        return;
    }
    if (kind == detail::Kind::Text ||
        (kind == detail::Kind::TextNumber && d.formats.at(ch.format(s)).type == CellType::Text)) {
        // Code units are kept little-endian, as this machine keeps them.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        const detail::TextRef t = ch.text(s);
        units.resize(size_t(t.units()));
        t.writeUtf16Le(reinterpret_cast<char *>(units.data()));
        f(row, QStringView(units.data(), qsizetype(units.size())));
        return;
    }
    const QString shown = d.displayText(col, row);
    if (!shown.isEmpty()) {
        f(row, QStringView(shown));
    }
}

// Rows row1..row2 of column `col` brought within the sheet, their values up to date, for a walk
// down the column; false when the column lies outside the sheet.
bool readyToWalk(detail::SheetData &d, int col, int *row1, int *row2)
{
    if (col < 0 || col > d.maxCols) {
        return false;
    }
    *row1 = std::max(*row1, 0);
    *row2 = std::min(*row2, d.maxRows);
    d.ensureCalculated();
    d.settleColumn(col, *row1, *row2);
    return true;
}

} // namespace

void Sheet::forEachText(int col, int row1, int row2, const std::function<void(int, QStringView)> &f) const
{
    makeWaiting(col, col, row1, row2);
    if (!readyToWalk(*d, col, &row1, &row2)) {
        return;
    }
    std::vector<char16_t> units;
    d->forSlots(col, row1, row2, [&](int row, const detail::Chunk &ch, int, int s) {
        showCell(*d, col, row, ch, s, units, f);
        return true;
    });
}

void Sheet::forEachText(int col, const std::vector<int> &rows,
                        const std::function<void(int, QStringView)> &f) const
{
    if (col < 0 || col > d->maxCols) {
        return;
    }
    if (int from = 0, to = 0; anyWaiting() && spanOfRows(*d, rows, &from, &to)) {
        makeWaiting(col, col, from, to);
    }
    d->ensureCalculated();
    std::vector<char16_t> units;
    for (const int row : rows) {
        if (row < 0 || row > d->maxRows) {
            continue;
        }
        const detail::Column::Entry *e = d->entry(col, row);
        const int slot = e ? e->chunk->find(row - e->first) : -1;
        if (slot < 0) {
            continue;
        }
        if (detail::isFormula(e->chunk->kind(slot)) && d->isStale(col, row)) {
            d->settle(col, row);
            e = d->entry(col, row); // settling may have given the column a copy of the chunk
        }
        showCell(*d, col, row, *e->chunk, slot, units, f);
    }
}

void Sheet::forEachNumber(int col, int row1, int row2,
                          const std::function<void(int row, const ReadNumber &cell)> &f) const
{
    makeWaiting(col, col, row1, row2);
    if (!readyToWalk(*d, col, &row1, &row2)) {
        return;
    }
    // Rows the column keeps no cell for are empty, with the default format.
    ReadNumber unkept;
    unkept.back = d->formats.at(0).back;
    int next = row1;
    quint32 format = ~0u;
    BgrColor back = kWhite;
    d->forSlots(col, row1, row2, [&](int row, const detail::Chunk &ch, int, int s) {
        for (; next < row; ++next) {
            f(next, unkept);
        }
        if (ch.format(s) != format) {
            format = ch.format(s);
            back = d->formats.at(format).back;
        }
        ReadNumber cell;
        cell.back = back;
        const Kind kind = ch.kind(s);
        cell.empty = kind == Kind::Empty;
        cell.ok = kind != Kind::Text && kind != Kind::FormulaError;
        cell.value = cell.ok && !cell.empty ? ch.num(s) : 0.0;
        f(row, cell);
        next = row + 1;
        return true;
    });
    for (; next <= row2; ++next) {
        f(next, unkept);
    }
}

namespace {

// How many code units the stored cell in `slot` of `ch` shows (-1 for an empty one), without making
// the text when it is stored or a whole number.
// `type`: the type of the cell's format.
qsizetype shownLength(const detail::SheetData &d, int col, int row, const detail::Chunk &ch, int s,
                      CellType type)
{
    const Kind kind = ch.kind(s);
    if (kind == Kind::Empty) {
        return -1;
    }
    if (kind == Kind::Text || (kind == Kind::TextNumber && type == CellType::Text)) {
        return ch.text(s).units();
    }
    if (type == CellType::Integer && kind != Kind::FormulaError) {
        const double whole = basic::roundHalfEven(ch.num(s));
        if (std::abs(whole) < 9.0e15) { // shown in full, as detail::integerText() shows it
            auto v = qint64(whole);
            qsizetype length = v < 0 ? 2 : 1;
            for (v = v < 0 ? -v : v; v >= 10; v /= 10) {
                ++length;
            }
            return length;
        }
    }
    return d.displayText(col, row).size();
}

} // namespace

QStringList Sheet::longestTexts(int col, int row1, int row2, qsizetype slack, int most) const
{
    makeWaiting(col, col, row1, row2);
    std::vector<int> rows;
    if (col >= 0 && col <= d->maxCols) {
        d->forSlots(col, std::max(row1, 0), std::min(row2, d->maxRows),
                    [&](int row, const detail::Chunk &ch, int, int s) {
                        if (ch.kind(s) != Kind::Empty) {
                            rows.push_back(row);
                        }
                        return true;
                    });
    }
    return longestTexts(col, rows, slack, most);
}

QStringList Sheet::longestTexts(int col, const std::vector<int> &rows, qsizetype slack, int most) const
{
    return longestTexts(std::vector<int>{col}, rows, slack, most).front();
}

namespace {

// Rows a..b of a column whose cells wait to be made: they will show what `source` shows in
// `sourceCol` of the rows sourceRows[0 .. b - a].
struct WaitingRun {
    int a = 0;
    int b = 0;
    const detail::SheetData *source = nullptr;
    int sourceCol = 0;
    const WaitingCopy *copy = nullptr;
};

// Sheet::longestTexts() of one column over the rows `rows`, which lie in row1..row2, its formulas
// settled: it only reads the sheet. The cells of `runs` are measured in the sheet they wait in;
// nothing when one of them may show otherwise once made (it is to be made first).
std::optional<QStringList> longestShown(const detail::SheetData &d, int col, const std::vector<int> &rows,
                                        int row1, int row2, qsizetype slack, int most,
                                        const std::vector<WaitingRun> &runs)
{
    QStringList found;
    if (col < 0 || col > d.maxCols) {
        return found;
    }
    // Each row's shown length read in one walk down the column; only the texts chosen are made.
    // (A shown text is far shorter than 2^31 code units.)
    std::vector<int> length(size_t(row2 - row1) + 1, -1);
    // The type of each row's cell, where a waiting cell is to be measured.
    std::vector<CellType> typeAt(runs.empty() ? 0 : length.size(), d.formats.at(0).type);
    quint32 format = ~0u;
    CellType type = CellType::Text;
    d.forSlots(col, row1, row2, [&](int row, const detail::Chunk &ch, int, int s) {
        if (ch.format(s) != format) {
            format = ch.format(s);
            type = d.formats.at(format).type;
        }
        length[size_t(row - row1)] = int(shownLength(d, col, row, ch, s, type));
        if (!typeAt.empty()) {
            typeAt[size_t(row - row1)] = type;
        }
        return true;
    });
    // A waiting cell shows the source's text when it is a text cell, and a whole-number cell shows a
    // whole number it takes as it is (Sheet::copyShownColumn()).
    const auto sourceRow = [](const WaitingRun &w, int row) {
        return w.copy->sourceRows[size_t(row - w.copy->row1)];
    };
    for (const WaitingRun &w : runs) {
        const detail::SheetData &s = *w.source;
        const WaitingCopy &copy = *w.copy;
        // A long run is read in the order the rows were given (down the source's column, as a
        // rule), a short one in its own.
        const bool given = qint64(w.b - w.a + 1) * 8 >= qint64(copy.rows.size());
        const size_t count = given ? copy.rows.size() : size_t(w.b - w.a + 1);
        constexpr size_t kAhead = 16; // cells fetched ahead: the walk waits on memory, not on work
        for (size_t k = 0; k < count; ++k) {
            if (given && k + kAhead < count && s.valid(w.sourceCol, copy.rows[k + kAhead])) {
                const int ahead = copy.rows[k + kAhead];
                if (const detail::Column::Entry *e = s.entry(w.sourceCol, ahead)) {
                    if (const int slot = e->chunk->find(ahead - e->first); slot >= 0) {
                        e->chunk->prefetch(slot);
                    }
                }
            }
            const int row = given ? copy.row1 + copy.placeOf(k) : w.a + int(k);
            if (row < w.a || row > w.b) {
                continue;
            }
            const int from = given ? copy.rows[k] : sourceRow(w, row);
            const detail::Column::Entry *e =
                s.valid(w.sourceCol, from) ? s.entry(w.sourceCol, from) : nullptr;
            const int slot = e ? e->chunk->find(from - e->first) : -1;
            const Kind kind = slot < 0 ? Kind::Empty : e->chunk->kind(slot);
            if (kind == Kind::Empty) {
                length[size_t(row - row1)] = -1;
                continue;
            }
            const detail::Chunk &ch = *e->chunk;
            const CellType fromType = s.formats.at(ch.format(slot)).type;
            const CellType to = typeAt[size_t(row - row1)];
            const bool same =
                to == CellType::Text ||
                (to == CellType::Integer && fromType == CellType::Integer && detail::hasNumber(kind) &&
                 !detail::isFormula(kind) && std::abs(basic::roundHalfEven(ch.num(slot))) < 9.0e15);
            if (!same) {
                return std::nullopt;
            }
            length[size_t(row - row1)] = int(shownLength(s, w.sourceCol, from, ch, slot, fromType));
        }
    }
    const auto lengthAt = [&](int row) {
        return row < row1 || row > row2 ? qsizetype(-1) : qsizetype(length[size_t(row - row1)]);
    };
    const auto textAt = [&](int row) {
        for (const WaitingRun &w : runs) {
            if (row >= w.a && row <= w.b) {
                return w.source->displayText(w.sourceCol, sourceRow(w, row));
            }
        }
        return d.displayText(col, row);
    };
    qsizetype longest = 0;
    for (const int row : rows) {
        longest = std::max(longest, lengthAt(row));
    }
    if (longest == 0) {
        return found;
    }
    for (const int row : rows) {
        const qsizetype n = lengthAt(row);
        if (n >= 0 && n + slack >= longest) {
            found.append(textAt(row));
            if (found.size() >= most) {
                break;
            }
        }
    }
    return found;
}

} // namespace

std::vector<QStringList> Sheet::longestTexts(const std::vector<int> &cols, const std::vector<int> &rows,
                                             qsizetype slack, int most) const
{
    std::vector<QStringList> found(cols.size());
    int row1 = 0;
    int row2 = 0;
    if (most <= 0 || rows.empty() || !spanOfRows(*d, rows, &row1, &row2)) {
        return found;
    }
    d->ensureCalculated();
    for (const int col : cols) {
        if (col >= 0 && col <= d->maxCols) {
            d->settleColumn(col, row1, row2);
        }
    }
    // Waiting cells are measured where they wait, without making them.
    const auto runsOf = [&](int col) {
        std::vector<WaitingRun> runs;
        for (const Impl::Waiting &w : d->waiting) {
            if (w.col == col && w.to >= row1 && w.from <= row2) {
                const int a = std::max(w.from, row1);
                runs.push_back({a, std::min(w.to, row2), w.copy->source->d.get(), w.sourceCol, w.copy.get()});
            }
        }
        return runs;
    };
    std::vector<std::vector<WaitingRun>> runs(cols.size());
    for (size_t i = 0; i < cols.size() && anyWaiting(); ++i) {
        runs[i] = runsOf(cols[i]);
    }
    std::vector<char> toMake(cols.size());
    // The columns read side by side (about ten units a cell: a few thousand cells stay on this
    // thread).
    detail::parallelFor(cols.size(), qint64(rows.size()) * qint64(cols.size()) * 10,
                        [&](size_t first, size_t end) {
                            for (size_t i = first; i < end; ++i) {
                                std::optional<QStringList> texts =
                                    longestShown(*d, cols[i], rows, row1, row2, slack, most, runs[i]);
                                toMake[i] = texts ? 0 : 1;
                                found[i] = texts.value_or(QStringList{});
                            }
                        });
    // A column whose waiting cells may show otherwise once made is made and read again.
    for (size_t i = 0; i < cols.size(); ++i) {
        if (toMake[i]) {
            makeWaiting(cols[i], cols[i], row1, row2);
            found[i] = longestShown(*d, cols[i], rows, row1, row2, slack, most, {}).value_or(QStringList{});
        }
    }
    return found;
}

namespace {

// The number a text typed into a cell of format `f` is stored as: a Float cell reads it with its
// own decimal, thousands and currency characters, an Integer cell rounds it half to even.
bool typedNumber(const Format &f, QStringView text, double *v)
{
    if (f.type == CellType::Float) {
        return detail::readNumber(text, v, f.flt.decimalChar, f.flt.thousandsChar, f.flt.currencyChar);
    }
    if (f.type == CellType::Integer && detail::readNumber(text, v)) {
        *v = basic::roundHalfEven(*v);
        return true;
    }
    return false;
}

} // namespace

void Sheet::storeText(int col, int row, QStringView text)
{
    if (text.isEmpty()) {
        d->putContent(col, row, Kind::Empty, 0, 0, {});
        return;
    }
    double v = 0;
    if (typedNumber(d->formatOf(col, row), text, &v)) {
        d->putContent(col, row, Kind::Number, v, 0, {});
    } else {
        d->putText(col, row, text);
    }
}

void Sheet::setText(int col, int row, const QString &text)
{
    if (!d->valid(col, row)) {
        return;
    }
    makeWaitingAround(col, row);
    storeText(col, row, text);
    contentChanged({col, row, col, row});
}

void Sheet::setTexts(int col, int row1, const std::vector<QStringView> &texts)
{
    if (texts.empty() || !d->valid(col, row1)) {
        return;
    }
    const int row2 = int(std::min<qint64>(qint64(row1) + qint64(texts.size()) - 1, d->maxRows));
    makeWaiting(col, col, row1, row2);
    for (int r = row1; r <= row2; ++r) {
        storeText(col, r, texts[size_t(r - row1)]);
    }
    contentChanged({col, row1, col, row2});
}

namespace {

// A cell as another sheet shows it, ready to be stored here: a stored text or a number as they
// stand, or (viaText) the text it shows, to be stored as typed.
struct ShownCell {
    Kind kind = Kind::Empty;
    double num = 0;
    detail::TextRef text;
    detail::ShownUnits typed;
    bool viaText = false;

    QStringView typedText() const { return QStringView(typed.constData(), typed.size()); }
};

// What storing `c.typed` as typed in a cell of format `f` stores (Sheet::storeText()); the text's
// bytes, when it stays a text, in `bytes`.
void asTyped(const Format &f, ShownCell &c, std::vector<char> &bytes)
{
    c.viaText = false;
    c.num = 0;
    c.kind = Kind::Empty;
    const QStringView text = c.typedText();
    if (text.isEmpty()) {
        return;
    }
    if (typedNumber(f, text, &c.num)) {
        c.kind = Kind::Number;
        return;
    }
    c.num = 0;
    c.kind = detail::SheetData::textKind(text, &c.num);
    const auto len = std::min<qsizetype>(text.size(), detail::kMaxTextLength);
    bytes.resize(size_t(detail::maxText8Size(len)));
    const qsizetype size = detail::encodeText8(text.utf16(), len, bytes.data());
    c.text = detail::TextRef{bytes.data(), quint32(size), detail::isAscii(text.utf16(), len)};
}

// A cell staged to be stored: what ShownCell holds once asTyped() has read a text.
struct StagedCell {
    Kind kind = Kind::Empty;
    double num = 0;
    detail::TextRef text;
};

// Texts staged to be stored, kept until they are.
class TextArena {
public:
    detail::TextRef keep(const detail::TextRef &t)
    {
        if (t.size == 0) {
            return t;
        }
        if (blocks.empty() || used + t.size > capacity) {
            // Blocks grow as texts come, so that a few texts take little.
            capacity = std::max<size_t>(std::min(kBlock, size_t{4096} << std::min<size_t>(blocks.size(), 6)),
                                        t.size);
            blocks.push_back(std::make_unique<char[]>(capacity));
            used = 0;
        }
        char *at = blocks.back().get() + used;
        std::memcpy(at, t.data, t.size);
        used += t.size;
        return detail::TextRef{at, t.size, t.ascii};
    }

private:
    static constexpr size_t kBlock = size_t{256} * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = 0;
    size_t capacity = 0;
};

// Whether `places` holds each of 0 .. count - 1 once.
bool isPlacement(const std::vector<int> &places, size_t count)
{
    if (places.size() != count) {
        return false;
    }
    std::vector<bool> seen(count);
    for (const int p : places) {
        if (p < 0 || size_t(p) >= count || seen[size_t(p)]) {
            return false;
        }
        seen[size_t(p)] = true;
    }
    return true;
}

} // namespace

void Sheet::copyShownTexts(int col, int row1, const Sheet &source, int sourceCol,
                           const std::vector<int> &rows, const std::vector<int> &places)
{
    copyShownColumns({{col, sourceCol}}, row1, source, rows, places);
}

void Sheet::copyShownColumns(const std::vector<ShownColumn> &columns, int row1, const Sheet &source,
                             const std::vector<int> &rows, const std::vector<int> &places)
{
    if (rows.empty() || !d->valid(0, row1) || (!places.empty() && !isPlacement(places, rows.size()))) {
        return;
    }
    const int row2 = int(std::min<qint64>(qint64(row1) + qint64(rows.size()) - 1, d->maxRows));
    makeWaitingFor(columns, row1, row2, source, rows);
    // The source row of each row stored, counted from row1.
    std::vector<int> placed;
    if (!places.empty()) {
        placed.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            placed[size_t(places[i])] = rows[i];
        }
    }
    const std::vector<int> &sourceRows = places.empty() ? rows : placed;
    CellRange changed{d->maxCols + 1, row1, -1, row2};
    std::vector<ShownColumn> built; // the columns whose chunks are built from the source's cells
    for (const ShownColumn &c : columns) {
        if (!d->valid(c.col, row1)) {
            continue;
        }
        changed.col1 = std::min(changed.col1, c.col);
        changed.col2 = std::max(changed.col2, c.col);
        if (&source != this && c.sourceCol >= 0 && c.sourceCol <= source.d->maxCols) {
            built.push_back(c);
            continue;
        }
        // From this sheet itself the texts are made first: storing may move what they point into.
        std::vector<QString> shown(size_t(row2 - row1) + 1);
        for (size_t i = 0; i < shown.size(); ++i) {
            shown[i] = source.text(c.sourceCol, sourceRows[i]);
        }
        for (int r = row1; r <= row2; ++r) {
            storeText(c.col, r, shown[size_t(r - row1)]);
        }
    }
    if (!built.empty()) {
        // Settled first, so that building only reads the source: settling as it went would
        // replace chunks whose texts are staged, and write the source from the threads.
        settleColumnsRead(*source.d, built, rows);
        // Each column is built on a thread of its own unless one holds a formula here: a formula
        // written over goes cell by cell through the sheet's dependency index.
        bool onThreads = built.size() > 1;
        for (const ShownColumn &c : built) {
            onThreads = onThreads && !formulasIn(*d, c.col, row1, row2);
            d->noteColumnUsed(c.col); // shared by the columns: noted here, not by the builders
        }
        // About twenty units a cell: a list of ten thousand cells or fewer stays on this thread.
        // Four threads at most: each fills new pages with the column it builds, and more of them
        // wait for each other in the kernel (at ten million rows eight took twice the processor
        // time of four, in the same wall time).
        constexpr int kMostThreads = 4;
        detail::parallelFor(
            built.size(), qint64(rows.size()) * qint64(built.size()) * 20,
            [&](size_t first, size_t end) {
                for (size_t i = first; i < end; ++i) {
                    copyShownColumn(built[i].col, row1, row2, source, built[i].sourceCol, rows, places,
                                    sourceRows);
                }
            },
            onThreads ? kMostThreads : 1);
    }
    if (changed.col1 <= changed.col2) {
        contentChanged(changed);
    }
}

void Sheet::copyShownColumnsWhenRead(const std::vector<ShownColumn> &columns, int row1, const Sheet &source,
                                     const std::vector<int> &rows, const std::vector<int> &places)
{
    if (rows.empty() || !d->valid(0, row1) || (!places.empty() && !isPlacement(places, rows.size()))) {
        return;
    }
    const int row2 = int(std::min<qint64>(qint64(row1) + qint64(rows.size()) - 1, d->maxRows));
    bool later = &source != this && d->formulaCount == 0; // formulas read cells made
    for (const ShownColumn &c : columns) {
        if (d->valid(c.col, row1)) {
            later = later && c.sourceCol >= 0 && c.sourceCol <= source.d->maxCols &&
                    !formulasIn(*d, c.col, row1, row2);
        }
    }
    if (!later) {
        copyShownColumns(columns, row1, source, rows, places);
        return;
    }
    makeWaitingFor(columns, row1, row2, source, rows);
    auto copy = std::make_shared<WaitingCopy>();
    copy->row1 = row1;
    copy->sourceRows.resize(size_t(row2 - row1) + 1);
    copy->rows = rows;
    copy->places = places;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto at = size_t(copy->placeOf(i));
        if (at < copy->sourceRows.size()) {
            copy->sourceRows[at] = rows[i];
        }
    }
    // The source's formulas settled first, so that making the cells only reads the copy.
    detail::SheetData &s = *source.d;
    settleColumnsRead(s, columns, rows);
    copy->source = std::make_unique<Sheet>(0, 0);
    detail::SheetData &kept = *copy->source->d;
    kept = s;
    // Only the columns read are kept: the others' cells go with the source as it changes.
    std::vector<bool> read(kept.columns.size());
    for (const ShownColumn &c : columns) {
        if (c.sourceCol >= 0 && size_t(c.sourceCol) < read.size()) {
            read[size_t(c.sourceCol)] = true;
        }
    }
    for (size_t c = 0; c < kept.columns.size(); ++c) {
        if (!read[c]) {
            kept.columns[c].chunks.clear();
        }
    }
    CellRange changed{d->maxCols + 1, row1, -1, row2};
    for (const ShownColumn &c : columns) {
        if (!d->valid(c.col, row1)) {
            continue;
        }
        d->noteColumnUsed(c.col);
        d->waiting.push_back({c.col, c.sourceCol, row1, row2, copy});
        changed.col1 = std::min(changed.col1, c.col);
        changed.col2 = std::max(changed.col2, c.col);
    }
    if (changed.col1 <= changed.col2) {
        contentChanged(changed);
    }
}

void Sheet::makeWaitingFor(const std::vector<ShownColumn> &columns, int row1, int row2, const Sheet &source,
                           const std::vector<int> &rows)
{
    int from = 0;
    int to = 0;
    const bool read = source.anyWaiting() && spanOfRows(*source.d, rows, &from, &to);
    for (const ShownColumn &c : columns) {
        makeWaiting(c.col, c.col, row1, row2);
        if (read) {
            source.makeWaiting(c.sourceCol, c.sourceCol, from, to);
        }
    }
}

bool Sheet::anyWaiting() const
{
    return !d->waiting.empty();
}

void Sheet::makeWaiting(int col1, int col2, int row1, int row2) const
{
    const auto apart = [&](const Impl::Waiting &w) {
        return w.col < col1 || w.col > col2 || w.to < row1 || w.from > row2;
    };
    // A read of cells made already (most reads) looks, and copies nothing.
    if (std::all_of(d->waiting.begin(), d->waiting.end(), apart)) {
        return;
    }
    std::vector<Impl::Waiting> made;
    std::vector<Impl::Waiting> left;
    for (const Impl::Waiting &w : d->waiting) {
        if (apart(w)) {
            left.push_back(w);
            continue;
        }
        const int a = std::max(w.from, row1);
        const int b = std::min(w.to, row2);
        if (w.from < a) {
            left.push_back({w.col, w.sourceCol, w.from, a - 1, w.copy});
        }
        if (b < w.to) {
            left.push_back({w.col, w.sourceCol, b + 1, w.to, w.copy});
        }
        made.push_back({w.col, w.sourceCol, a, b, w.copy});
    }
    // Taken off the list before they are made: making them reads and writes the cells.
    d->waiting = std::move(left);
    // The cells only take what they already stand for: no change is told, and a const read may make them.
    auto &self = const_cast<Sheet &>(*this);
    // A column's runs are made on one thread; the columns side by side (see copyShownColumns()).
    std::stable_sort(made.begin(), made.end(),
                     [](const Impl::Waiting &x, const Impl::Waiting &y) { return x.col < y.col; });
    std::vector<size_t> starts;
    qint64 cells = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        if (i == 0 || made[i].col != made[i - 1].col) {
            starts.push_back(i);
        }
        cells += made[i].to - made[i].from + 1;
    }
    starts.push_back(made.size());
    constexpr int kMostThreads = 4;
    detail::parallelFor(
        starts.size() - 1, cells * 20,
        [&](size_t first, size_t end) {
            for (size_t k = first; k < end; ++k) {
                for (size_t i = starts[k]; i < starts[k + 1]; ++i) {
                    const Impl::Waiting &w = made[i];
                    const WaitingCopy &copy = *w.copy;
                    const auto begin = copy.sourceRows.begin() + (w.from - copy.row1);
                    const std::vector<int> sourceRows(begin, begin + (w.to - w.from + 1));
                    if (w.to - w.from < 4 * kRowsMadeAtOnce) {
                        self.copyShownColumn(w.col, w.from, w.to, *copy.source, w.sourceCol, sourceRows, {},
                                             sourceRows);
                        continue;
                    }
                    // Many rows: read in the order given, each staged at its place.
                    std::vector<int> rows;
                    std::vector<int> places;
                    for (size_t k = 0; k < copy.rows.size(); ++k) {
                        const int row = copy.row1 + copy.placeOf(k);
                        if (row >= w.from && row <= w.to) {
                            rows.push_back(copy.rows[k]);
                            places.push_back(row - w.from);
                        }
                    }
                    self.copyShownColumn(w.col, w.from, w.to, *copy.source, w.sourceCol, rows, places,
                                         sourceRows);
                }
            }
        },
        kMostThreads);
}

void Sheet::makeAllWaiting() const
{
    makeWaiting(0, d->maxCols, 0, d->maxRows);
}

void Sheet::makeWaitingAround(int col, int row) const
{
    if (!d->waiting.empty()) {
        const int first = row - row % kRowsMadeAtOnce;
        makeWaiting(col, col, first, first + kRowsMadeAtOnce - 1);
    }
}

void Sheet::copyShownColumn(int col, int row1, int row2, const Sheet &source, int sourceCol,
                            const std::vector<int> &rows, const std::vector<int> &places,
                            const std::vector<int> &sourceRows)
{
    const auto n = size_t(row2 - row1) + 1;
    const detail::SheetData &s = *source.d; // calculated and settled: only read
    // What the source shows in row `from`, as the cell of the format `format` here would store it.
    const auto shown = [&](int from, quint32 format) {
        ShownCell out;
        const detail::Column::Entry *e = s.valid(sourceCol, from) ? s.entry(sourceCol, from) : nullptr;
        const int slot = e ? e->chunk->find(from - e->first) : -1;
        const Kind kind = slot < 0 ? Kind::Empty : e->chunk->kind(slot);
        if (kind == Kind::Empty) {
            return out;
        }
        const detail::Chunk &ch = *e->chunk;
        const CellType fromType = s.formats.at(ch.format(slot)).type;
        const Format &to = d->formats.at(format);
        if (to.type == CellType::Text &&
            (kind == Kind::Text || (kind == Kind::TextNumber && fromType == CellType::Text))) {
            // A stored text reads as the same number wherever it is stored as typed.
            out.kind = kind;
            out.num = ch.num(slot);
            out.text = ch.text(slot);
            return out;
        }
        if (to.type == CellType::Integer && fromType == CellType::Integer && detail::hasNumber(kind) &&
            !detail::isFormula(kind)) {
            // A whole number shown in full reads back as itself.
            const double whole = basic::roundHalfEven(ch.num(slot));
            if (std::abs(whole) < 9.0e15) {
                out.kind = Kind::Number;
                out.num = whole == 0 ? 0.0 : whole;
                return out;
            }
        }
        out.viaText = true;
        if (fromType == CellType::Float && kind != Kind::FormulaError && kind != Kind::Text) {
            // The decimal cell's text (SheetData::displayText()), made without a string.
            detail::appendFloatText(ch.num(slot), s.formats.at(ch.format(slot)).flt, &out.typed);
            return out;
        }
        const QString text = s.displayText(sourceCol, from);
        out.typed.append(reinterpret_cast<const char16_t *>(text.constData()), text.size());
        return out;
    };
    detail::Column &column = d->columns[size_t(col)];
    detail::ChunkBuilder builder;
    std::vector<char> bytes;
    // Rows given apart from their places are staged first, each at its place: read in the order
    // given (ascending: one walk down the source column, where reading them in their places' order
    // would jump about it), with their texts' bytes, so that the cells built in order then read from
    // the stage's few blocks, not from all over the source column.
    std::vector<StagedCell> staged;
    TextArena arena;
    if (!places.empty()) {
        std::vector<quint32> formatAt(n, 0);
        d->forSlots(col, row1, row2, [&](int row, const detail::Chunk &ch, int, int slot) {
            formatAt[size_t(row - row1)] = ch.format(slot);
            return true;
        });
        staged.resize(n);
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto k = size_t(places[i]);
            if (k >= n) {
                continue;
            }
            ShownCell c = shown(rows[i], formatAt[k]);
            if (c.viaText) {
                asTyped(d->formats.at(formatAt[k]), c, bytes);
            }
            staged[k] = StagedCell{c.kind, c.num, arena.keep(c.text)};
        }
    }
    for (int r = row1; r <= row2;) {
        int p = column.position(r);
        if (p < 0) {
            d->writableEntry(col, r); // rows no chunk covers get one: the rows' cells are built in it
            p = column.position(r);
        }
        detail::Column::Entry &e = column.chunks[size_t(p)];
        const int last = std::min(e.end() - 1, row2);
        const std::shared_ptr<detail::Chunk> old = e.chunk;
        if (old->formulas > 0) {
            // A formula written over goes cell by cell (the dependency index follows it).
            for (; r <= last; ++r) {
                const int fromRow = sourceRows[size_t(r - row1)];
                const Cell here = d->cell(col, r);
                ShownCell c = shown(fromRow, here.format());
                if (detail::isFormula(here.kind()) && c.kind != Kind::Empty) {
                    storeText(col, r, s.displayText(sourceCol, fromRow));
                } else if (c.viaText || c.kind == Kind::Empty) {
                    storeText(col, r, c.typedText());
                } else if (c.kind == Kind::Number) {
                    d->putContent(col, r, Kind::Number, c.num, 0, {});
                } else {
                    d->putStored(col, r, Cell{c.num, 0, c.kind, here.format()}, c.text);
                }
            }
            continue;
        }
        // The chunk built anew: its cells outside the rows as they were, those inside from the
        // source, each keeping its format.
        const int count = last - std::max(r, e.first) + 1;
        const bool dense = old->dense || old->slotCount() + count >= detail::kSparseCells;
        builder.start(e.span, dense);
        int slot = 0;
        for (int offset = 0; offset < e.span; ++offset) {
            const int row = e.first + offset;
            while (slot < old->slotCount() && old->offsetOf(slot) < offset) {
                ++slot;
            }
            const bool here = slot < old->slotCount() && old->offsetOf(slot) == offset;
            if (row < r || row > last) {
                if (here && old->stored(slot)) {
                    builder.addCell(offset, *old, slot);
                }
                continue;
            }
            const quint32 format = here ? old->format(slot) : 0;
            StagedCell c;
            if (staged.empty()) {
                ShownCell shownCell = shown(rows[size_t(row - row1)], format);
                if (shownCell.viaText) {
                    asTyped(d->formats.at(format), shownCell, bytes);
                }
                c = StagedCell{shownCell.kind, shownCell.num, shownCell.text};
            } else {
                c = staged[size_t(row - row1)];
            }
            switch (c.kind) {
            case Kind::Empty:
                if (format != 0 || dense) {
                    builder.addEmpty(offset, format);
                }
                break;
            case Kind::Number: builder.addNumber(offset, format, c.num); break;
            default: builder.addText(offset, format, c.text, c.kind, c.num); break;
            }
        }
        d->noteChanged(col, r);
        r = last + 1;
        if (std::shared_ptr<detail::Chunk> made = builder.finish()) {
            e.chunk = std::move(made);
            e.stale.clear();
        } else {
            column.chunks.erase(column.chunks.begin() + p);
        }
    }
}

void Sheet::setText(const CellRange &block, const QString &text)
{
    CellRange b = block;
    if (!clampBlock(*d, &b)) {
        return;
    }
    makeWaiting(b.col1, b.col2, b.row1, b.row2);
    for (int c = b.col1; c <= b.col2; ++c) {
        for (int r = b.row1; r <= b.row2; ++r) {
            storeText(c, r, text);
        }
    }
    contentChanged(b);
}

QString Sheet::formula(int col, int row) const
{
    if (!d->valid(col, row)) {
        return {};
    }
    const Cell c = d->cell(col, row);
    if (!detail::isFormula(c.kind())) {
        return {};
    }
    return d->formulas.at(c.aux).textAt(col, row);
}

bool Sheet::setFormula(int col, int row, const QString &formula, QString *error)
{
    makeAllWaiting(); // formulas read cells made
    if (!d->valid(col, row)) {
        if (error) {
            *error = u"The cell lies outside the sheet."_s;
        }
        return false;
    }
    if (formula.isEmpty()) {
        d->putContent(col, row, Kind::Empty, 0, 0, {});
        contentChanged({col, row, col, row});
        return true;
    }
    auto t = detail::parseFormula(formula, col, row, error);
    if (!t) {
        return false;
    }
    const quint32 id = d->formulas.intern(std::move(t));
    const Cell cur = d->cell(col, row);
    if (detail::isFormula(cur.kind()) && cur.aux == id) {
        return true; // the same formula: nothing to recalculate
    }
    d->putContent(col, row, Kind::Formula, 0, id, {});
    contentChanged({col, row, col, row});
    return true;
}

bool Sheet::setFormula(int col, int row, const QString &formula)
{
    return setFormula(col, row, formula, nullptr);
}

double Sheet::number(int col, int row, bool *ok) const
{
    makeWaitingAround(col, row);
    auto result = [ok](double v, bool good) {
        if (ok) {
            *ok = good;
        }
        return good ? v : 0.0;
    };
    if (!d->valid(col, row)) {
        return result(0, false);
    }
    if (detail::isFormula(d->kindAt(col, row))) {
        d->ensureCalculated();
        d->settle(col, row);
    }
    const Cell c = d->cell(col, row);
    switch (c.kind()) {
    case Kind::Empty: return result(0, true);
    case Kind::Text:
    case Kind::FormulaError: return result(0, false);
    case Kind::Number:
    case Kind::TextNumber:
    case Kind::Formula: break;
    }
    return result(c.num, true);
}

bool Sheet::isEmpty(int col, int row) const
{
    if (!d->valid(col, row)) {
        return true;
    }
    makeWaitingAround(col, row);
    return d->kindAt(col, row) == Kind::Empty;
}

// --- Formats ---

template <typename Change> void Sheet::changeFormats(const CellRange &block, Change change)
{
    CellRange b = block;
    if (!clampBlock(*d, &b)) {
        return;
    }
    d->mapFormats(b, [&](quint32 old) {
        Format f = d->formats.at(old);
        change(f);
        return d->formats.intern(f);
    });
    emit cellsChanged(b);
}

CellType Sheet::cellType(int col, int row) const
{
    return d->valid(col, row) ? d->formatOf(col, row).type : CellType::Text;
}

void Sheet::setCellType(int col, int row, CellType type)
{
    setCellType(CellRange{col, row, col, row}, type);
}

void Sheet::setCellType(const CellRange &block, CellType type)
{
    if (type != CellType::Text && type != CellType::Float && type != CellType::Integer) {
        return;
    }
    makeWaiting(block.col1, block.col2, block.row1, block.row2); // a cell's type decides what it stores
    changeFormats(block, [type](Format &f) { f.type = type; });
}

TextSettings Sheet::textSettings(int col, int row) const
{
    return d->valid(col, row) ? d->formatOf(col, row).text : TextSettings{};
}

void Sheet::setTextSettings(int col, int row, const TextSettings &s)
{
    setTextSettings(CellRange{col, row, col, row}, s);
}

void Sheet::setTextSettings(const CellRange &block, const TextSettings &s)
{
    changeFormats(block, [&s](Format &f) { f.text = s; });
}

FloatSettings Sheet::floatSettings(int col, int row) const
{
    return d->valid(col, row) ? d->formatOf(col, row).flt : FloatSettings{};
}

void Sheet::setFloatSettings(int col, int row, const FloatSettings &s)
{
    setFloatSettings(CellRange{col, row, col, row}, s);
}

void Sheet::setFloatSettings(const CellRange &block, const FloatSettings &s)
{
    const FloatSettings checked = checkedFloatSettings(s);
    makeWaiting(block.col1, block.col2, block.row1, block.row2);
    changeFormats(block, [&checked](Format &f) { f.flt = checked; });
}

IntegerSettings Sheet::integerSettings(int col, int row) const
{
    return d->valid(col, row) ? d->formatOf(col, row).integer : IntegerSettings{};
}

void Sheet::setIntegerSettings(int col, int row, const IntegerSettings &s)
{
    setIntegerSettings(CellRange{col, row, col, row}, s);
}

void Sheet::setIntegerSettings(const CellRange &block, const IntegerSettings &s)
{
    makeWaiting(block.col1, block.col2, block.row1, block.row2);
    changeFormats(block, [&s](Format &f) { f.integer = s; });
}

HAlign Sheet::hAlign(int col, int row) const
{
    return d->valid(col, row) ? d->formatOf(col, row).align : HAlign::Left;
}

void Sheet::setHAlign(int col, int row, HAlign align)
{
    setHAlign(CellRange{col, row, col, row}, align);
}

void Sheet::setHAlign(const CellRange &block, HAlign align)
{
    if (align != HAlign::Left && align != HAlign::Right && align != HAlign::Center) {
        return;
    }
    changeFormats(block, [align](Format &f) { f.align = align; });
}

BgrColor Sheet::backColor(int col, int row) const
{
    return d->valid(col, row) ? d->formatOf(col, row).back : kWhite;
}

std::vector<int> Sheet::rowsWithBackColor(int col, int row1, int row2, BgrColor color) const
{
    std::vector<int> found;
    if (col < 0 || col > d->maxCols) {
        return found;
    }
    row1 = std::max(row1, 0);
    row2 = std::min(row2, d->maxRows);
    // Rows the column keeps no cell for have the default format.
    const bool unkept = d->formats.at(0).back == color;
    int next = row1;
    quint32 format = ~0u;
    bool matches = false;
    d->forSlots(col, row1, row2, [&](int row, const detail::Chunk &ch, int, int s) {
        for (; unkept && next < row; ++next) {
            found.push_back(next);
        }
        if (ch.format(s) != format) {
            format = ch.format(s);
            matches = d->formats.at(format).back == color;
        }
        if (matches) {
            found.push_back(row);
        }
        next = row + 1;
        return true;
    });
    for (; unkept && next <= row2; ++next) {
        found.push_back(next);
    }
    return found;
}

void Sheet::setBackColor(int col, int row, BgrColor color)
{
    setBackColor(CellRange{col, row, col, row}, color);
}

void Sheet::setBackColor(const CellRange &block, BgrColor color)
{
    changeFormats(block, [color](Format &f) { f.back = color; });
}

void Sheet::setBackColor(const std::vector<CellRange> &blocks, BgrColor color)
{
    std::vector<CellRange> inSheet;
    inSheet.reserve(blocks.size());
    CellRange reach{d->maxCols, d->maxRows, 0, 0};
    for (CellRange b : blocks) {
        if (clampBlock(*d, &b)) {
            inSheet.push_back(b);
            reach = {std::min(reach.col1, b.col1), std::min(reach.row1, b.row1), std::max(reach.col2, b.col2),
                     std::max(reach.row2, b.row2)};
        }
    }
    if (inSheet.empty()) {
        return;
    }
    d->mapFormats(inSheet, [&](quint32 old) {
        Format f = d->formats.at(old);
        f.back = color;
        return d->formats.intern(f);
    });
    emit cellsChanged(reach);
}

// --- Columns ---

bool Sheet::columnHidden(int col) const
{
    return col >= 0 && col <= d->maxCols && d->colInfo[size_t(col)].hidden;
}

void Sheet::setColumnHidden(int col, bool hidden)
{
    if (col < 0 || col > d->maxCols || d->colInfo[size_t(col)].hidden == hidden) {
        return;
    }
    d->colInfo[size_t(col)].hidden = hidden;
    emit columnChanged(col);
}

double Sheet::columnWidth(int col) const
{
    return col >= 0 && col <= d->maxCols ? d->colInfo[size_t(col)].width : detail::kDefaultColumnWidth;
}

void Sheet::setColumnWidth(int col, double width)
{
    if (col < 0 || col > d->maxCols || !std::isfinite(width)) {
        return;
    }
    width = std::clamp(width, 0.0, detail::kMaxColumnWidth);
    if (d->colInfo[size_t(col)].width == width) {
        return;
    }
    d->colInfo[size_t(col)].width = width;
    emit columnChanged(col);
}

// --- Block operations ---

void Sheet::clear(const CellRange &block, bool formatsToo)
{
    CellRange b = block;
    if (!clampBlock(*d, &b)) {
        return;
    }
    makeWaiting(b.col1, b.col2, b.row1, b.row2);
    d->clearBlock(b, formatsToo);
    contentChanged(b);
}

void Sheet::insertRows(int row, int count)
{
    makeAllWaiting();
    if (row < 1 || row > d->maxRows || count < 1) {
        return;
    }
    count = std::min(count, detail::kMaxSheetRows - d->maxRows);
    if (count < 1) {
        return;
    }
    // Rows pushed past the end that hold data make the sheet longer instead of being lost.
    if (d->rowsHoldData(0, d->maxCols, d->maxRows - count + 1, d->maxRows)) {
        d->resize(d->maxCols, d->maxRows + count);
    }
    d->forUsedColumns(0, d->maxCols, [&](int c) { d->insertRows(c, row, count); });
    d->shiftDependencies(row, count);
    d->invalidateValues();
    emit layoutChanged();
}

void Sheet::deleteRows(int row, int count)
{
    makeAllWaiting();
    if (row < 1 || row > d->maxRows || count < 1) {
        return;
    }
    count = std::min(count, d->maxRows - row + 1);
    d->forUsedColumns(0, d->maxCols, [&](int c) { d->removeRows(c, row, count); });
    d->shiftDependencies(row, -count);
    d->invalidateValues();
    emit layoutChanged();
}

void Sheet::insertColumns(int col, int count)
{
    makeAllWaiting();
    if (col < 1 || col > d->maxCols || count < 1) {
        return;
    }
    count = std::min(count, detail::kMaxSheetCols - d->maxCols);
    if (count < 1) {
        return;
    }
    if (d->rowsHoldData(d->maxCols - count + 1, d->maxCols, 0, d->maxRows)) {
        d->resize(d->maxCols + count, d->maxRows);
    }
    // The last `count` columns are empty of data now; their formats go.
    for (int c = d->maxCols - count + 1; c <= d->maxCols; ++c) {
        for (const auto &e : d->columns[size_t(c)].chunks) {
            d->formulaCount -= e.chunk->formulas;
        }
    }
    d->columns.erase(d->columns.end() - count, d->columns.end());
    d->colInfo.erase(d->colInfo.end() - count, d->colInfo.end());
    d->columns.insert(d->columns.begin() + col, size_t(count), detail::Column{});
    d->sorted.forget();
    d->colInfo.insert(d->colInfo.begin() + col, size_t(count), detail::ColumnInfo{});
    d->rebuildUsedColumns();
    d->invalidateAll();
    emit layoutChanged();
}

void Sheet::deleteColumns(int col, int count)
{
    makeAllWaiting();
    if (col < 1 || col > d->maxCols || count < 1) {
        return;
    }
    count = std::min(count, d->maxCols - col + 1);
    for (int c = col; c < col + count; ++c) {
        for (const auto &e : d->columns[size_t(c)].chunks) {
            d->formulaCount -= e.chunk->formulas;
        }
    }
    d->columns.erase(d->columns.begin() + col, d->columns.begin() + col + count);
    d->sorted.forget();
    d->colInfo.erase(d->colInfo.begin() + col, d->colInfo.begin() + col + count);
    d->columns.resize(size_t(d->maxCols) + 1);
    d->colInfo.resize(size_t(d->maxCols) + 1);
    d->rebuildUsedColumns();
    d->invalidateAll();
    emit layoutChanged();
}

void Sheet::sortRows(const CellRange &block, const std::vector<SortKey> &keys)
{
    CellRange b = block;
    if (!clampBlock(*d, &b) || b.row1 == b.row2) {
        return;
    }
    std::vector<SortKey> used;
    for (const SortKey &k : keys) {
        if (k.column >= 0 && k.column <= d->maxCols) {
            used.push_back(k);
        }
    }
    if (used.empty()) {
        return;
    }
    // Rows below the last one that stores anything in the block or a key column are empty there:
    // they stay at the end whatever the keys, so they are left out.
    // Waiting cells: the keys' are made to be compared; the others wait unless rows move.
    for (const SortKey &k : used) {
        makeWaiting(k.column, k.column, b.row1, b.row2);
    }
    int last = d->lastStoredRow(b.col1, b.col2, b.row1, b.row2);
    for (const SortKey &k : used) {
        last = std::max(last, d->lastStoredRow(k.column, k.column, b.row1, b.row2));
    }
    for (const Impl::Waiting &w : d->waiting) {
        if (w.col >= b.col1 && w.col <= b.col2 && w.from <= b.row2 && w.to >= b.row1) {
            last = std::max(last, std::min(w.to, b.row2));
        }
    }
    if (last <= b.row1) {
        return;
    }
    b.row2 = last;
    d->ensureCalculated();
    for (const SortKey &k : used) {
        d->settleColumn(k.column, b.row1, b.row2);
    }
    detail::SortPlan plan = detail::planSort(*d, used, b.row1, b.row2);
    const int sortedTo = b.row2; // remembered as sorted: every row of the block
    if (plan.way != detail::SortPlan::InOrder) {
        makeWaiting(b.col1, b.col2, b.row1, sortedTo);
    }
    b.row2 = plan.row2;
    // Formulas that move change the places the dependency index lists; values change either way.
    bool formulasMove = false;
    d->forUsedColumns(b.col1, b.col2,
                      [&](int c) { formulasMove = formulasMove || formulasIn(*d, c, b.row1, b.row2); });
    switch (plan.way) {
    case detail::SortPlan::InOrder: d->sorted.remember(*d, used, b.row1, sortedTo); return;
    case detail::SortPlan::Moves:
        for (const std::pair<int, int> &move : plan.moves) {
            d->forUsedColumns(b.col1, b.col2,
                              [&](int c) { d->moveRow(c, b.row1 + move.first, b.row1 + move.second); });
        }
        break;
    case detail::SortPlan::Permutation: {
        // Each column is built anew beside its old chunks, which go once it is done. The largest
        // columns go first: the memory each frees takes the smaller ones built after it.
        struct Built {
            size_t bytes; // of its chunks
            size_t texts; // of its chunks' own text buffers
            int column;
        };
        std::vector<Built> bySize;
        size_t total = 0;
        d->forUsedColumns(b.col1, b.col2, [&](int c) {
            Built built{0, 0, c};
            const auto &chunks = d->columns[size_t(c)].chunks;
            for (size_t p = d->columns[size_t(c)].lowerBound(b.row1);
                 p < chunks.size() && chunks[p].first <= b.row2; ++p) {
                built.bytes += chunks[p].chunk->memory();
                built.texts += chunks[p].chunk->arena.capacity();
            }
            bySize.push_back(built);
            total += built.bytes;
        });
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const Built &x, const Built &y) { return x.bytes > y.bytes; });
        for (const Built &built : bySize) {
            d->permuteRows(built.column, b.row1, b.row2, plan.order);
            // A column whose texts went into one shared buffer leaves its old buffers free, in
            // pieces the cells of the next columns do not fill: they go back at once. Otherwise
            // the memory a column's old cells free is where the next column's cells are made:
            // given back, it would come again as fresh pages, a fault for every page.
            if (built.texts >= kReturnPagesAfterBytes) {
                detail::returnFreedPages();
            }
        }
        // A large sort gives back the pages of the old chunks: the allocator and the chunks' heap
        // would keep them resident, the program larger after the sort than before it, and the
        // next sort's key arrays would come on top of them.
        plan.order = detail::RowList();
        if (total >= kReturnPagesAfterBytes) {
            detail::returnFreedPages();
            detail::chunkmemory::trim();
        }
        break;
    }
    }
    if (formulasMove) {
        d->deps.reset();
    }
    d->invalidateValues();
    d->sorted.remember(*d, used, b.row1, sortedTo);
    emit cellsChanged(d->formulaCount > 0 ? CellRange{0, 0, d->maxCols, d->maxRows} : b);
}

std::vector<int> Sheet::rowsInSortOrder(const std::vector<int> &rows, const SortKey &key) const
{
    if (rows.size() < 2 || key.column < 0 || key.column > d->maxCols) {
        return rows;
    }
    d->ensureCalculated();
    int row1 = 0;
    int row2 = 0;
    if (spanOfRows(*d, rows, &row1, &row2)) {
        makeWaiting(key.column, key.column, row1, row2);
        d->settleColumn(key.column, row1, row2);
    }
    return detail::orderOfRows(*d, key, rows);
}

void Sheet::arrangeRows(int col, int row1, const std::vector<int> &order)
{
    const auto count = qint64(order.size());
    if (count < 2 || col < 0 || col > d->maxCols || row1 < 0 || row1 + count - 1 > d->maxRows) {
        return;
    }
    std::vector<int> places(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        places[i] = order[i] - row1;
    }
    if (!isPlacement(places, order.size())) {
        return;
    }
    const int row2 = int(row1 + count - 1);
    makeWaiting(col, col, row1, row2);
    const bool formulasMove = formulasIn(*d, col, row1, row2);
    detail::RowList rows(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        rows.set(i, quint32(places[i]));
    }
    d->permuteRows(col, row1, row2, rows);
    if (formulasMove) {
        d->deps.reset();
    }
    d->invalidateValues();
    emit cellsChanged(d->formulaCount > 0 ? CellRange{0, 0, d->maxCols, d->maxRows}
                                          : CellRange{col, row1, col, row2});
}

void Sheet::recalcAll()
{
    d->recalc();
    emit cellsChanged(CellRange{0, 0, d->maxCols, d->maxRows});
}

void Sheet::setAutoCalc(bool on)
{
    if (d->autoCalc == on) {
        return;
    }
    d->autoCalc = on;
    if (on && (d->pending() || d->anyStale)) {
        d->update();
        emit cellsChanged(CellRange{0, 0, d->maxCols, d->maxRows});
    }
}

bool Sheet::autoCalc() const
{
    return d->autoCalc;
}

quint64 Sheet::formulaEvaluations() const
{
    return d->evaluations;
}

quint64 Sheet::cellsSummed() const
{
    return d->cellsSummed;
}

// --- Files ---

bool Sheet::saveToFile(const QString &path, QString *error) const
{
    return saveToFile(path, error, {});
}

bool Sheet::saveToFile(const QString &path, QString *error, const FileProgress &progress,
                       FileDigest *digest) const
{
    makeAllWaiting();
    detail::SheetFileDigest written;
    if (!detail::saveSheetFile(*d, path, error, progress, &written)) {
        return false;
    }
    if (digest) {
        *digest = {written.size, written.checksum};
    }
    return true;
}

void Sheet::writeTo(files::AtomicFileWriter &file, const FileProgress &progress, FileDigest *digest) const
{
    makeAllWaiting();
    detail::SheetFileDigest written;
    detail::writeSheetFile(*d, file, progress, &written);
    if (digest) {
        *digest = {written.size, written.checksum};
    }
}

bool Sheet::loadFromFile(const QString &path, QString *error)
{
    return loadFromFile(path, error, {});
}

bool Sheet::loadFromFile(const QString &path, QString *error, const FileProgress &progress,
                         FileDigest *digest)
{
    detail::SheetData loaded;
    detail::SheetFileDigest read;
    if (!detail::loadSheetFile(path, &loaded, error, progress, &read)) {
        return false;
    }
    d->waiting.clear(); // the loaded cells replace them
    if (digest) {
        *digest = {read.size, read.checksum};
    }
    loaded.autoCalc = d->autoCalc;
    loaded.invalidateAll();
    static_cast<detail::SheetData &>(*d) = std::move(loaded);
    d->ensureCalculated();
    emit layoutChanged();
    return true;
}

} // namespace spread
