#include "shell/rules/PriceListJoin.h"

#include "components/files/CrossProcessLock.h"
#include "components/spread/Sheet.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace pricelistjoin {

namespace {

// What a retail-price cell holds when it holds the retail formula of its own row: the same
// wherever the record stands.
const QString kRowsRetailPrice = u"=<retail price of its row>"_s;

// What a cell holds as written: its formula (marked by "="), else its text.
QString stored(const spread::Sheet &s, int col, int row)
{
    const QString formula = s.formula(col, row);
    if (formula.isEmpty()) {
        return s.text(col, row);
    }
    if (col == inventory::RetailPrice && formula == inventory::retailPriceFormula(row)) {
        return kRowsRetailPrice;
    }
    return u'=' + formula;
}

bool isFormula(const QString &value)
{
    return value.startsWith(u'=');
}

// Writes what stored() read into a cell.
void put(spread::Sheet &s, int col, int row, const QString &value)
{
    if (value == kRowsRetailPrice) {
        s.setFormula(col, row, inventory::retailPriceFormula(row));
    } else if (isFormula(value)) {
        s.setFormula(col, row, value.mid(1));
    } else {
        s.setText(col, row, value);
    }
}

QString numberText(double v)
{
    if (std::abs(v) < 1e15 && v == std::floor(v)) {
        return QString::number(qint64(v));
    }
    return QString::number(v, 'g', 15);
}

// Part number -> its row; -1 for a part number that stands in more than one row.
QHash<QString, int> rowsByPart(const spread::Sheet &s, int partColumn)
{
    QHash<QString, int> rows;
    const int last = s.lastDataRow();
    rows.reserve(last);
    for (int r = 1; r <= last; ++r) {
        const QString part = s.text(partColumn, r);
        if (part.isEmpty()) {
            continue;
        }
        auto it = rows.find(part);
        if (it == rows.end()) {
            rows.insert(part, r);
        } else {
            *it = -1;
        }
    }
    return rows;
}

// What row `row` holds in columns 1 .. `lastCol`; the retail formula of its own row counts as
// nothing (an empty row of the grid holds it).
QStringList rowContent(const spread::Sheet &s, int row, int lastCol)
{
    QStringList cells;
    cells.reserve(lastCol);
    for (int c = 1; c <= lastCol; ++c) {
        const QString value = stored(s, c, row);
        cells.append(value == kRowsRetailPrice ? QString() : value);
    }
    return cells;
}

bool blank(const QStringList &cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.isEmpty(); });
}

// The rows of each part number, records without one under "" (blank rows left out).
QHash<QString, std::vector<int>> recordsByPart(const spread::Sheet &s, int partColumn, int lastCol)
{
    QHash<QString, std::vector<int>> records;
    const int last = s.lastDataRow();
    records.reserve(last);
    for (int r = 1; r <= last; ++r) {
        const QString part = s.text(partColumn, r);
        if (part.isEmpty() && blank(rowContent(s, r, lastCol))) {
            continue;
        }
        records[part].push_back(r);
    }
    return records;
}

