/*
 * Begins the transaction on construction; the destructor rolls back unless commit() ran, which
 * clears m_open before committing.
 */
#include "components/data/Transaction.h"

#include "components/data/Database.h"

namespace data {

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.transaction();
}

Transaction::~Transaction()
{
    if (m_open) {
        m_db.rollback();
    }
}

void Transaction::commit()
{
    m_open = false;
    m_db.commit();
}

} // namespace data
