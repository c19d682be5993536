/*
 * Holds a document's file path and changed flag; setFile clears the flag, and the file key comes
 * from the database layer.
 */
#include "shell/documents/Document.h"

#include "components/data/Database.h"

Document::Document(QObject *parent) : QObject(parent) {}

Document::~Document() = default;

void Document::setChanged(bool changed)
{
    // Only a real flip emits changedChanged, so repeated calls with the same value stay silent.
    if (m_changed != changed) {
        m_changed = changed;
        emit changedChanged(changed);
    }
}

void Document::setFile(const QString &path)
{
    m_path = path;
    setChanged(false);
}

QString Document::fileKey(const QString &path)
{
    return data::Database::fileKey(path);
}