// Whether the rows `a` of `sa` hold what the rows `b` of `sb` hold, in any order.
bool sameRecords(const spread::Sheet &sa, const std::vector<int> &a, const spread::Sheet &sb,
                 const std::vector<int> &b, int lastCol)
{
    if (a.size() != b.size()) {
        return false;
    }
    const auto contents = [lastCol](const spread::Sheet &s, const std::vector<int> &rows) {
        std::vector<QStringList> cells;
        cells.reserve(rows.size());
        for (int r : rows) {
            cells.push_back(rowContent(s, r, lastCol));
        }
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    return contents(sa, a) == contents(sb, b);
}

// A record of the window and the record it was read as: `baseRow` 0 for a record added in the
// window, `mineRow` 0 for one deleted there.
struct Pair {
    QString part;
    int baseRow;
    int mineRow;
};

class Joiner {
public:
    Joiner(const spread::Sheet &base, const spread::Sheet &mine, const spread::Sheet &theirs,
           const Rules &rules, int lastCol, int partColumn)
        : m_base(base), m_mine(mine), m_theirs(theirs), m_rules(rules), m_lastCol(lastCol),
          m_stockColumn(quotelayout::findColumn(base, inventory::headerText(inventory::InStock), 25)),
          m_theirRows(rowsByPart(theirs, partColumn)), m_joined(theirs.clone())
    {
    }

    // Joins one record; false, with `refusal`, when it cannot be matched.
    bool joinRecord(const Pair &pair, QString *refusal)
    {
        const int t = m_theirRows.value(pair.part);
        if (t == -1) {
            *refusal =
                u"the part number %1 now stands in more than one row of the price list"_s.arg(pair.part);
            return false;
        }
        if (pair.mineRow == 0) {
            if (t != 0) {
                if (!sameRecords(m_base, {pair.baseRow}, m_theirs, {t}, m_lastCol) &&
                    !conflict({pair.part, 0}, u"the record "_s + pair.part,
                              pair.part + u", deleted here, was changed by the other program"_s)) {
                    return true;
                }
                m_deleted.push_back(t);
            }
            return true;
        }
        if (t == 0) {
            if (pair.baseRow == 0 ||
                conflict({pair.part, 0}, u"the record "_s + pair.part,
                         u"the part number %1 is no longer in the price list"_s.arg(pair.part))) {
                m_added.push_back(pair.mineRow);
            }
            return true;
        }
        m_rows.insert(t);
        for (int c = 1; c <= m_lastCol; ++c) {
            const int r = pair.mineRow;
            const QString was = pair.baseRow == 0 ? QString() : stored(m_base, c, pair.baseRow);
            const QString made = stored(m_mine, c, r);
            if (was == made) {
                continue;
            }
            const QString now = stored(m_theirs, c, t);
            if (c == m_stockColumn && pair.baseRow != 0 && !isFormula(was) && !isFormula(made) &&
                !isFormula(now)) {
                bool okNow = false;
                bool okWas = false;
                bool okMade = false;
                const double stock = m_theirs.number(c, t, &okNow) + m_mine.number(c, r, &okMade) -
                                     m_base.number(c, pair.baseRow, &okWas);
                if (okNow && okWas && okMade) {
                    m_joined->setText(c, t, numberText(stock));
                    m_joined->setBackColor(c, t,
                                           stock <= 0 ? inventory::kZeroStockColor : inventory::kNormalColor);
                    continue;
                }
            }
            if (now == made) {
                continue;
            }
            // A formula naming other cells means what it names only in the row it was made in: it
            // is never moved to another row, whoever wins the cell.
            const bool movedFormula = isFormula(made) && made != kRowsRetailPrice && t != r;
            if (now != was || movedFormula) {
                const QString name = m_base.text(c, 0) + u" of "_s + pair.part;
                if (!conflict({pair.part, c}, name, name + u" was changed here and by the other program"_s) ||
                    movedFormula) {
                    continue;
                }
            }
            put(*m_joined, c, t, made);
        }
        return true;
    }

    std::vector<Conflict> takeConflicts() { return std::move(m_conflicts); }
    std::set<int> takeRows() { return std::move(m_rows); }

    // The joined list: the records added here at its end, those deleted here gone.
    std::unique_ptr<spread::Sheet> finish()
    {
        int row = m_joined->lastDataRow();
        if (row + int(m_added.size()) > m_joined->maxRows()) {
            m_joined->setMaxRows(row + int(m_added.size()));
        }
        for (int from : m_added) {
            ++row;
            for (int c = 1; c <= m_lastCol; ++c) {
                m_joined->setCellType(c, row, m_mine.cellType(c, from));
                m_joined->setTextSettings(c, row, m_mine.textSettings(c, from));
                m_joined->setFloatSettings(c, row, m_mine.floatSettings(c, from));
                m_joined->setIntegerSettings(c, row, m_mine.integerSettings(c, from));
                m_joined->setHAlign(c, row, m_mine.hAlign(c, from));
                m_joined->setBackColor(c, row, m_mine.backColor(c, from));
                put(*m_joined, c, row, stored(m_mine, c, from));
            }
        }
        std::sort(m_deleted.begin(), m_deleted.end(), std::greater<>());
        for (int r : m_deleted) {
            m_joined->deleteRows(r);
        }
        return std::move(m_joined);
    }

private:
    // A cell both changed: whether the window's value wins there (else it is asked about).
    bool conflict(const Cell &cell, const QString &name, const QString &sentence)
    {
        if (m_rules.mineWins != nullptr && m_rules.mineWins->count(cell) != 0) {
            return true;
        }
        m_conflicts.push_back({cell, name, sentence});
        return false;
    }

    const spread::Sheet &m_base;
    const spread::Sheet &m_mine;
    const spread::Sheet &m_theirs;
    const Rules &m_rules;
    const int m_lastCol;
    const int m_stockColumn;
    const QHash<QString, int> m_theirRows;
    std::unique_ptr<spread::Sheet> m_joined;
    std::vector<Conflict> m_conflicts;
    std::vector<int> m_added;
    std::vector<int> m_deleted;
    std::set<int> m_rows;
};

// Whether rows `a` of `sa` and `b` of `sb` hold the same cells.
bool sameRow(const spread::Sheet &sa, int a, const spread::Sheet &sb, int b, int lastCol)
{
    for (int c = 1; c <= lastCol; ++c) {
        if (stored(sa, c, a) != stored(sb, c, b)) {
            return false;
        }
    }
    return true;
}

// The window's changed records, each with the record it was read as, when the window holds the
// records it read in the rows it read them; false, with `refusal`, when one cannot be matched.
bool pairsInPlace(const spread::Sheet &base, const spread::Sheet &mine, const std::set<int> *rows,
                  int partColumn, int lastCol, std::vector<Pair> *pairs, QString *refusal)
{
    std::vector<int> looked;
    if (rows != nullptr) {
        looked.assign(rows->begin(), rows->end());
    } else {
        const int last = qMax(base.lastDataRow(), mine.lastDataRow());
        for (int r = 1; r <= last; ++r) {
            looked.push_back(r);
        }
    }
    QHash<QString, int> baseRows;
    for (int r : looked) {
        if (r < 1 || sameRow(base, r, mine, r, lastCol)) {
            continue;
        }
        if (partColumn == 0) {
            *refusal = u"the price list has no PartNumber column to match its records by"_s;
            return false;
        }
        if (baseRows.isEmpty()) {
            baseRows = rowsByPart(base, partColumn);
        }
        const QString part = base.text(partColumn, r);
        if (part.isEmpty()) {
            *refusal = u"row %1 of the Master Grid, which has no part number, was changed"_s.arg(r);
            return false;
        }
        if (mine.text(partColumn, r) != part) {
            *refusal = u"the part number %1 was changed in the Master Grid"_s.arg(part);
            return false;
        }
        if (baseRows.value(part) == -1) {
            *refusal = u"the part number %1 stands in more than one row"_s.arg(part);
            return false;
        }
        pairs->push_back({part, r, r});
    }
    return true;
}

// The window's records, each with the record it was read as, matched by part number; false, with
// `refusal`, when they cannot be matched.
bool pairsByPart(const spread::Sheet &base, const spread::Sheet &mine, int partColumn, int lastCol,
                 std::vector<Pair> *pairs, QString *refusal)
{
    const QHash<QString, std::vector<int>> baseRecords = recordsByPart(base, partColumn, lastCol);
    const QHash<QString, std::vector<int>> mineRecords = recordsByPart(mine, partColumn, lastCol);
    QSet<QString> seen;
    const auto look = [&](const QString &part) {
        if (seen.contains(part)) {
            return true;
        }
        seen.insert(part);
        const std::vector<int> b = baseRecords.value(part);
        const std::vector<int> m = mineRecords.value(part);
        if (part.isEmpty() || b.size() > 1 || m.size() > 1) {
            if (sameRecords(base, b, mine, m, lastCol)) {
                return true;
            }
            *refusal = part.isEmpty() ? u"a record without a part number was changed here"_s
                                      : u"the part number %1 stands in more than one row"_s.arg(part);
            return false;
        }
        if (!b.empty() && !m.empty() && sameRow(base, b.front(), mine, m.front(), lastCol)) {
            return true;
        }
        pairs->push_back({part, b.empty() ? 0 : b.front(), m.empty() ? 0 : m.front()});
        return true;
    };
    for (int r = 1, last = mine.lastDataRow(); r <= last; ++r) {
        if (const QString part = mine.text(partColumn, r); mineRecords.contains(part) && !look(part)) {
            return false;
        }
    }
    for (int r = 1, last = base.lastDataRow(); r <= last; ++r) {
        if (const QString part = base.text(partColumn, r); baseRecords.contains(part) && !look(part)) {
            return false;
        }
    }
    return true;
}

} // namespace

