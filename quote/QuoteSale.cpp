// The sale of a quote window: its plan (quote/SalePlan.h) shown and applied.

#include "quote/frmVDoc.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/spread/Sheet.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "quote/PriceListBoxes.h"
#include "quote/QuoteWindowTable.h"
#include "quote/SalePlan.h"
#include "shell/api/Correspondence.h"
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
    spread::Sheet &master = *m_vaSpread1->sheet();

    saleplan::Inputs in;
    if (Correspondence *contacts = state.port<Correspondence>()) {
        in.databaseOpen = contacts->document() != nullptr;
        if (in.databaseOpen) {
            in.client = contacts->CurrentContact();
        }
    }
    in.window = n;
    in.untitled = windowTitle() == u"VDoc"_s + QString::number(n);
    QuoteWindowTable &table = QuoteWindowTable::instance();
    in.sourceFile = sourceFile();
    in.inventorySourceFile = table.InventorySourceFile();
    in.partNumberField = table.InventoryPartNumberField();
    in.retailPriceField = table.InventoryRetailPriceField();
    in.quote = m_vaSpread2->sheet();
    in.master = &master;
    // The part numbers of this window's own price list, as its master grid holds them now.
    in.index = partNumberIndex();
    if (FormFields *forms = state.port<FormFields>(); forms != nullptr && in.databaseOpen && !in.untitled) {
        in.soldBefore = forms->soldBefore(quoteFile());
    }

    const saleplan::Plan plan = saleplan::plan(in);
    for (const saleplan::Message &message : plan.messages) {
        if (message.question) {
            if (ui::msgBox(message.text, ui::Buttons::YesNo, message.icon, message.title,
                           message.defaultNo ? 2 : 1) != ui::Answer::Yes) {
                disarmSale();
                return;
            }
        } else {
            ui::msgBox(message.text, ui::Buttons::OK, message.icon, message.title);
        }
    }
    switch (plan.outcome) {
    case saleplan::Outcome::Disarm: disarmSale(); return;
    case saleplan::Outcome::Stop: return;
    case saleplan::Outcome::Sold: break;
    }

    // Nothing is lowered yet: the stock is lowered once the invoice is recorded, the sale's one
    // commit point (lowerSoldStock). A sale the invoice cannot record stops here, having changed
    // nothing.
    basic::checkpoint("sale.planned");
    FormFields *forms = state.port<FormFields>();
    const size_t backOrders = state.BackOrderTable.size();
    state.BackOrderTable.insert(state.BackOrderTable.end(), plan.backOrders.begin(), plan.backOrders.end());
    m_pendingSale = plan.stock;
    if (forms == nullptr || !forms->SetFieldValues(plan.fields)) {
        // Refused before anything changed: Sale stays armed for another try.
        state.BackOrderTable.resize(backOrders);
        m_pendingSale.reset();
        return;
    }
    forms->Show();
    disarmSale();
}

std::optional<SoldStock> frmVDoc::soldStock()
{
    if (!m_pendingSale || !m_source.isShown()) {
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
        return row > 0 ? saleplan::wholeNumber(now->sheet().text(inventory::InStock, int(row)))
                       : std::nullopt;
    };

    SoldStock stock;
    stock.priceList = m_source.path();
    stock.partColumn = column;
    // Each master row once, in the order the items stand: its stock before the first change and
    // after the last.
    std::vector<int> rows;
    std::map<int, std::pair<QString, QString>> texts;
    for (const saleplan::StockChange &change : *m_pendingSale) {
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
        const qint64 old = saleplan::wholeNumber(oldText).value_or(0);
        item.sold = old - saleplan::wholeNumber(newText).value_or(0);
        item.before = inFile(item.part).value_or(old);
        item.after = item.before - item.sold;
        stock.items.push_back(item);
    }
    return stock;
}

bool frmVDoc::lowerSoldStock(const SoldStock &recorded)
{
    if (!m_pendingSale) {
        return true;
    }
    m_pendingSale.reset();
    spread::Sheet &master = *m_vaSpread1->sheet();
    const std::set<int> changedBefore = m_source.changedRows();
    // The stock the invoice recorded, taken off by the rule a later start follows for a stopped
    // sale. A price list another program saved since this window read it gets it joined to it
    // (its own stock less what was sold), or the write is refused and the cells put back.
    const saleplan::TakenOff taken =
        saleplan::takeOff(recorded, master, partNumberIndex(), saleplan::Taken::NotYet);
    const std::vector<saleplan::StockChange> &changes = taken.changes;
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
