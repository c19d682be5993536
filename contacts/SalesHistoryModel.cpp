#include "contacts/SalesHistoryModel.h"

#include "components/data/Database.h"
#include "contacts/SalesRecords.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr size_t KeptBlocks = 256;

const QString &selectList()
{
    static const QString list = u"First, Last, Company, Dates, PartSold, Qty, Cost, RetailPrice, SubTotal"_s;
    return list;
}

} // namespace

SalesHistoryModel::SalesHistoryModel(const QString &path, QObject *parent)
    : QAbstractTableModel(parent), m_db(std::make_unique<data::Database>())
{
    // Read-only: nothing typed into the history can reach the Sales table.
    m_db->open(path, true);
    QSqlQuery q = m_db->run(u"SELECT COUNT(*), MIN(rowid), MAX(rowid) FROM Sales"_s);
    if (q.next()) {
        m_rows = int(std::min<qint64>(q.value(0).toLongLong(), std::numeric_limits<int>::max()));
        m_firstRowid = q.value(1).toLongLong();
        m_dense = m_rows > 0 && q.value(2).toLongLong() - m_firstRowid + 1 == m_rows;
    }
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
    const qint64 first = qint64(index) * BlockRows;
    QSqlQuery q =
        m_dense ? m_db->run(u"SELECT "_s + selectList() +
                                u" FROM Sales WHERE rowid >= ? AND rowid < ? ORDER BY rowid"_s,
                            {m_firstRowid + first, m_firstRowid + first + BlockRows})
                : m_db->run(u"SELECT "_s + selectList() + u" FROM Sales ORDER BY rowid LIMIT ? OFFSET ?"_s,
                            {BlockRows, first});
    Block rows;
    rows.reserve(BlockRows);
    const int fields = int(salesFields().size());
    while (q.next()) {
        QStringList cells;
        cells.reserve(fields);
        for (int c = 0; c < fields; ++c) {
            cells.append(salesCellText(c, q.value(c)));
        }
        rows.push_back(std::move(cells));
    }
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