Joined join(const spread::Sheet &base, const spread::Sheet &mine, const spread::Sheet &theirs,
            const Rules &rules)
{
    Joined out;
    const int lastCol = qMin(qMax(base.lastDataCol(), mine.lastDataCol()), mine.maxCols());
    const int partColumn = quotelayout::findColumn(base, quotelayout::kPartNumber, 25);
    std::vector<Pair> pairs;
    if (rules.byPartNumber) {
        if (partColumn == 0) {
            // Without part numbers the records are matched by their rows, only to see whether
            // anything changed.
            out.changes = !pairsInPlace(base, mine, nullptr, partColumn, lastCol, &pairs, &out.refusal);
            return out;
        }
        if (!pairsByPart(base, mine, partColumn, lastCol, &pairs, &out.refusal)) {
            out.changes = true;
            return out;
        }
    } else if (!pairsInPlace(base, mine, rules.rows, partColumn, lastCol, &pairs, &out.refusal)) {
        out.changes = true;
        return out;
    }
    if (pairs.empty()) {
        return out;
    }
    out.changes = true;
    Joiner joiner(base, mine, theirs, rules, lastCol, partColumn);
    for (const Pair &pair : pairs) {
        if (!joiner.joinRecord(pair, &out.refusal)) {
            return out;
        }
    }
    out.conflicts = joiner.takeConflicts();
    if (!out.conflicts.empty()) {
        out.refusal = out.conflicts.front().sentence;
        return out;
    }
    if (!rules.byPartNumber) {
        out.rows = joiner.takeRows();
    }
    out.sheet = joiner.finish();
    return out;
}

