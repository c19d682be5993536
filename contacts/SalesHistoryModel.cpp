#include "contacts/SalesHistoryModel.h"

#include "contacts/SalesRecords.h"
#include "shell/documents/ContactDocument.h"

#include <QElapsedTimer>

#include <limits>

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr size_t KeptBlocks = 256;
// Rows counted by one statement, and how long the idle window counts before it looks at its events.
constexpr int CountedAtOnce = 16384;
constexpr qint64 IdleCountingMs = 4;

// How many keys run from `first` to `last`, both included (every key of the engine: the most).
quint64 keySpan(qint64 first, qint64 last)
{
    const quint64 span = quint64(last) - quint64(first) + 1;
    return span == 0 ? std::numeric_limits<quint64>::max() : span;
}

// The key `steps` after `key`, or `last` when that lies beyond it.
qint64 keyAfter(qint64 key, qint64 steps, qint64 last)
{
    return quint64(last) - quint64(key) < quint64(steps) ? last : key + steps;
}

} // namespace

SalesHistoryModel::SalesHistoryModel(const QString &path, QObject *parent)
    : QAbstractTableModel(parent), m_document(ContactDocument::of(path))
{
    const std::optional<ContactDocument::SalesKeys> keys = m_document->salesKeys();
    if (!keys) {
        m_counted = true;
        return;
    }
    m_firstKey = keys->first;
    m_lastKey = keys->last;
    m_rows = int(std::min<quint64>(keySpan(m_firstKey, m_lastKey), quint64(std::numeric_limits<int>::max())));
    m_counting.setInterval(0);
    connect(&m_counting, &QTimer::timeout, this, &SalesHistoryModel::countWhileIdle);
    m_counting.start();
}

SalesHistoryModel::~SalesHistoryModel() = default;

int SalesHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SalesHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(salesFields().size());
}

const SalesHistoryModel::Block &SalesHistoryModel::block(int index) const
{
    if (auto it = m_blocks.find(index); it != m_blocks.end()) {
        m_recent.splice(m_recent.begin(), m_recent, it->second.second);
        return it->second.first;
    }
    // The block's first key as counted, or as it follows from the last block counted.
    const size_t known = m_blockKeys.size();
    const qint64 from =
        size_t(index) < known ? m_blockKeys[size_t(index)]
        : known > 0 ? keyAfter(m_blockKeys.back(), (qint64(index) - qint64(known - 1)) * BlockRows, m_lastKey)
                    : keyAfter(m_firstKey, qint64(index) * BlockRows, m_lastKey);
    Block rows;
    rows.reserve(BlockRows);
    const int fields = int(salesFields().size());
    m_document->readSalesByKey(from, m_lastKey, BlockRows, [&](const ContactDocument::SalesValues &values) {
        QStringList cells;
        cells.reserve(fields);
        for (int c = 0; c < fields; ++c) {
            cells.append(salesCellText(c, values.value(c)));
        }
        rows.push_back(std::move(cells));
    });
    ++m_blocksRead;
    if (m_blocks.size() >= KeptBlocks) {
        m_blocks.erase(m_recent.back());
        m_recent.pop_back();
    }
    m_recent.push_front(index);
    auto &slot = m_blocks[index];
    slot = {std::move(rows), m_recent.begin()};
    return slot.first;
}

qint64 SalesHistoryModel::firstUncounted() const
{
    return m_countedRows == 0 ? m_firstKey : m_countedUpTo + 1;
}

void SalesHistoryModel::noteCounted(qint64 from, qint64 last, qint64 rows)
{
    if (rows <= 0) {
        return;
    }
    if (quint64(rows) == keySpan(from, last)) {
        // No key missing: every block starting here begins where its place says.
        for (qint64 k = (m_countedRows + BlockRows - 1) / BlockRows * BlockRows; k < m_countedRows + rows;
             k += BlockRows) {
            m_blockKeys.push_back(from + (k - m_countedRows));
        }
    } else {
        // The engine numbers the rows and hands over the first key of each block alone.
        const std::vector<qint64> keys = m_document->salesKeysEvery(from, last, m_countedRows, BlockRows);
        m_blockKeys.insert(m_blockKeys.end(), keys.begin(), keys.end());
    }
    m_countedRows += rows;
    m_countedUpTo = last;
}

bool SalesHistoryModel::countSome(int rows)
{
    const qint64 from = firstUncounted();
    if (m_countedRows > 0 && m_countedUpTo >= m_lastKey) {
        return true;
    }
    // The engine steps over the rows; only their number and the last key come back.
    const auto [read, lastRead] = m_document->countSalesByKey(from, m_lastKey, rows);
    if (read == 0) {
        return true;
    }
    noteCounted(from, lastRead, read);
    return read < rows || m_countedUpTo >= m_lastKey;
}

void SalesHistoryModel::countWhileIdle()
{
    QElapsedTimer clock;
    clock.start();
    try {
        while (!countSome(CountedAtOnce)) {
            if (clock.elapsed() >= IdleCountingMs) {
                return;
            }
        }
    } catch (const std::exception &) {
        // The count stays as the keys gave it; the window's own commands report the failure.
        m_counting.stop();
        return;
    }
    countingEnds();
}

void SalesHistoryModel::finishCounting()
{
    if (m_counted) {
        return;
    }
    const qint64 from = firstUncounted();
    if (m_countedRows == 0 || m_countedUpTo < m_lastKey) {
        // The rows of the table the engine counts at once, less those outside the keys at hand and
        // those counted already; when that leaves a row for every key, no key is missing.
        const qint64 all = m_document->salesRowCount();
        const qint64 outside = m_document->salesRowsOutside(m_firstKey, m_lastKey);
        qint64 rest = all - outside - m_countedRows;
        if (quint64(rest) != keySpan(from, m_lastKey)) {
            // Keys are missing (or rows counted before went since): the rest counted row by row.
            rest = m_document->salesRowCount(from, m_lastKey);
        }
        noteCounted(from, m_lastKey, rest);
    }
    countingEnds();
}

void SalesHistoryModel::countingEnds()
{
    m_counting.stop();
    m_counted = true;
    const int rows = int(std::min<qint64>(m_countedRows, std::numeric_limits<int>::max()));
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (quint64(m_countedRows) != keySpan(m_firstKey, m_lastKey)) {
        // Some keys are missing: the blocks read before their keys were counted may be off.
        m_blocks.clear();
        m_recent.clear();
        if (m_rows > 0) {
            emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        }
    }
    emit counted();
}

QString SalesHistoryModel::cellText(int row, int column) const
{
    const Block &rows = block(row / BlockRows);
    const size_t at = size_t(row % BlockRows);
    return at < rows.size() ? rows[at].value(column) : QString();
}

QVariant SalesHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        try {
            return cellText(index.row(), index.column());
        } catch (const std::exception &) {
            // A database that fails while the grid paints shows empty cells; the window's own
            // commands report the failure.
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return int((salesFieldIsNumber(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant SalesHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return salesFields().value(section);
    }
    return section + 1;
}

Qt::ItemFlags SalesHistoryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace contacts
