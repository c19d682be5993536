#include "shell/rules/PriceListJoin.h"

#include "components/spread/Sheet.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pricelistjoin {

namespace {

// What a cell holds as written: its formula (marked by "="), else its text.
QString stored(const spread::Sheet &s, int col, int row)
{
    const QString formula = s.formula(col, row);
    return formula.isEmpty() ? s.text(col, row) : u'=' + formula;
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

struct Change {
    int row;
    std::vector<int> columns;
};

} // namespace

Joined join(const spread::Sheet &base, const spread::Sheet &mine, const spread::Sheet &theirs,
            const std::set<int> *rows)
{
    Joined out;
    const int lastCol = qMin(qMax(base.lastDataCol(), mine.lastDataCol()), mine.maxCols());
    std::vector<int> looked;
    if (rows != nullptr) {
        looked.assign(rows->begin(), rows->end());
    } else {
        const int last = qMax(base.lastDataRow(), mine.lastDataRow());
        for (int r = 1; r <= last; ++r) {
            looked.push_back(r);
        }
    }
    std::vector<Change> changes;
    for (int r : looked) {
        if (r < 1) {
            continue;
        }
        Change change{r, {}};
        for (int c = 1; c <= lastCol; ++c) {
            if (stored(base, c, r) != stored(mine, c, r)) {
                change.columns.push_back(c);
            }
        }
        if (!change.columns.empty()) {
            changes.push_back(std::move(change));
        }
    }
    if (changes.empty()) {
        return out;
    }
    out.changes = true;

    const int partColumn = quotelayout::findColumn(base, quotelayout::kPartNumber, 25);
    if (partColumn == 0) {
        out.refusal = u"the price list has no PartNumber column to match its records by"_s;
        return out;
    }
    const int stockColumn = quotelayout::findColumn(base, inventory::headerText(inventory::InStock), 25);
    const QHash<QString, int> baseRows = rowsByPart(base, partColumn);
    const QHash<QString, int> theirRows = rowsByPart(theirs, partColumn);
    auto joined = theirs.clone();
    for (const Change &change : changes) {
        const int r = change.row;
        const QString part = base.text(partColumn, r);
        if (part.isEmpty()) {
            out.refusal = u"row %1 of the Master Grid, which has no part number, was changed"_s.arg(r);
            return out;
        }
        if (mine.text(partColumn, r) != part) {
            out.refusal = u"the part number %1 was changed in the Master Grid"_s.arg(part);
            return out;
        }
        if (baseRows.value(part) == -1) {
            out.refusal = u"the part number %1 stands in more than one row"_s.arg(part);
            return out;
        }
        const int t = theirRows.value(part);
        if (t == 0) {
            out.refusal = u"the part number %1 is no longer in the price list"_s.arg(part);
            return out;
        }
        if (t == -1) {
            out.refusal = u"the part number %1 now stands in more than one row of the price list"_s.arg(part);
            return out;
        }
        for (int c : change.columns) {
            const QString was = stored(base, c, r);
            const QString now = stored(theirs, c, t);
            const QString made = stored(mine, c, r);
            if (c == stockColumn && !was.startsWith(u'=') && !made.startsWith(u'=') &&
                !now.startsWith(u'=')) {
                bool okNow = false;
                bool okWas = false;
                bool okMade = false;
                const double stock =
                    theirs.number(c, t, &okNow) + mine.number(c, r, &okMade) - base.number(c, r, &okWas);
                if (okNow && okWas && okMade) {
                    joined->setText(c, t, numberText(stock));
                    joined->setBackColor(c, t,
                                         stock <= 0 ? inventory::kZeroStockColor : inventory::kNormalColor);
                    continue;
                }
            }
            if (now == made) {
                continue;
            }
            if (now != was || (made.startsWith(u'=') && t != r)) {
                out.refusal =
                    u"%1 of %2 was changed here and by the other program"_s.arg(base.text(c, 0), part);
                return out;
            }
            if (made.startsWith(u'=')) {
                joined->setFormula(c, t, made.mid(1));
            } else {
                joined->setText(c, t, made);
            }
        }
    }
    out.sheet = std::move(joined);
    return out;
}

TurnLock::TurnLock(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName() + u".turn"_s);
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        return;
    }
    QDeadlineTimer wait(std::chrono::seconds(10));
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || wait.hasExpired()) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        QThread::msleep(2);
    }
}

TurnLock::~TurnLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

JoinedWrite joinIntoFile(const QString &path, const spread::Sheet &base, const spread::Sheet &mine,
                         const std::set<int> *rows)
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
        Joined joined = join(base, mine, *theirs, rows);
        if (!joined.refusal.isEmpty()) {
            return {JoinedWrite::Result::Refused, joined.refusal, {}, {}};
        }
        if (!joined.changes) {
            return {JoinedWrite::Result::Joined, {}, std::move(theirs), theirStamp};
        }
        spread::SheetFileStamp written;
        switch (spread::saveSheetUnlessChanged(*joined.sheet, path, &theirStamp, &written, &out.reason)) {
        case spread::GuardedSave::Saved:
            return {JoinedWrite::Result::Joined,
                    {},
                    std::shared_ptr<spread::Sheet>(std::move(joined.sheet)),
                    written};
        case spread::GuardedSave::Failed: return out;
        case spread::GuardedSave::ChangedOnDisk: break;
        }
    }
    return {JoinedWrite::Result::Refused, u"the file keeps changing while it is being written"_s, {}, {}};
}

} // namespace pricelistjoin
