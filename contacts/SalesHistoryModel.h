#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class ContactDocument;

namespace contacts {

// Every row of the Sales table of a contact database, one grid row per record and one column per
// field, read-only. Only the rows shown are read, a block at a time, and a few hundred blocks are
// kept, so a table of millions of rows opens and scrolls at once.
//
// Opening reads only the first and last row keys: while no row was ever deleted, row r is the row
// with key first + r and the table holds last - first + 1 rows. The rows are then counted in short
// steps whenever the window is idle, noting the key of every block's first row; should the count
// find fewer rows (some were deleted), the rows beyond it are removed from the grid and every row
// is read again by the keys noted.
class SalesHistoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BlockRows = 256;

    // Reads the contact database `path` through its document (ContactDocument::of); throws
    // basic::BasicError when it cannot be read. The model never writes.
    explicit SalesHistoryModel(const QString &path, QObject *parent = nullptr);
    ~SalesHistoryModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text of a cell as shown (row and column from 0); throws when the database fails.
    QString cellText(int row, int column) const;
    // Blocks read from the database so far (for tests of the reading on demand).
    int blocksRead() const { return m_blocksRead; }

    // Whether every row has been counted, so that rowCount() is exact.
    bool isCounted() const { return m_counted; }
    // Counts the rows not yet counted, at once; throws when the database fails.
    void finishCounting();

signals:
    // The rows are all counted (rowCount() may have become smaller just before).
    void counted();

private:
    using Block = std::vector<QStringList>;
    const Block &block(int index) const;
    // Counts the next rows, at most `rows`; true once the last row is counted.
    bool countSome(int rows);
    // The first key not counted yet.
    qint64 firstUncounted() const;
    // Rows from..last, `rows` of them, are counted: the first key of every block starting among
    // them is noted.
    void noteCounted(qint64 from, qint64 last, qint64 rows);
    // Counts for a few milliseconds; runs while the window is idle.
    void countWhileIdle();
    void countingEnds();

    std::shared_ptr<ContactDocument> m_document;
    int m_rows = 0;
    qint64 m_firstKey = 0;
    qint64 m_lastKey = 0;
    // The key of the first row of each block counted so far; the blocks after the last one counted
    // are taken to run on without gaps.
    std::vector<qint64> m_blockKeys;
    qint64 m_countedRows = 0;
    qint64 m_countedUpTo = 0; // the key of the last row counted
    bool m_counted = false;
    QTimer m_counting;
    mutable std::unordered_map<int, std::pair<Block, std::list<int>::iterator>> m_blocks;
    mutable std::list<int> m_recent; // block numbers, the one used last at the front
    mutable int m_blocksRead = 0;
};

} // namespace contacts
