#include "shell/documents/PriceList.h"

#include "components/files/FileWriting.h"
#include "components/spread/Sheet.h"
#include "components/ui/BackgroundTask.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/PriceListJoin.h"
#include "shell/rules/QuoteLayout.h"

#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <exception>
#include <new>

using namespace Qt::StringLiterals;

// --- One reading ---------------------------------------------------------------------------------

PriceListContent::PriceListContent(std::shared_ptr<const spread::Sheet> sheet,
                                   const spread::SheetFileStamp &stamp, const PriceListContent *sameParts)
    : m_sheet(std::move(sheet)), m_stamp(stamp)
{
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

// The price lists the windows of the program show, one document per file, by the file's key
// (Document::fileKey). A document goes when no window shows it any more.
QHash<QString, std::weak_ptr<PriceList>> &priceLists()
{
    static QHash<QString, std::weak_ptr<PriceList>> documents;
    return documents;
}

} // namespace

PriceList::PriceList(const QString &path) : m_writer(new ui::BackgroundTask(this))
{
    setFile(path);
    // A write of the list that a stopped run left half done goes before anyone reads or writes it.
    files::removeStoppedWrites(QFileInfo(path).absolutePath());
}

PriceList::~PriceList()
{
    finishSave();
}

std::shared_ptr<PriceList> PriceList::of(const QString &path)
{
    QHash<QString, std::weak_ptr<PriceList>> &documents = priceLists();
    // One document for the file by any of its names.
    const QString key = fileKey(path);
    if (std::shared_ptr<PriceList> known = documents.value(key).lock()) {
        return known;
    }
    // Documents no window shows any more go; the table stays as small as the windows.
    documents.removeIf([](const auto &entry) { return entry.value().expired(); });
    std::shared_ptr<PriceList> document(new PriceList(path));
    documents.insert(key, document);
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

std::shared_ptr<const PriceListContent> PriceList::share(std::shared_ptr<const spread::Sheet> sheet,
                                                         const spread::SheetFileStamp &stamp)
{
    return adopt(std::move(sheet), stamp);
}

std::shared_ptr<const PriceListContent> PriceList::read(QString *error, const Progress &progress)
{
    auto sheet = std::make_shared<spread::Sheet>(0, 0);
    spread::SheetFileStamp stamp;
    if (!spread::loadSheetWithStamp(*sheet, path(), &stamp, error, progress)) {
        return {};
    }
    return adopt(std::move(sheet), stamp);
}

std::shared_ptr<const PriceListContent> PriceList::content(QString *error, const Progress &progress)
{
    // A write in progress is not waited for: the file is read as it is now (a write puts its file
    // in place whole), and the windows show what was written once the write has ended (saved).
    if (std::shared_ptr<const PriceListContent> known = latest(); known && !changedOnDisk(*known)) {
        return known;
    }
    return read(error, progress);
}

bool PriceList::changedOnDisk(const PriceListContent &content) const
{
    return !content.stamp().stillDescribes(path());
}

bool PriceList::reload(QString *error)
{
    if (!read(error, {})) {
        return false;
    }
    emit reloaded(path());
    return true;
}

bool PriceList::offerOnce()
{
    const spread::SheetFileStamp now = spread::SheetFileStamp::of(path());
    if (now == m_offered) {
        return false;
    }
    m_offered = now;
    return true;
}

namespace {

// What a write on the worker came to: the outcome and, when the file was written, the sheet it
// holds now with its stamp.
struct Written {
    PriceList::SaveReport report;
    std::shared_ptr<const spread::Sheet> sheet;
    spread::SheetFileStamp stamp;
};

Written failed(const QString &reason, int number = basic::ErrPathFileAccess)
{
    return {{FileResult::failed(number, reason), {}}, {}, {}};
}

// A write that stopped on an exception (memory that could not be had, say) is told as a write
// that failed, with its reason: the window keeps its changes.
Written stopped(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return failed(basic::errorDescription(basic::ErrOutOfMemory), basic::ErrOutOfMemory);
    } catch (const basic::BasicError &e) {
        return failed(e.description(), e.number());
    } catch (const std::exception &e) {
        return failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(u"the write stopped on an unknown error"_s);
    }
}

// A sheet made on the worker goes to the thread of the windows that will show it.
std::shared_ptr<const spread::Sheet> handedTo(std::shared_ptr<spread::Sheet> sheet, QThread *home)
{
    sheet->moveToThread(home);
    return sheet;
}

// The write itself (on the worker): `edited` over the file while it holds `base` (with
// `overwrite`, whatever it holds), else the window's changes joined to what the file holds now.
Written write(const QString &path, const std::shared_ptr<const spread::Sheet> &edited,
              const PriceListContent *base, const PriceList::SaveOptions &options, QThread *home)
{
    const pricelistjoin::TurnLock turn(path);
    QString error;
    spread::SheetFileStamp written;
    const spread::SheetFileStamp *read = options.overwrite ? nullptr : &base->stamp();
    switch (spread::saveSheetUnlessChanged(*edited, path, read, &written, &error)) {
    case spread::GuardedSave::Saved: return {{FileResult::done(), {}}, edited, written};
    case spread::GuardedSave::Failed: return failed(error);
    case spread::GuardedSave::ChangedOnDisk: break;
    }
    // Another writer saved the file since this window read it: its version is read and the
    // window's changes are joined to it, never written over it.
    pricelistjoin::JoinedWrite joined =
        pricelistjoin::joinIntoFile(path, base->sheet(), *edited,
                                    {.rows = options.rows ? &*options.rows : nullptr,
                                     .byPartNumber = options.byPartNumber,
                                     .mineWins = &options.mineWins});
    switch (joined.result) {
    case pricelistjoin::JoinedWrite::Result::Joined:
        return {{FileResult::joined(), {}}, handedTo(std::move(joined.sheet), home), joined.stamp};
    case pricelistjoin::JoinedWrite::Result::Refused:
        return {{FileResult::refused(0, joined.reason), std::move(joined.conflicts)}, {}, {}};
    case pricelistjoin::JoinedWrite::Result::Failed: break;
    }
    return failed(joined.reason);
}

} // namespace

