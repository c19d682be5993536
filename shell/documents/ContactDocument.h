#pragma once

#include "shell/documents/ContactTables.h"
#include "shell/documents/Document.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace data {
class Database;
class Recordset;
} // namespace data

// The document of a contact database (ContactTables.h) is the one owner of its file in the program: every
// window that reads or writes the file reaches it through the document of that file (of()), which holds the
// program's one connection to it, the tables' definitions and the writers that touch more than one window's
// rows; each writer tells what it changed through the signals. The document lives while someone
// holds it; the last to let go closes the connection. It is used from the program's main thread.
class ContactDocument final : public Document {
    Q_OBJECT
public:
    ~ContactDocument() override;
    ContactDocument(const ContactDocument &) = delete;
    ContactDocument &operator=(const ContactDocument &) = delete;

    // The document of the database file `path`: the one open already (the same file by any of its
    // names), or opened now, a database made by an earlier version made ready for use on the way
    // (prepareForUse). Throws basic::BasicError when the file cannot be opened.
    static std::shared_ptr<ContactDocument> of(const QString &path);
    // The document of `path` while one is open, else null.
    static std::shared_ptr<ContactDocument> find(const QString &path);

    // The connection, to read the tables and to bind record sets on them.
    data::Database &database() { return *m_db; }
    // The connection as a pointer that keeps `document` open while it is held.
    static std::shared_ptr<data::Database> databaseOf(const std::shared_ptr<ContactDocument> &document);

    // --- Writers ---

    // Logs one correspondence row with `values` (field names and values); returns its key.
    qint64 logCorrespondence(const std::vector<std::pair<QString, QVariant>> &values);

    // Deletes the current contact of `contacts` (a record set on the table Contacts of this
    // document) together with the correspondence logged under its first and last name (compared as
    // the log compares them, without regard to letter case), so that no later contact of that name
    // inherits it. The log stays when another contact of the same name remains: it is theirs as
    // much. Sales rows stay: they record what was sold. Refused, with nothing changed, when another
    // writer changed or deleted the contact since it was read (data::ErrRowChanged,
    // data::ErrRowDeleted); without a current contact, basic::ErrNoCurrentRecord. Returns the number
    // of log rows deleted. Throws basic::BasicError.
    qint64 deleteContact(data::Recordset &contacts);

    // Tells the windows what a writer changed (the sales store's writers call these after their
    // commits).
    void noteSalesChanged() { emit salesChanged(); }
    void noteCorrespondenceChanged() { emit correspondenceChanged(); }

signals:
    // Contacts were deleted.
    void contactsChanged();
    // Correspondence rows were added, changed ("SOLD") or deleted.
    void correspondenceChanged();
    // Sales rows were added.
    void salesChanged();

private:
    explicit ContactDocument(const QString &path);

    std::unique_ptr<data::Database> m_db;
};
