/*
 * Keeps one shared PriceList document per file path. Each document holds its latest reading as an
 * immutable PriceListContent, together with the file stamp that reading came from. content()
 * reuses that reading while the stamp still describes the file and reads again otherwise. Every
 * read and every successful write passes through adopt, so the latest reading tracks the last
 * thing read or written. save writes only if the file is unchanged since `base` was read.
 * Otherwise it joins this window's edits onto the other writer's version, retrying a bounded
 * number of times.
 */
#include "quote/PriceList.h"

#include "components/spread/Sheet.h"
#include "quote/PriceListJoin.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/rules/QuoteLayout.h"

#include <QHash>

using namespace Qt::StringLiterals;

// --- One reading ---------------------------------------------------------------------------------

PriceListContent::PriceListContent(std::shared_ptr<const spread::Sheet> sheet,
                                   const spread::SheetFileStamp &stamp, const PriceListContent *sameParts)
    : m_sheet(std::move(sheet)), m_stamp(stamp)
{
    // The part-number index is carried over only when the caller vouches for unchanged parts and
    // the last data row matches. Otherwise index() builds it on first use.
    if (sameParts != nullptr && sameParts->m_sheet->lastDataRow() == m_sheet->lastDataRow()) {
        m_index = sameParts->m_index;
        m_indexColumn = sameParts->m_indexColumn;
    }
}

PriceListContent::~PriceListContent() = default;

std::shared_ptr<spread::Sheet> PriceListContent::copy() const
{
    return m_sheet->clone();
}

const PartNumberIndex *PriceListContent::index(int partColumn) const
{
    // Assigning these members inside a const method means they are a mutable cache. A request for
    // another column replaces the cached index. If the build leaves it unbuilt, null is returned,
    // and that unbuilt index stays cached for the column, so later calls with the same column
    // return null without rebuilding.
    if (!m_index || m_indexColumn != partColumn) {
        auto index = std::make_shared<PartNumberIndex>();
        index->build(*m_sheet, partColumn);
        m_index = std::move(index);
        m_indexColumn = partColumn;
    }
    return m_index->isBuilt() ? m_index.get() : nullptr;
}

// --- The document --------------------------------------------------------------------------------

namespace {

// The price lists the windows show, one document per file (a record of the program state).
struct PriceLists {
    // The table holds weak pointers, so it never keeps a document alive; the windows holding
    // shared pointers decide how long it lives.
    QHash<QString, std::weak_ptr<PriceList>> documents;
};

// A file that changes again between a reading and the write of a join is read and joined again,
// this many times at most.
constexpr int kJoinAttempts = 3;

} // namespace

PriceList::PriceList(const QString &path) : m_path(path) {}

PriceList::~PriceList() = default;

std::shared_ptr<PriceList> PriceList::of(const QString &path)
{
    QHash<QString, std::weak_ptr<PriceList>> &documents = programState().record<PriceLists>().documents;
    // A live document is returned as is, so every window opening the same path shares one object
    // and its signals.
    if (std::shared_ptr<PriceList> known = documents.value(path).lock()) {
        return known;
    }
    // Documents no window shows any more go; the table stays as small as the windows.
    documents.removeIf([](const auto &entry) { return entry.value().expired(); });
    std::shared_ptr<PriceList> document(new PriceList(path));
    documents.insert(path, document);
    return document;
}

std::shared_ptr<const PriceListContent> PriceList::adopt(std::shared_ptr<const spread::Sheet> sheet,
                                                         const spread::SheetFileStamp &stamp,
                                                         const PriceListContent *sameParts)
{
    auto content = std::make_shared<const PriceListContent>(std::move(sheet), stamp, sameParts);
    m_latest = content;
    return content;
}

std::shared_ptr<const PriceListContent> PriceList::read(QString *error)
{
    auto sheet = std::make_shared<spread::Sheet>(0, 0);
    spread::SheetFileStamp stamp;
    if (!spread::loadSheetWithStamp(*sheet, m_path, &stamp, error)) {
        return {};
    }
    return adopt(std::move(sheet), stamp);
}

std::shared_ptr<const PriceListContent> PriceList::content(QString *error)
{
    if (std::shared_ptr<const PriceListContent> known = latest(); known && !changedOnDisk(*known)) {
        return known;
    }
    return read(error);
}

bool PriceList::changedOnDisk(const PriceListContent &content) const
{
    return !content.stamp().stillDescribes(m_path);
}

bool PriceList::reload(QString *error)
{
    // reload always reads the file, even when the stamp still matches, and emits reloaded only
    // when the read succeeds.
    if (!read(error)) {
        return false;
    }
    emit reloaded(m_path);
    return true;
}

bool PriceList::offerOnce()
{
    const spread::SheetFileStamp now = spread::SheetFileStamp::of(m_path);
    // Returns true once per distinct file stamp; asking again before the file changes returns
    // false.
    if (now == m_offered) {
        return false;
    }
    m_offered = now;
    return true;
}

PriceList::SaveResult PriceList::save(const spread::Sheet &edited, const PriceListContent &base,
                                      const std::set<int> *rows, bool partsAsRead)
{
    if (!quotelayout::isInventoryFile(m_path)) {
        return {SaveResult::NotInventoryFile, {}};
    }
    QString error;
    spread::SheetFileStamp written;
    // The guarded save compares the file with base's stamp. On Saved, the edited sheet is adopted
    // with the new stamp, and it keeps base's index only when partsAsRead is set.
    switch (spread::saveSheetUnlessChanged(edited, m_path, &base.stamp(), &written, &error)) {
    case spread::GuardedSave::Saved:
        adopt(edited.clone(), written, partsAsRead ? &base : nullptr);
        emit saved(m_path);
        return {SaveResult::Written, {}};
    case spread::GuardedSave::Failed: return {SaveResult::Failed, error};
    case spread::GuardedSave::ChangedOnDisk: break;
    }
    // Another writer saved the file since this window read it: its version is read and the
    // window's changes are joined to it, never written over it.
    for (int attempt = 0; attempt < kJoinAttempts; ++attempt) {
        auto theirs = std::make_shared<spread::Sheet>(0, 0);
        spread::SheetFileStamp theirStamp;
        if (!spread::loadSheetWithStamp(*theirs, m_path, &theirStamp, &error)) {
            return {SaveResult::Failed, error};
        }
        // The join sees the sheet this window started from, its edits and the file's current
        // content. A non-empty refusal stops the save with nothing written.
        pricelistjoin::Joined joined = pricelistjoin::join(base.sheet(), edited, *theirs, rows);
        if (!joined.refusal.isEmpty()) {
            return {SaveResult::Refused, joined.refusal};
        }
        if (!joined.changes) {
            // Nothing of this window's to add: the windows show the file as it is.
            adopt(std::move(theirs), theirStamp);
            emit saved(m_path);
            return {SaveResult::Joined, {}};
        }
        // The joined sheet is written under theirStamp, so a writer who slips in between sends the
        // loop round again. After kJoinAttempts (3) such losses, the save is refused without
        // writing.
        switch (spread::saveSheetUnlessChanged(*joined.sheet, m_path, &theirStamp, &written, &error)) {
        case spread::GuardedSave::Saved:
            adopt(std::move(joined.sheet), written);
            emit saved(m_path);
            return {SaveResult::Joined, {}};
        case spread::GuardedSave::Failed: return {SaveResult::Failed, error};
        case spread::GuardedSave::ChangedOnDisk: break;
        }
    }
    return {SaveResult::Refused, u"the file keeps changing while it is being written"_s};
}
