#pragma once

#include "components/pages/PageDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pages {

// A laid-out document as a file of its own (held invoice forms, ".vpr"): every page as laid out,
// so that a loaded document draws and prints the same pages. docs/page-files.md gives the layout.

// The largest page file read; a larger one is refused unread.
constexpr qint64 MaxPageFileSize = qint64(64) * 1024 * 1024;

QByteArray encodePages(const PageDocument &document);
// The document in `bytes`, or nothing with the reason ("it is not a page file", "it was written
// by a newer version of Varnol", "it ends too early").
std::optional<PageDocument> decodePages(QByteArrayView bytes, QString *reason = nullptr);

// Writes the file whole or not at all (a full disk leaves an older file as it was).
bool savePageFile(const PageDocument &document, const QString &path, QString *reason = nullptr);
std::optional<PageDocument> loadPageFile(const QString &path, QString *reason = nullptr);

} // namespace pages