QString conflictNames(const std::vector<Conflict> &conflicts, int most)
{
    QStringList names;
    const int shown = qMin(int(conflicts.size()), most);
    for (int i = 0; i < shown; ++i) {
        names.append(conflicts[i].name);
    }
    const int more = int(conflicts.size()) - shown;
    if (more > 0) {
        return names.join(u", "_s) + u" and %1 more"_s.arg(more);
    }
    if (names.size() < 2) {
        return names.join(QString());
    }
    const QString last = names.takeLast();
    return names.join(u", "_s) + u" and "_s + last;
}

TurnLock::TurnLock(const QString &path)
{
    const QFileInfo info(path);
    m_lock = std::make_unique<files::CrossProcessLock>(
        info.absolutePath() + u"/."_s + info.fileName() + u".turn"_s,
        files::CrossProcessLock::Kind::Exclusive, std::chrono::seconds(10));
}

TurnLock::~TurnLock() = default;

JoinedWrite joinIntoFile(const QString &path, const spread::Sheet &base, const spread::Sheet &mine,
                         const Rules &rules)
{
    // A file that changes again between a reading and the write of a join (a program that does not
    // take turns) is read and joined again, this many times at most.
    constexpr int kAttempts = 3;
    JoinedWrite out;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto theirs = std::make_shared<spread::Sheet>(0, 0);
        spread::SheetFileStamp theirStamp;
        if (!spread::loadSheetWithStamp(*theirs, path, &theirStamp, &out.reason)) {
            return out;
        }
        Joined joined = join(base, mine, *theirs, rules);
        if (!joined.refusal.isEmpty()) {
            return {JoinedWrite::Result::Refused, joined.refusal, {}, {}, std::move(joined.conflicts)};
        }
        if (!joined.changes) {
            return {JoinedWrite::Result::Joined, {}, std::move(theirs), theirStamp, {}};
        }
        spread::SheetFileStamp written;
        switch (spread::saveSheetUnlessChanged(*joined.sheet, path, &theirStamp, &written, &out.reason)) {
        case spread::GuardedSave::Saved:
            return {JoinedWrite::Result::Joined,
                    {},
                    std::shared_ptr<spread::Sheet>(std::move(joined.sheet)),
                    written,
                    {}};
        case spread::GuardedSave::Failed: return out;
        case spread::GuardedSave::ChangedOnDisk: break;
        }
    }
    return {JoinedWrite::Result::Refused, u"the file keeps changing while it is being written"_s, {}, {}, {}};
}

} // namespace pricelistjoin
