#pragma once

#include "components/pages/PageDocument.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace pages {

// A laid-out document as a file of its own (held invoice forms, ".vpr"): every page as laid out,
// so that a loaded document draws and prints the same pages. docs/pages.md gives the layout.

// The largest page file read; a larger one is refused unread.
constexpr qint64 MaxPageFileSize = qint64(64) * 1024 * 1024;

// What a page file says of the document it holds, beside its pages, in its header: names and
// texts (a held invoice names its invoice and the database that recorded it). A file written
// before page files had them has none.
using PageFileTags = std::map<QString, QString>;
// The most tags a page file holds.
constexpr int MaxPageFileTags = 64;

QByteArray encodePages(const PageDocument &document, const PageFileTags &tags = {});
// The document in `bytes`, or nothing with the reason ("it is not a page file", "it was written
// by a newer version of Varnol", "it ends too early"); its tags into `tags` when given.
std::optional<PageDocument> decodePages(QByteArrayView bytes, QString *reason = nullptr,
                                        PageFileTags *tags = nullptr);
// Only the tags of the page file in `bytes`: its pages are not read.
std::optional<PageFileTags> decodePageTags(QByteArrayView bytes, QString *reason = nullptr);

// Writes the file whole or not at all (a full disk leaves an older file as it was).
bool savePageFile(const PageDocument &document, const QString &path, QString *reason = nullptr);
std::optional<PageDocument> loadPageFile(const QString &path, QString *reason = nullptr,
                                         PageFileTags *tags = nullptr);
std::optional<PageFileTags> loadPageFileTags(const QString &path, QString *reason = nullptr);

// A page file read page by page, as printing asks for its pages: the file is checked whole when it
// is opened (the same reasons as loadPageFile), and each page is read from the file's bytes when
// it is asked for, with only what stands on its paper (what drawPage draws; a table's rows off the
// paper are left empty), so that memory stays at the file's size and what one paper shows,
// however many pages the file holds and however far their tables run.
class PageFileSource final : public PageSource {
public:
    static std::optional<PageFileSource> open(const QString &path, QString *reason = nullptr);

    PageSetup setup() const override { return m_setup; }
    int pageCount() const override { return int(m_pages.size()); }
    Page page(int index) const override;
    const PageFileTags &tags() const { return m_tags; }

private:
    PageFileSource() = default;
    QByteArray m_bytes;
    PageSetup m_setup;
    PageFileTags m_tags;
    std::vector<qsizetype> m_pages; // where each page starts in m_bytes
};

} // namespace pages