PriceList::SaveReport PriceList::save(std::shared_ptr<const spread::Sheet> edited,
                                      std::shared_ptr<const PriceListContent> base,
                                      const SaveOptions &options)
{
    SaveReport report;
    startSave(std::move(edited), std::move(base), options, [&report](const SaveReport &r) { report = r; });
    finishSave();
    return report;
}

void PriceList::startSave(std::shared_ptr<const spread::Sheet> edited,
                          std::shared_ptr<const PriceListContent> base, SaveOptions options,
                          std::function<void(const SaveReport &)> done)
{
    if (!options.anyName && !quotelayout::isInventoryFile(path())) {
        finishSave();
        if (done) {
            done({FileResult::refused(kNotInventoryFile,
                                      u"its name does not end in .VSF: it is no inventory source file"_s),
                  {}});
        }
        return;
    }
    Q_ASSERT(base || options.overwrite);
    const bool partsAsRead = options.partsAsRead;
    auto outcome = std::make_shared<Written>();
    std::function<void()> work = [outcome, path = path(), edited = std::move(edited), base,
                                  options = std::move(options), home = thread()] {
        *outcome = write(path, edited, base.get(), options, home);
    };
    m_writer->start(std::move(work), [this, outcome, base = std::move(base), partsAsRead,
                                      done = std::move(done)](const std::exception_ptr &failure) {
        if (failure) {
            *outcome = stopped(failure);
        }
        if (outcome->sheet) {
            // The index made of the base serves a sheet written with its part numbers as
            // read.
            const bool sameParts =
                partsAsRead && base && outcome->report.outcome == FileResult::Outcome::Done;
            adopt(outcome->sheet, outcome->stamp, sameParts ? base.get() : nullptr);
            emit saved(path());
        }
        if (done) {
            done(outcome->report);
        }
    });
}

bool PriceList::saving() const
{
    return m_writer->running();
}

void PriceList::finishSave(ui::StatusProgress *progress)
{
    m_writer->wait(progress);
}

void PriceList::finishAllSaves()
{
    const QHash<QString, std::weak_ptr<PriceList>> documents = priceLists();
    for (const std::weak_ptr<PriceList> &document : documents) {
        if (std::shared_ptr<PriceList> list = document.lock()) {
            list->finishSave();
        }
    }
}
