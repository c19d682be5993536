#pragma once

#include <QtGlobal>

namespace data {
class Recordset;
}

// The changes to a contact database that touch more than one row. Each is one rule run in one
// transaction: all of it is stored, or nothing.
namespace contacts {

// Deletes the current contact of `contacts` (a record set on the table Contacts) together with the
// correspondence logged under its first and last name (compared as the log compares them, without
// regard to letter case), so that no later contact of that name inherits it. The log stays when
// another contact of the same name remains: it is theirs as much. Sales rows stay: they record
// what was sold. Refused, with nothing changed, when another writer changed or deleted the contact
// since it was read (data::ErrRowChanged, data::ErrRowDeleted); without a current contact,
// basic::ErrNoCurrentRecord. Returns the number of log rows deleted. Throws basic::BasicError.
qint64 deleteContact(data::Recordset &contacts);

} // namespace contacts
