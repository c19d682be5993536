/*
 * Deletes a contact and, in one transaction, its correspondence log once no contact of that name
 * remains.
 */
#include "contacts/ContactStore.h"

#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "components/data/Transaction.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace contacts {

qint64 deleteContact(data::Recordset &contacts)
{
    data::Database &db = contacts.database();
    // The names are read before Delete, while the row is still current.
    const QVariant first = contacts.field(u"First"_s);
    const QVariant last = contacts.field(u"Last"_s);
    data::Transaction transaction(db);
    contacts.Delete();
    qint64 removed = 0;
    if (!first.isNull() && !last.isNull()) {
        const QVariantList names{first, last};
        // Runs after Delete, so the deleted row no longer counts; a null name skips the log
        // entirely.
        if (!db.run(u"SELECT 1 FROM Contacts WHERE First = ? AND Last = ? LIMIT 1"_s, names).next()) {
            removed =
                db.run(u"DELETE FROM Correspondence WHERE First = ? AND Last = ?"_s, names).numRowsAffected();
        }
    }
    transaction.commit();
    return removed;
}

} // namespace contacts
