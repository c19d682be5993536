#include "quote/ShownPriceList.h"

#include "components/spread/Sheet.h"
#include "shell/rules/QuoteLayout.h"

namespace {

// Beyond this many rows at once the window's changes are looked for in every row.
constexpr int kRowsKept = 10000;

int partColumnOf(const spread::Sheet &sheet)
{
    const int c = quotelayout::findColumn(sheet, quotelayout::kPartNumber, 25);
    return c != 0 ? c : 26;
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
    disconnectAll(m_document);
    disconnectAll(m_cells);
}

QString ShownPriceList::path() const
{
    return m_list ? m_list->path() : QString();
}

void ShownPriceList::show(std::shared_ptr<PriceList> list, std::shared_ptr<const PriceListContent> content)
{
    if (list != m_list) {
        disconnectAll(m_document);
        const auto follow = [this] {
            if (!m_saving) {
                showLatest();
            }
        };
        m_document = {QObject::connect(list.get(), &PriceList::saved, follow),
                      QObject::connect(list.get(), &PriceList::reloaded, follow)};
    }
    disconnectAll(m_cells);
    m_list = std::move(list);
    m_base = std::move(content);
    m_sheet = m_base->copy();
    m_changedRows.clear();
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

PriceList::SaveResult ShownPriceList::save()
{
    if (!m_list) {
        return {PriceList::SaveResult::NotInventoryFile, {}};
    }
    // The sheets stay alive for the whole write, whatever the other windows do meanwhile.
    const std::shared_ptr<PriceList> list = m_list;
    const std::shared_ptr<const PriceListContent> base = m_base;
    const std::shared_ptr<spread::Sheet> sheet = m_sheet;
    const std::set<int> rows = m_changedRows;
    m_saving = true;
    PriceList::SaveResult result =
        list->save(*sheet, *base, m_rowsMoved ? nullptr : &rows, !m_ownPartNumbers && !m_rowsMoved);
    m_saving = false;
    if (result.outcome == PriceList::SaveResult::Written) {
        // What was written is this very sheet: it becomes the base, with no changes of its own.
        m_base = list->latest();
        m_changedRows.clear();
        m_rowsMoved = false;
        m_ownPartNumbers = false;
        m_ownIndex.reset();
    } else if (result.outcome == PriceList::SaveResult::Joined) {
        showLatest();
    }
    return result;
}
