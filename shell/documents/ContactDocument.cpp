#include "shell/documents/ContactDocument.h"

#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "components/data/Transaction.h"

#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The open documents by their file's key (its canonical path); each is held by its users.
std::map<QString, std::weak_ptr<ContactDocument>> &openDocuments()
{
    static std::map<QString, std::weak_ptr<ContactDocument>> documents;
    return documents;
}

} // namespace

ContactDocument::ContactDocument(const QString &path) : m_db(std::make_unique<data::Database>())
{
    m_db->open(path);
    contactdb::prepareForUse(*m_db);
    setFile(path);
}

ContactDocument::~ContactDocument() = default;

std::shared_ptr<ContactDocument> ContactDocument::find(const QString &path)
{
    const auto it = openDocuments().find(data::Database::fileKey(path));
    return it == openDocuments().end() ? nullptr : it->second.lock();
}

std::shared_ptr<ContactDocument> ContactDocument::of(const QString &path)
{
    if (auto open = find(path)) {
        return open;
    }
    std::shared_ptr<ContactDocument> document(new ContactDocument(path));
    auto &documents = openDocuments();
    // Documents let go of meanwhile leave their entries behind; they go as the next one opens.
    std::erase_if(documents, [](const auto &entry) { return entry.second.expired(); });
    documents[data::Database::fileKey(path)] = document;
    return document;
}

std::shared_ptr<data::Database> ContactDocument::databaseOf(const std::shared_ptr<ContactDocument> &document)
{
    if (!document) {
        return nullptr;
    }
    return {document, document->m_db.get()};
}

qint64 ContactDocument::logCorrespondence(const std::vector<std::pair<QString, QVariant>> &values)
{
    const qint64 key = m_db->insert(contactdb::CorrespondenceTable().name, values);
    emit correspondenceChanged();
    return key;
}

qint64 ContactDocument::deleteContact(data::Recordset &contacts)
{
    data::Database &db = contacts.database();
    const QVariant first = contacts.field(u"First"_s);
    const QVariant last = contacts.field(u"Last"_s);
    data::Transaction transaction(db);
    contacts.Delete();
    qint64 removed = 0;
    if (!first.isNull() && !last.isNull()) {
        const QVariantList names{first, last};
        const QString byName =
            u" WHERE "_s + db.quoted(u"First"_s) + u" = ? AND "_s + db.quoted(u"Last"_s) + u" = ?"_s;
        if (!db.run(u"SELECT 1 FROM "_s + db.quoted(contactdb::ContactsTable().name) + byName + u" LIMIT 1"_s,
                    names)
                 .next()) {
            removed =
                db.run(u"DELETE FROM "_s + db.quoted(contactdb::CorrespondenceTable().name) + byName, names)
                    .numRowsAffected();
        }
    }
    transaction.commit();
    emit contactsChanged();
    if (removed > 0) {
        emit correspondenceChanged();
    }
    return removed;
}
