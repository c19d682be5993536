// The quote window's part of a sale (invoice/Sale.h): the quote handed over, the stock the sale
// takes off its price list, and that stock written off its master grid and its price list.

#include "quote/frmVDoc.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/spread/Sheet.h"
#include "components/spread/widget/vaSpread.h"
#include "quote/PriceListBoxes.h"
#include "quote/QuoteWindowTable.h"
#include "shell/api/FormFields.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/rules/PartNumberIndex.h"
#include "shell/rules/QuoteLayout.h"

#include <QCheckBox>
#include <QPushButton>

#include <map>

using namespace Qt::StringLiterals;

void frmVDoc::Check1_Click()
{
    m_cmdSale->setEnabled(m_check1->isChecked());
}

void frmVDoc::cmdSale_Click()
{
    ProgramState &state = programState();
    const int n = number();
    if (n < 1 || n > ProgramState::MaxChildForms) {
        return;
    }
    FormFields::SaleWindow in;
    in.window = n;
    in.untitled = windowTitle() == u"VDoc"_s + QString::number(n);
    QuoteWindowTable &table = QuoteWindowTable::instance();
    in.sourceFile = sourceFile();
    in.inventorySourceFile = table.InventorySourceFile();
    in.partNumberField = table.InventoryPartNumberField();
    in.retailPriceField = table.InventoryRetailPriceField();
    in.quote = m_vaSpread2->sheet();
    in.master = m_vaSpread1->sheet();
    // The part numbers of this window's own price list, as its master grid holds them now.
    in.index = partNumberIndex();
    if (FormFields *forms = state.port<FormFields>()) {
        forms->sell(in);
    }
}

std::optional<SoldStock> frmVDoc::soldStock(const std::vector<soldstock::StockChange> &planned)
{
    if (!m_source.isShown()) {
        return std::nullopt;
    }
    const spread::Sheet &master = *m_vaSpread1->sheet();
    const int column = partColumn(25);
    // The file as it is now: the write joins the sale to what another program saved meanwhile, so
    // the stock before and after is the file's, not the window's.
    // A price list that cannot be read now could not be written either: the sale is refused.
    QString error;
    const std::shared_ptr<const PriceListContent> now = m_source.document()->content(&error);
    if (!now) {
        throw basic::BasicError(basic::fileErrorNumber(m_source.path()), error);
    }
    const auto inFile = [&](const QString &part) -> std::optional<qint64> {
        const qint64 row = PartNumberIndex::findRow(now->sheet(), column, part, now->index(column));
        return row > 0 ? soldstock::wholeNumber(now->sheet().text(inventory::InStock, int(row)))
                       : std::nullopt;
    };

    SoldStock stock;
    stock.priceList = m_source.path();
    stock.partColumn = column;
    // Each master row once, in the order the items stand: its stock before the first change and
    // after the last.
    std::vector<int> rows;
    std::map<int, std::pair<QString, QString>> texts;
    for (const soldstock::StockChange &change : planned) {
        auto [it, added] = texts.try_emplace(change.row, change.oldText, change.newText);
        if (added) {
            rows.push_back(change.row);
        } else {
            it->second.second = change.newText;
        }
    }
    for (const int row : rows) {
        const auto &[oldText, newText] = texts[row];
        SoldStock::Item item;
        item.part = master.text(column, row);
        const qint64 old = soldstock::wholeNumber(oldText).value_or(0);
        item.sold = old - soldstock::wholeNumber(newText).value_or(0);
        item.before = inFile(item.part).value_or(old);
        item.after = item.before - item.sold;
        stock.items.push_back(item);
    }
    return stock;
}

bool frmVDoc::lowerSoldStock(const SoldStock &recorded)
{
    spread::Sheet &master = *m_vaSpread1->sheet();
    const std::set<int> changedBefore = m_source.changedRows();
    // The stock the invoice recorded, taken off by the rule a later start follows for a stopped
    // sale. A price list another program saved since this window read it gets it joined to it
    // (its own stock less what was sold), or the write is refused and the cells put back.
    const soldstock::TakenOff taken =
        soldstock::takeOff(recorded, master, partNumberIndex(), soldstock::Taken::NotYet);
    const std::vector<soldstock::StockChange> &changes = taken.changes;
    if (!taken.unsure.isEmpty() || !pricelistboxes::writeBack(m_source, u"frmVDoc.cmdSale"_s).ok()) {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            master.setText(inventory::InStock, it->row, it->oldText);
            master.setBackColor(inventory::InStock, it->row, it->oldColor);
        }
        m_source.restoreChangedRows(changedBefore);
        return false;
    }
    basic::checkpoint("sale.written");
    return true;
}
