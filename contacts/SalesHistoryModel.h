#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace data {
class Database;
}

namespace contacts {

// Every row of the Sales table of a contact database, one grid row per record and one column per
// field, read-only. Only the rows shown are read, a block at a time, and a few hundred blocks are
// kept, so a table of millions of rows opens and scrolls at once.
class SalesHistoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BlockRows = 256;

    // Opens its own read-only connection to the database file `path`; throws basic::BasicError when
    // it cannot be read.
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

private:
    using Block = std::vector<QStringList>;
    const Block &block(int index) const;

    std::unique_ptr<data::Database> m_db;
    int m_rows = 0;
    qint64 m_firstRowid = 0;
    bool m_dense = false; // row keys run without gaps, so row r is key first + r
    mutable std::unordered_map<int, std::pair<Block, std::list<int>::iterator>> m_blocks;
    mutable std::list<int> m_recent; // block numbers, the one used last at the front
    mutable int m_blocksRead = 0;
};

} // namespace contacts
