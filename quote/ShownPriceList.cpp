#include "quote/ShownPriceList.h"

#include "components/spread/Sheet.h"
#include "shell/rules/PriceListJoin.h"
#include "shell/rules/QuoteLayout.h"

namespace {

// Beyond this many rows at once the window's changes are looked for in every row.
constexpr int kRowsKept = 10000;

int partColumnOf(const spread::Sheet &sheet)
{
    const int c = quotelayout::findColumn(sheet, quotelayout::kPartNumber, 25);
    return c != 0 ? c : 26;
}

// A write-back with no list shown: no inventory source file to write to.
FileResult nothingShown()
{
    return FileResult::refused(PriceList::kNotInventoryFile, QStringLiteral("no price list is shown"));
}

template <size_t N> void disconnectAll(std::array<QMetaObject::Connection, N> &connections)
{
    for (QMetaObject::Connection &c : connections) {
        QObject::disconnect(c);
    }
}

} // namespace

ShownPriceList::ShownPriceList(std::function<void()> shown) : m_shown(std::move(shown)) {}

ShownPriceList::~ShownPriceList()
{
    // A write in progress ends first: its failure is still told, and the other windows follow it.
    m_writing.then = nullptr;
    if (m_saving && m_list) {
        m_list->finishSave();
    }
    disconnectAll(m_document);
    disconnectAll(m_cells);
}

QString ShownPriceList::path() const
{
    return m_list ? m_list->path() : QString();
}

void ShownPriceList::show(std::shared_ptr<PriceList> list, std::shared_ptr<const PriceListContent> content)
{
    if (m_saving && m_list) {
        m_list->finishSave(); // the write of what the window showed ends first
    }
    if (list != m_list) {
        disconnectAll(m_document);
        const auto follow = [this] {
            if (!m_saving) {
                this->follow();
            }
        };
        m_document = {QObject::connect(list.get(), &PriceList::saved, follow),
                      QObject::connect(list.get(), &PriceList::reloaded, follow)};
    }
    m_list = std::move(list);
    std::shared_ptr<spread::Sheet> copy = content->copy();
    showSheet(std::move(content), std::move(copy), {});
}

void ShownPriceList::showSheet(std::shared_ptr<const PriceListContent> content,
                               std::shared_ptr<spread::Sheet> sheet, std::set<int> rows)
{
    disconnectAll(m_cells);
    m_base = std::move(content);
    m_sheet = std::move(sheet);
    m_changedRows = std::move(rows);
    m_rowsMoved = false;
    m_ownPartNumbers = false;
    m_ownIndex.reset();
    m_partColumn = partColumnOf(*m_sheet);
    m_cells = {QObject::connect(m_sheet.get(), &spread::Sheet::cellsChanged, m_sheet.get(),
                                [this](const spread::CellRange &range) { cellsChanged(range); }),
               QObject::connect(m_sheet.get(), &spread::Sheet::layoutChanged, m_sheet.get(), [this] {
                   m_rowsMoved = true;
                   m_ownPartNumbers = true;
                   m_ownIndex.reset();
               })};
    if (m_shown) {
        m_shown();
    }
}

void ShownPriceList::showLatest()
{
    if (m_list) {
        if (std::shared_ptr<const PriceListContent> latest = m_list->latest()) {
            show(m_list, std::move(latest));
        }
    }
}

void ShownPriceList::follow()
{
    std::shared_ptr<const PriceListContent> latest = m_list ? m_list->latest() : nullptr;
    if (!latest || latest == m_base) {
        return;
    }
    if (!hasChanges()) {
        show(m_list, std::move(latest));
        return;
    }
    // The window's own changes are joined to what was written: stock as the difference made here,
    // any other cell where only this window changed it. A cell both changed (or records that
    // cannot be matched) keeps the window as it is: its write-back joins its changes to the file
    // then, or says why it cannot, and its changes stay until then.
    pricelistjoin::Joined joined = pricelistjoin::join(m_base->sheet(), *m_sheet, latest->sheet(),
                                                       {.rows = m_rowsMoved ? nullptr : &m_changedRows});
    if (!joined.refusal.isEmpty()) {
        return;
    }
    if (!joined.sheet) { // the cells the window touched hold what was read
        show(m_list, std::move(latest));
        return;
    }
    showSheet(std::move(latest), std::shared_ptr<spread::Sheet>(std::move(joined.sheet)),
              std::move(joined.rows));
}

