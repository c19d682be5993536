// The sale of a quote window: its plan (quote/SalePlan.h) shown and applied.

#include "quote/frmVDoc.h"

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
        in.database = contacts->Data1Caption();
        if (!in.database.isEmpty()) {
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

    const saleplan::Plan plan = saleplan::plan(in);
    for (const saleplan::Message &message : plan.messages) {
        if (message.question) {
            if (ui::msgBox(message.text, ui::Buttons::YesNo, message.icon, message.title) !=
                ui::Answer::Yes) {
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

    // The stock is lowered in the master grid and written back at once; a write that fails puts
    // every cell back, so the sale changes nothing.
    basic::checkpoint("sale.planned");
    const bool wasChanged = table.MasterChanged();
    for (const saleplan::StockChange &change : plan.stock) {
        master.setText(inventory::InStock, change.row, change.newText);
        master.setBackColor(inventory::InStock, change.row, change.newColor);
    }
    table.setMasterChanged(true);
    // A price list another program saved since this window read it gets the sale's stock joined
    // to it (its own stock less what was sold), or the write is refused and the sale undone.
    if (!pricelistboxes::writeBack(m_source, u"frmVDoc.cmdSale"_s).ok()) {
        for (auto it = plan.stock.rbegin(); it != plan.stock.rend(); ++it) {
            master.setText(inventory::InStock, it->row, it->oldText);
            master.setBackColor(inventory::InStock, it->row, it->oldColor);
        }
        table.setMasterChanged(wasChanged);
        return;
    }
    basic::checkpoint("sale.written");
    table.setMasterChanged(false);
    state.BackOrderTable.insert(state.BackOrderTable.end(), plan.backOrders.begin(), plan.backOrders.end());
    if (FormFields *forms = state.port<FormFields>()) {
        forms->SetFieldValues(plan.fields);
        forms->Show();
    }
    disarmSale();
}
