#pragma once

namespace data {

class Database;

// A scoped transaction on an open database: what runs on it while the guard lives is stored as
// one change by commit(), and undone when the guard ends without it (an error thrown, an early
// return). Guards nest: an inner one is a part of the outer that is undone alone when it ends
// without commit; only the outermost commit stores anything. The outermost guard takes the write
// lock at once, so two writers wait for each other instead of failing half way.
//
// Failures throw basic::BasicError with the layer's numbers (DataError.h).
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Stores the work (the outermost guard), or keeps it as part of the outer one.
    void commit();

private:
    Database &m_db;
    bool m_open = true;
};

} // namespace data