void ShownPriceList::cellsChanged(const spread::CellRange &range)
{
    if (range.row2 < 1) {
        return;
    }
    const int first = qMax(1, range.row1);
    if (range.row2 - first >= kRowsKept) {
        m_rowsMoved = true;
    } else if (!m_rowsMoved) {
        for (int r = first; r <= range.row2; ++r) {
            m_changedRows.insert(r);
        }
    }
    if (range.col1 <= m_partColumn && m_partColumn <= range.col2) {
        m_ownPartNumbers = true;
        m_ownIndex.reset();
    }
}

const PartNumberIndex *ShownPriceList::index(int partColumn)
{
    if (!m_base) {
        return nullptr;
    }
    if (!m_ownPartNumbers && partColumn == m_partColumn) {
        return m_base->index(partColumn);
    }
    // The window's part numbers are its own now: the index is made from what it shows.
    if (!m_ownIndex || m_partColumn != partColumn) {
        m_ownIndex = std::make_unique<PartNumberIndex>();
        m_ownIndex->build(*m_sheet, partColumn);
        if (partColumn != m_partColumn) {
            m_partColumn = partColumn;
            m_ownPartNumbers = true;
        }
    }
    return m_ownIndex->isBuilt() ? m_ownIndex.get() : nullptr;
}

FileResult ShownPriceList::save()
{
    FileResult result = nothingShown();
    startSave({}, [&result](const FileResult &r) { result = r; });
    if (m_list) {
        m_list->finishSave();
    }
    return result;
}

void ShownPriceList::startSave(std::function<void(const FileResult &)> report,
                               std::function<void(const FileResult &)> then)
{
    if (!m_list) {
        const FileResult nothing = nothingShown();
        if (report) {
            report(nothing);
        }
        if (then) {
            then(nothing);
        }
        return;
    }
    if (m_saving) {
        m_list->finishSave(); // the write before ends first: this one starts from what it left
    }
    // The copy shares the sheet's cells; the window's changes from now on are counted apart.
    m_writing.sheet = std::shared_ptr<const spread::Sheet>(m_sheet->clone());
    m_writing.rows = std::move(m_changedRows);
    m_writing.rowsMoved = m_rowsMoved;
    m_writing.then = std::move(then);
    m_changedRows.clear();
    m_rowsMoved = false;
    m_saving = true;
    PriceList::SaveOptions options;
    if (!m_writing.rowsMoved) {
        options.rows = m_writing.rows;
    }
    // A sheet with the part numbers of its base where they were read keeps the base's index.
    options.partsAsRead = !m_ownPartNumbers && !m_writing.rowsMoved;
    m_list->startSave(m_writing.sheet, m_base, std::move(options),
                      [this, report = std::move(report)](const FileResult &result) {
                          saveEnded(result);
                          if (report) {
                              report(result);
                          }
                          if (std::function<void(const FileResult &)> then = std::move(m_writing.then)) {
                              m_writing.then = nullptr;
                              then(result);
                          }
                      });
}

void ShownPriceList::saveEnded(const FileResult &result)
{
    m_saving = false;
    const bool changedSince = m_rowsMoved || !m_changedRows.empty();
    std::shared_ptr<const spread::Sheet> written = std::move(m_writing.sheet);
    m_writing.sheet.reset();
    switch (result.outcome) {
    case FileResult::Outcome::Done:
        // What was written is the copy: it becomes the base, and the changes since are the window's.
        m_base = m_list->latest();
        if (!changedSince) {
            m_ownPartNumbers = false;
            m_ownIndex.reset();
        }
        break;
    case FileResult::Outcome::Joined:
        if (!changedSince) {
            showLatest();
            break;
        }
        // The file holds the copy joined to another program's changes. The window keeps its sheet
        // with the changes made since; they are joined to the file in turn at the next write-back,
        // measured from the copy (the file never holds just the copy: its stamp describes no file).
        m_base = std::make_shared<const PriceListContent>(written, spread::SheetFileStamp{});
        break;
    case FileResult::Outcome::Refused:
    case FileResult::Outcome::Failed:
        // Nothing was written: every change stays the window's.
        m_changedRows.insert(m_writing.rows.begin(), m_writing.rows.end());
        m_rowsMoved = m_rowsMoved || m_writing.rowsMoved;
        break;
    }
    m_writing.rows.clear();
    m_writing.rowsMoved = false;
}
