// The sale and its invoice in the running program, as a user goes: a quote for a client, Sale, the
// invoice dialog's OK, the preview, held invoices and their printing, with every box in order.

#include "tests/invoice/SaleFixture.h"

#include "components/data/widget/BoundGrid.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageDocument.h"
#include "components/pages/PageFile.h"
#include "components/pages/ViewPro.h"
#include "components/printing/PrintService.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "invoice/InvoiceLayout.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PdfReader.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace salefixture;
using testsupport::QuoteItem;
using testsupport::QuoteTotals;

namespace {

// These tests drive a sale end to end through the fixture's helpers (writePriceList, quote, sell,
// makeInvoice) and then check the stock in the price list file, the held queue, the forms dialogs,
// the database rows and the captured print jobs. Every message box or input the code raises is
// scripted beforehand with dialogs.expect..., in the order it appears, before the click that
// raises it. shortfall and outOfStock rebuild the sale's two stock warnings word for word, so an
// expected box matches only if the text, the counts and the part number are exact. The queue is a
// singleton, so its state carries from one step to the next within a test.
QString shortfall(const QString &part, int quoted, int inStock, int onOrder)
{
    return u"One of the items quoted, PartNumber: "_s + part +
           u"\r\nhas rendered a below zero InStock value.  It is therefore\r\n"
           "highly recommended that this item be placed on BackOrder\r\n"
           "and the client notified of this shortfall on the Invoice.\r\nThis is done automatically for "
           "you.\r\n"
           "You quoted  "_s +
           QString::number(quoted) + u" of this particular item.\r\nThere were only  "_s +
           QString::number(inStock) +
           u" of this particular item InStock.\r\nYour Invoice will reflect \r\nthat "_s +
           QString::number(onOrder) + u" of Part: "_s + part +
           u" will be placed on BackOrder.\r\nThe person responsible for maintaining the inventory,\r\n"
           "can easily isolate and print off items that are below par Stock\r\nin Varnol INVENTORY."_s;
}

// Builds the warning for an item whose stock is already zero or less; unlike shortfall it carries
// no counts, because nothing can be taken from stock.
QString outOfStock(const QString &part)
{
    return u"One of the items quoted, PartNumber: "_s + part +
           u"\r\nis at or below a zero InStock value.  It is therefore\r\n"
           "highly recommended that this item be placed on BackOrder\r\n"
           "and the client notified of this shortfall on the Invoice.\r\nThis is done automatically for "
           "you.\r\n"
           "The person responsible for maintaining the inventory,\r\n"
           "can easily isolate and print off items that are below par Stock\r\nin Varnol INVENTORY."_s;
}

// Each entry gives the part number, quantity, unit price, a fourth value and a description.
// Against the stocks 10, 4 and 0 that sellThreeItems writes, A-1 is fully covered, B-2 is short by
// 2 and C-3 has none.
const QList<QuoteItem> kThreeItems{{u"A-1"_s, u"3"_s, u"12.50"_s, u"7.00"_s, u"Pump"_s},
                                   {u"B-2"_s, u"6"_s, u"8.00"_s, u"5.00"_s, u"Valve"_s},
                                   {u"C-3"_s, u"2"_s, u"4.25"_s, u"2.00"_s, u"Gasket"_s}};

// Adds the three-item sale and two accessors on top of the shared sale fixture.
class SaleRoadTest : public SaleTest {
protected:
    // Leaves the sale made and the invoice dialog open, but no invoice recorded yet.
    void sellThreeItems()
    {
        writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"4"_s}, {u"C-3"_s, u"0"_s}});
        startShowingClient();
        quote(1, kThreeItems);
        // B-2 quotes 6 against 4 in stock, so 6 - 4 = 2 go on back order; C-3 has 0, so it gets
        // the shorter warning. The two boxes must come in this order.
        sell(1,
             {{shortfall(u"B-2"_s, 6, 4, 2), Icon::Exclamation}, {outOfStock(u"C-3"_s), Icon::Exclamation}});
    }
    // The process-wide held queue, shared by the dialogs, the preview and the close.
    static HeldQueue &queue() { return HeldQueue::instance(); }
    static QString shownText()
    {
        // The preview may have no document loaded yet.
        const auto doc = frmFormsPreview::instance().ViewPro1()->document();
        // Returns only the first page's text, or an empty string when nothing is loaded, so the
        // contains checks fail instead of crashing.
        return doc ? pages::pageText(doc->page(0)) : QString();
    }
};

TEST_F(SaleRoadTest, ASaleLowersTheStockAndTheInvoiceRecordsIt)
{
    sellThreeItems();
    // Nothing is lowered before the invoice is recorded; the sale is disarmed, the dialog is open.
    EXPECT_EQ(stockInFile(u"A-1"_s), u"10"_s);
    // Before the invoice is recorded, B-2 still shows the 4 from the file and C-3 the 0.
    EXPECT_EQ(stockInFile(u"B-2"_s), u"4"_s);
    EXPECT_EQ(stockInFile(u"C-3"_s), u"0"_s);
    EXPECT_FALSE(child(1)->cmdSale()->isEnabled());
    EXPECT_FALSE(child(1)->Check1()->isChecked());
    EXPECT_FALSE(QuoteWindowTable::instance().MasterChanged());
    // One back order for B-2 and one for C-3.
    EXPECT_EQ(state().BackOrderTable.size(), 2U);
    ASSERT_TRUE(frmFormsDialog::isLoaded());
    EXPECT_TRUE(frmFormsDialog::instance().isVisible());
    // All three quoted lines reach the dialog, including the one with no stock.
    EXPECT_EQ(frmFormsDialog::instance().fieldValues().ItemCount, 3);

    // OK without the box ticked does nothing.
    frmFormsDialog::instance().OKButton()->click();
    // The box was not ticked, so no invoice was queued.
    EXPECT_TRUE(queue().empty());

    // Answer::Yes is the answer to the fixture's preview question, and the checks below rely on it
    // by expecting the preview to open.
    makeInvoice(Answer::Yes);
    EXPECT_FALSE(frmFormsDialog::isLoaded() && frmFormsDialog::instance().isVisible());
    // The invoice recorded, the stock is lowered in the price list file.
    EXPECT_EQ(stockInFile(u"A-1"_s), u"7"_s);
    // Each part is lowered by the full quantity quoted, even below zero: B-2 goes 4 - 6 = -2 and
    // C-3 goes 0 - 2 = -2.
    EXPECT_EQ(stockInFile(u"B-2"_s), u"-2"_s);
    EXPECT_EQ(stockInFile(u"C-3"_s), u"-2"_s);
    EXPECT_FALSE(QuoteWindowTable::instance().MasterChanged());
    // The first invoice gets number 1000, both in storage and in the queue.
    EXPECT_EQ(storedInvoiceNumber(), u"1000"_s);
    EXPECT_EQ(queue().lastInvoiceNumber(), u"1000"_s);
    // Only what could be delivered is recorded as sold: A-1 with 3 and B-2 with the 4 in stock,
    // and C-3 not at all. The amounts match the line totals scaled by 10000: 3 × 12.50 = 37.50
    // gives 375000, and 4 × 8.00 = 32.00 gives 320000.
    EXPECT_EQ(salesRows(), (QStringList{u"A-1 3 375000"_s, u"B-2 4 320000"_s}));
    // The quote file's correspondence row is marked sold and carries the purchase-order number the
    // fixture entered.
    EXPECT_EQ(contactstest::column(database,
                                   u"SELECT SaleIndicator || ' ' || ClientPONumber FROM Correspondence "
                                   "WHERE \"Path/FileName\" = ?"_s,
                                   {quoteFile}),
              QStringList{u"SOLD PO-77"_s});
    // Recording the invoice clears the back orders the sale collected.
    EXPECT_TRUE(state().BackOrderTable.empty());
    ASSERT_EQ(queue().count(), 1);
    EXPECT_EQ(queue().oldest().invoice.FormName, u"Form 1"_s);

    // The preview shows the invoice; the contacts window's log shows the sale.
    ASSERT_TRUE(frmFormsPreview::isLoaded());
    frmFormsPreview &preview = frmFormsPreview::instance();
    EXPECT_TRUE(preview.isVisible());
    // The label must match both the helper and the exact literal, with its leading spaces and
    // CRLF.
    EXPECT_EQ(preview.Label3()->text(), heldforms::countLabel(1));
    EXPECT_EQ(preview.Label3()->text(), u"              1\r\n Forms left to Print!"_s);
    // A one-page invoice has no page list to pick from.
    EXPECT_FALSE(preview.List1()->isVisible());
    const QString text = shownText();
    // The B-2 line bills 4 and notes the 2 on back order; the C-3 line has no amount. The subtotal
    // is 37.50 + 32.00 = 69.50, and 69.50 + 4.87 = 74.37.
    for (const QString &expected : {u"INVOICE NO: 1000"_s, u"Date: Dec/14/2026"_s, u"Varnol Supply Co."_s,
                                    u"Baker & Sons"_s, u"12 Mill Road, Unit 4"_s, u"3\tPump\t12.50\t37.50"_s,
                                    u"4\tQTY of: 2 PartNumber: B-2 is on BackOrder.\t8.00\t32.00"_s,
                                    u"2\tPartNumber: C-3 is on BackOrder.\t4.25"_s, u"4.87"_s, u"$74.37"_s}) {
        // On failure, prints the missing piece and the whole page text.
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // Column 7 of the contacts window's log grid holds the sale indicator; the check passes if any
    // row reads SOLD.
    const data::BoundGrid *log = frmDocument::instance().TDBGrid1();
    bool sold = false;
    for (int r = 0; r < log->rowCount(); ++r) {
        sold = sold || log->value(r, 7).toString() == u"SOLD"_s;
    }
    EXPECT_TRUE(sold);
}

TEST_F(SaleRoadTest, PreviewZoomsPagesAndPrintsTheInvoiceItRemoves)
{
    QList<QuoteItem> items;
    QList<std::pair<QString, QString>> stock;
    // Twelve one-unit lines at 2.00 each, with 50 in stock, so no warnings appear and the invoice
    // runs to two pages.
    for (int i = 1; i <= 12; ++i) {
        items.append({u"P-%1"_s.arg(i), u"1"_s, u"2.00"_s});
        stock.append({u"P-%1"_s.arg(i), u"50"_s});
    }
    writePriceList(stock);
    startShowingClient();
    quote(1, items);
    sell(1);
    makeInvoice(Answer::Yes);
    frmFormsPreview &preview = frmFormsPreview::instance();
    EXPECT_TRUE(preview.List1()->isVisible());
    // One entry per page.
    EXPECT_EQ(preview.List1()->count(), 2);
    preview.List1()->setCurrentRow(1);
    // List rows count from 0 and pages from 1, so row 1 shows page 2.
    EXPECT_EQ(preview.ViewPro1()->CurrentPage(), 2);
    // The zoom bar steps by 20 within 20 to 200.
    EXPECT_EQ(preview.hscZoom()->value(), 55);
    preview.hscZoom()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(preview.ViewPro1()->ZoomPercent(), 75);
    preview.hscZoom()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    preview.hscZoom()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    preview.hscZoom()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(preview.ViewPro1()->ZoomPercent(), 20);

    // Print asks for the range; pages 2 to 2 print, and the invoice leaves the queue.
    ui::PrintDialogResult range;
    range.accepted = true;
    range.allPages = false;
    range.fromPage = 2;
    range.toPage = 2;
    // The print dialog's answer is scripted before the click; only page 2 is asked for.
    dialogs.expectPrint(range);
    preview.cmdPrint()->click();
    ASSERT_EQ(printedJobs().size(), 1);
    // The captured job holds just the one page asked for, and it is the second of two.
    EXPECT_EQ(testsupport::pdfPageCount(printedJobs().at(0)), 1);
    EXPECT_TRUE(testsupport::pdfText(printedJobs().at(0)).contains(u"Page 2 of 2"_s));
    // Printing removes the invoice from the queue and clears the print-later flag.
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(queue().printLater());
    EXPECT_EQ(preview.Label3()->text(), heldforms::countLabel(0));
    // The invoice record is marked printed.
    EXPECT_EQ(contactstest::scalar(database, u"SELECT State FROM Invoices"_s).toString(), u"PRINTED"_s);

    // Nothing left: Print says so; a cancelled print dialog prints nothing.
    dialogs.expectMessage(u"There are no more Forms left to Print!"_s, Buttons::OK, Icon::Information,
                          u"Varnol"_s);
    // With the queue empty, Print shows the scripted information box instead of printing.
    preview.cmdPrint()->click();
}

TEST_F(SaleRoadTest, HeldInvoicesWaitAndTheDialogHoldsFurtherOnes)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    startShowingClient();
    quote(1, {{u"A-1"_s, u"1"_s}});
    sell(1);
    // Answer::No holds the invoice for later, so printLater is set and the preview stays closed.
    makeInvoice(Answer::No);
    EXPECT_TRUE(queue().printLater());
    EXPECT_FALSE(frmFormsPreview::isLoaded() && frmFormsPreview::instance().isVisible());

    // A second sale: the invoice is held without a question, the dialog stays with its buttons.
    mainForm().mnuFileNew_Click();
    // The second quote goes to its own file with one tax line, so it does not overwrite the first
    // sale's quote.
    quote(2, {{u"B-2"_s, u"2"_s}}, QuoteTotals::OneTax, programPath(u"Data/Second.VTS"_s));
    sell(2);
    frmFormsDialog &d = frmFormsDialog::instance();
    d.Check1()->setChecked(true);
    expectAnswers();
    // Because printLater is already set, no preview question is asked; the saved notice is
    // followed by the hold notice.
    dialogs.expectMessage(kSaleSaved, Buttons::OK, Icon::Information, u"Varnol"_s);
    dialogs.expectMessage(
        u"Earlier, you had chosen to view the forms later in the day, therefore,\r\n"
        "all forms will automatically be placed in the holding area. Before you can\r\n"
        "exit the program, you will be prompted to print off the forms.\r\n"
        "If you've changed your mind and want to Preview the forms now,\r\n"
        "return to the Forms dialog box and click on 'Preview Now' button.\r\n"
        "Or if you wish to Print all forms without Previewing, click on the PrintAll button."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    d.OKButton()->click();
    EXPECT_EQ(queue().count(), 2);
    // The second invoice takes the next number, 1001, and the next form name.
    EXPECT_EQ(queue().forms().back().invoice.InvoiceNumber, u"1001"_s);
    EXPECT_EQ(queue().forms().back().invoice.FormName, u"Form 2"_s);
    // Instead of closing, the dialog stays open and offers Preview, Print All and Cancel.
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.cmdShowPreview()->isVisible());
    EXPECT_TRUE(d.cmdPrintAll()->isVisible());
    EXPECT_TRUE(d.cmdCancel()->isVisible());

    // OK again for the same sale makes no second invoice.
    dialogs.expectMessage(u"The Invoice for this sale has already been made.\r\n"
                          "Each sale makes one Invoice: click 'Sale' on a quote to make another."_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    // The second OK for the same sale is refused, and the count stays at 2.
    d.OKButton()->click();
    EXPECT_EQ(queue().count(), 2);

    // Print All prints both, oldest first, empties the queue and closes the dialog.
    d.cmdPrintAll()->click();
    // One job per held invoice, with the oldest (1000) printed first.
    ASSERT_EQ(printedJobs().size(), 2);
    EXPECT_TRUE(testsupport::pdfText(printedJobs().at(0)).contains(u"INVOICE NO: 1000"_s));
    EXPECT_TRUE(testsupport::pdfText(printedJobs().at(1)).contains(u"INVOICE NO: 1001"_s));
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(queue().printLater());
    // Lets the dialog's pending close finish before isLoaded is checked.
    flush();
    EXPECT_FALSE(frmFormsDialog::isLoaded());
}

TEST_F(SaleRoadTest, TheInvoiceIsMadeFromItsOwnSaleOnly)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    startShowingClient();
    quote(1, {{u"A-1"_s, u"1"_s}});
    sell(1);
    frmFormsDialog &d = frmFormsDialog::instance();

    // The close box is refused.
    dialogs.expectMessage(
        u"You cannot Cancel this dialog box.  You are committed\r\n"
        "to creating an Invoice.  In doing so, you are assured accurate\r\nsales records."_s,
        Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    // A refused close returns false and the dialog stays up.
    EXPECT_FALSE(d.close());
    EXPECT_TRUE(d.isVisible());

    // Another quote window in front: OK says which window the invoice belongs to.
    mainForm().mnuFileNew_Click();
    d.Check1()->setChecked(true);
    // The refusal names the sale's quote file in upper case.
    dialogs.expectMessage(u"The Invoice is made from the quote of this sale, in the window "_s +
                              quoteFile.toUpper() +
                              u".\r\nBring that quote window to the front, then click OK again."_s,
                          Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    d.OKButton()->click();
    // No invoice is made while the wrong window is in front.
    EXPECT_TRUE(queue().empty());

    // Back to the sale's window; a purchase-order number longer than its field is asked again.
    child(1)->mdiArea()->setActiveSubWindow(child(1));
    // The inputs are answered in the order they are asked: salesperson, then purchase order, then
    // a re-ask after the length error, then four fields left empty.
    dialogs.expectInput(
        u"Please enter the name of the SalesPerson\r\nwhose name will appear on the Invoice."_s,
        u"Name Of SalesPerson"_s, u"Cy"_s);
    const QString poPrompt =
        u"Please enter the Purchase Order Number\r\ngiven to you by your client Ann Baker\r\n"
        "which will appear on the Invoice."_s;
    dialogs.expectInput(poPrompt, u"Purchase Order Number"_s, u"PO-2026-000123"_s);
    // 14 characters exceed the limit of 10, so the same prompt comes again.
    dialogs.expectMessage(
        u"The Purchase Order Number can hold at most 10 characters; \"PO-2026-000123\" has 14.\r\n"
        "Please enter it again."_s,
        Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    dialogs.expectInput(poPrompt, u"Purchase Order Number"_s, u"PO-123"_s);
    dialogs.expectInput(
        u"Please enter the intended shipping date for the\r\nitems quoted, which will appear on "
        "the Invoice.\r\nExample: Month/Day/Year"_s,
        u"DateShipped"_s, {});
    dialogs.expectInput(u"Please enter the method of shipment.\r\nwhich will appear on the Invoice.\r\n"
                        "Example: Courier Name, Overnight, 1 Day, 2 Day"_s,
                        u"Shipped Via"_s, {});
    dialogs.expectInput(
        u"Please enter the destination to which freight is paid.\r\nThis is for the F.O.B. "
        "[Freight On Board] Point field of the Invoice.\r\nExample: TaiWan, Toronto, New York"_s,
        u"F.O.B Point"_s, {});
    dialogs.expectInput(u"Please enter the terms of this transaction which will\r\nappear on the Invoice. "
                        "Example: PrePaid, COD, Certified Check, 30 Days, 60 Days, 90 Days"_s,
                        u"TERMS"_s, {});
    // After the inputs come the saved notice, a No to the preview question and the hold notice.
    dialogs.expectMessage(kSaleSaved, Buttons::OK, Icon::Information, u"Varnol"_s);
    dialogs.expectMessage(kPreviewQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    dialogs.expectMessage(kHoldNotice, Buttons::OK, Icon::Information, u"Varnol"_s);
    d.OKButton()->click();
    // Only the second, accepted purchase-order number is stored.
    EXPECT_EQ(contactstest::scalar(database,
                                   u"SELECT ClientPONumber FROM Correspondence WHERE SaleIndicator = "
                                   "'SOLD'"_s)
                  .toString(),
              u"PO-123"_s);
}

// A sale's write-back keeps the master-grid edits of another window on the list: they are joined
// to what the sale wrote (a stock as the difference made there), and that window's closing
// question still asks about them.
TEST_F(SaleRoadTest, ASaleKeepsTheMasterGridEditsOfAnotherWindow)
{
    // Both windows work on the same price list.
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}});
    startShowingClient();
    quote(1, {{u"A-1"_s, u"3"_s}});
    mainForm().mnuFileNew_Click(); // window 2 on the same list
    // Window 2 changes the Cost of row 2 and the InStock of row 1, which is A-1, from 10 to 9,
    // without saving.
    typeIntoMaster(2, inventory::Cost, 2, u"12.34"_s);
    typeIntoMaster(2, inventory::InStock, 1, u"9"_s);
    const spread::Sheet &shown = *child(2)->vaSpread1()->sheet();
    // Confirms the edit reached window 2's grid before the sale.
    ASSERT_EQ(shown.text(inventory::Cost, 2), u"12.34"_s);

    // The sale is made from window 1.
    child(1)->mdiArea()->setActiveSubWindow(child(1));
    sell(1);
    makeInvoice(Answer::No);
    // The file shows only the sale's change, 10 - 3 = 7, because window 2's edit is still unsaved.
    EXPECT_EQ(stockInFile(u"A-1"_s), u"7"_s);
    const spread::Sheet &edited = *child(2)->vaSpread1()->sheet();
    EXPECT_EQ(edited.text(inventory::Cost, 2), u"12.34"_s);
    // The sale's difference of -3 is applied on top of window 2's edit: 9 - 3 = 6. The Cost edit
    // is kept as typed.
    EXPECT_EQ(edited.text(inventory::InStock, 1), u"6"_s);
    // Window 2 still has unsaved master-grid changes, so its closing question still comes.
    EXPECT_TRUE(QuoteWindowTable::instance().MasterChanged());

    // Yes saves window 2's joined grid on close.
    dialogs.expectMessage(u"The data has changed in the Master Grid. Do you wish to save it?"_s,
                          Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    child(2)->close();
    flush();
    // The file now takes window 2's 6 and its Cost edit.
    EXPECT_EQ(stockInFile(u"A-1"_s), u"6"_s);
    spread::Sheet file;
    ASSERT_TRUE(file.loadFromFile(priceList));
    EXPECT_EQ(file.text(inventory::Cost, 2), u"12.34"_s);
    // Saving clears the changed flag.
    EXPECT_FALSE(QuoteWindowTable::instance().MasterChanged());
}

TEST_F(SaleRoadTest, ANoDatabaseAtOkChangesNothingAndTheDialogWaits)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    startShowingClient();
    quote(1, {{u"A-1"_s, u"1"_s}});
    sell(1);
    // Closes the contact database between Sale and OK.
    frmDocument::instance().mnuFileCloseDatabase_Click();
    frmFormsDialog &d = frmFormsDialog::instance();
    d.Check1()->setChecked(true);
    // The fixture's inputs are answered with these two values.
    expectAnswers(u"PO-77"_s, u" "_s);
    // The error box's title is the handler that raised it, and the text starts with its error
    // number.
    dialogs.expectMessage(
        u"91 There is no database open in Vadoruzo Raradav. Open the contact database, then "
        "click OK again."_s,
        Buttons::OK, Icon::Critical, u"frmFormsDialog.OKButton"_s);
    d.OKButton()->click();
    EXPECT_TRUE(queue().empty());
    // No invoice number was stored and nothing was queued.
    EXPECT_EQ(storedInvoiceNumber(), QString());
    EXPECT_TRUE(d.isVisible());
    // The sale stays pending, so the same dialog can try OK again once a database is open.
    EXPECT_TRUE(d.salePending());
}

// A refusal disarms Sale, a sale that stops leaves it armed, and a price list that cannot be
// read is refused before anything changed: the stock, the back orders and the sale stay as they
// were.
TEST_F(SaleRoadTest, RefusalsDisarmAndASaleThatCannotWriteChangesNothing)
{
    // B-2 has 0 in stock, for the single-item case further down.
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"0"_s}, {u"C-3"_s, u"10"_s}});
    // Unlike startShowingClient, start leaves the placeholder contact listed, which the sale
    // refuses.
    start();
    ASSERT_EQ(frmDocument::instance().txtLast()->text(), u"Doe"_s);
    dialogs.expectOpenFile(priceList);
    child(1)->cmdFileOpen()->click();
    // Ticking the box arms Sale.
    child(1)->Check1()->click();
    EXPECT_TRUE(child(1)->cmdSale()->isEnabled());
    dialogs.expectMessage(u"The currently listed client is John Doe or there is no client listed.\r"
                          "Therefore, no sale record will be created."_s,
                          Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    // The sale is refused for the placeholder client and Sale is disarmed.
    child(1)->cmdSale()->click();
    EXPECT_FALSE(child(1)->cmdSale()->isEnabled());
    EXPECT_FALSE(child(1)->Check1()->isChecked());

    // Moving to the last contact lists a real client for the quote.
    frmDocument::instance().Data1()->MoveLast();
    testsupport::fillQuote(*child(1)->vaSpread2()->sheet(), {{u"B-2"_s, u"1"_s}}, QuoteTotals::OneTax,
                           priceList);
    dialogs.expectMessage(clientQuestion(u"Ann Baker"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFile(quoteFile);
    dialogs.expectMessage(kQuoteLogged, Buttons::OK, Icon::Information, u"Varnol"_s);
    // Saving the quote for that client answers Yes to the client question, saves to quoteFile and
    // logs the quote.
    mainForm().mnuFileSaveAs_Click();

    // No to the client question disarms without a further box.
    child(1)->Check1()->click();
    // A No to the confirmation disarms Sale without a further box.
    dialogs.expectMessage(confirmation(), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::No);
    child(1)->cmdSale()->click();
    EXPECT_FALSE(child(1)->Check1()->isChecked());

    // The only item has nothing in stock: no invoice, and Sale stays armed.
    sell(1, {{u"One of the items quoted, PartNumber: B-2\r\nis at or below a zero InStock value.\r\n"
              "Since there is only the one item quoted and there are none of\r\n"
              "this item InStock, then there will be no Invoice created, nor a\r\nrecord of sale."_s,
              Icon::Information}});
    // Sale stays armed after a sale that stops, and nothing was taken from stock.
    EXPECT_TRUE(child(1)->cmdSale()->isEnabled());
    EXPECT_EQ(stockInFile(u"B-2"_s), u"0"_s);
    EXPECT_FALSE(frmFormsDialog::isLoaded());

    // The price list cannot be written (a folder took its name): nothing changes.
    testsupport::fillQuote(*child(1)->vaSpread2()->sheet(), {{u"A-1"_s, u"2"_s}, {u"B-2"_s, u"1"_s}},
                           QuoteTotals::OneTax, priceList);
    ASSERT_TRUE(QFile::remove(priceList));
    // A directory now stands where the price list file was, so opening it for writing fails.
    ASSERT_TRUE(QDir().mkdir(priceList));
    // The window's A-1 stock before the sale, for comparison afterwards.
    const QString before = child(1)->vaSpread1()->sheet()->text(inventory::InStock, 1);
    dialogs.expectMessage(confirmation(), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(outOfStock(u"B-2"_s), Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    // The write error ends with the nothing-sold note, and the box's title is the Sale handler.
    dialogs.expectMessage(u"75 The sheet file "_s + priceList +
                              u" could not be opened: Is a directory\r\n\r\n"_s + kNothingSold,
                          Buttons::OK, Icon::Critical, u"frmVDoc.cmdSale"_s);
    child(1)->cmdSale()->click();
    // The grid, the changed flag, the back orders and Sale's armed state are all as they were
    // before the click.
    EXPECT_EQ(child(1)->vaSpread1()->sheet()->text(inventory::InStock, 1), before);
    EXPECT_EQ(child(1)->vaSpread1()->sheet()->text(inventory::InStock, 2), u"0"_s);
    EXPECT_FALSE(QuoteWindowTable::instance().MasterChanged());
    EXPECT_TRUE(state().BackOrderTable.empty());
    EXPECT_TRUE(child(1)->cmdSale()->isEnabled());
    EXPECT_FALSE(frmFormsDialog::isLoaded());
}

// Invoices held at the close wait in "Forms" under free names and print at the next start; only
// the files that printed go.
TEST_F(SaleRoadTest, HeldInvoicesCrossARestartAndOnlyPrintedFilesGo)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    startShowingClient();
    quote(1, {{u"A-1"_s, u"1"_s}});
    sell(1);
    // The invoice is held rather than shown.
    makeInvoice(Answer::No);

    // "Forms" holds another held invoice and a damaged one whose name is the next number's.
    const QString forms = programPath(u"Forms"_s);
    {
        pages::PageDocument other;
        pages::Page page;
        // A valid one-page file whose only text is another invoice number.
        page.texts.push_back({0, 0, u"INVOICE NO: 0042"_s, {}});
        other.pages().push_back(page);
        ASSERT_TRUE(pages::savePageFile(other, forms + u"/In1.vpr"_s));
        // The damaged file's name, in a different case, takes the next number, so the close must
        // write to In3.
        QFile damaged(forms + u"/in2.VPR"_s);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("held invoice, damaged");
    }
    // Answering No to the exit question keeps the held invoice in the folder instead of printing
    // it.
    dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    mainForm().close();
    flush();
    EXPECT_EQ(Module1::MainForm(), nullptr);
    // The held invoice went to In3, the first number after In1 and in2 regardless of case.
    EXPECT_TRUE(QFile::exists(forms + u"/In3.vpr"_s));
    // A held invoice's record reads HELD until it prints.
    EXPECT_EQ(contactstest::scalar(database, u"SELECT State FROM Invoices"_s).toString(), u"HELD"_s);

    // Ends the program, so that start runs a fresh start.
    Module1::Shutdown();
    flush();
    // Answering Yes at start prints the held files.
    dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::Yes);
    // A file that is not a page file is named in the box and left where it is.
    dialogs.expectMessage(u"These held Invoice forms were not printed and stay in the Forms folder:\r\n"
                          "in2.VPR: It is not a Varnol page file"_s,
                          Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    start();
    // In1's invoice prints first, then In3's invoice 1000.
    ASSERT_EQ(printedJobs().size(), 2);
    EXPECT_TRUE(testsupport::pdfText(printedJobs().at(0)).contains(u"INVOICE NO: 0042"_s));
    EXPECT_TRUE(testsupport::pdfText(printedJobs().at(1)).contains(u"INVOICE NO: 1000"_s));
    // Only the damaged file stays in the folder.
    EXPECT_EQ(QDir(forms).entryList({u"*.vpr"_s}, QDir::Files), QStringList{u"in2.VPR"_s});
    // The invoice printed from its file is printed in its record too.
    EXPECT_EQ(contactstest::scalar(database, u"SELECT State FROM Invoices"_s).toString(), u"PRINTED"_s);
}

TEST_F(SaleRoadTest, APrintAllThatFailsKeepsEveryInvoiceQueued)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    startShowingClient();
    // Preview with nothing queued shows this box instead of the preview.
    dialogs.expectMessage(u"There are no forms left to print."_s, Buttons::OK, Icon::Information,
                          u"Varnol"_s);
    mainForm().mnuViewFormsPreview_Click();
    quote(1, {{u"A-1"_s, u"1"_s}});
    sell(1);
    makeInvoice(Answer::No);
    // Marks the held invoice to be printed.
    queue().markToPrint(true);

    // The folder for printed files stands below a file: no job can start.
    const QString captured = tempDir.filePath(u"printed"_s);
    QFile blocker(tempDir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The capture folder would have to be created under a regular file, so no print job can start.
    printing::PrintService::instance().setCaptureFolder(blocker.fileName() + u"/printed"_s);
    dialogs.expectMessage(u"482 The folder for printed files cannot be written"_s, Buttons::OK,
                          Icon::Critical, u"frmMain.mnuViewFormsPrintAll"_s);
    mainForm().mnuViewFormsPrintAll_Click();
    // After the failed Print All the invoice is still queued, JustPrint is false and printLater is
    // off.
    EXPECT_EQ(queue().count(), 1);
    EXPECT_FALSE(queue().oldest().invoice.JustPrint);
    EXPECT_FALSE(queue().printLater());

    // View > Forms > Preview shows it (it is not printed), with the count.
    mainForm().mnuViewFormsPreview_Click();
    EXPECT_TRUE(frmFormsPreview::instance().isVisible());
    EXPECT_EQ(frmFormsPreview::instance().Label3()->text(), heldforms::countLabel(1));
    // Opening the preview printed nothing.
    EXPECT_TRUE(printedJobs().isEmpty());

    // A close whose held file cannot be written keeps the program open and the invoice queued.
    printing::PrintService::instance().setCaptureFolder(captured);
    QDir(programPath(u"Forms"_s)).removeRecursively();
    // A regular file named Forms stands where the folder was, so no held file can be written.
    QFile formsFile(programPath(u"Forms"_s));
    ASSERT_TRUE(formsFile.open(QIODevice::WriteOnly));
    formsFile.close();
    dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    dialogs.expectMessage(
        u"75 Invoice 1000 could not be saved to the Forms folder: Not a directory Varnol stays "
        "open, so that no Invoice is lost."_s,
        Buttons::OK, Icon::Critical, u"frmMain.QueryUnload"_s);
    // close returns false and the main form stays, with the invoice still queued.
    EXPECT_FALSE(mainForm().close());
    EXPECT_NE(Module1::MainForm(), nullptr);
    EXPECT_EQ(queue().count(), 1);
}

// Held invoices are written all at once at the close: when one of them cannot be written, those that
// were leave the queue, each in one file, and only the one that was not stays queued.
TEST_F(SaleRoadTest, AClosePartlyWrittenQueuesOnlyTheInvoiceNotWritten)
{
    start();
    // Builds an invoice with the given number and that many item lines.
    const auto invoiceOf = [](const QString &number, int lines) {
        Invoice invoice;
        invoice.InvoiceNumber = number;
        invoice.ClientCompanyName = u"Baker & Sons"_s;
        for (int i = 1; i <= lines; ++i) {
            invoice.HoldA.push_back(
                {u"1"_s, u"Pump %1"_s.arg(i), u"12.50"_s, u"12.50"_s, u"P-%1"_s.arg(i), u"7.00"_s});
        }
        return invoice;
    };
    // The encoded size of the invoice's form file, laid out with a fixed date so the size depends
    // only on the invoice.
    const auto bytesOf = [](const Invoice &invoice) {
        pages::PageBuilder form;
        invoicelayout::GetForm(invoice, form, QDate(2026, 12, 14));
        return pages::encodePages(*form.document()).size();
    };
    const Invoice small1 = invoiceOf(u"1000"_s, 1);
    const Invoice large = invoiceOf(u"1001"_s, 400);
    const Invoice small2 = invoiceOf(u"1002"_s, 1);
    // The large invoice must be more than twice the size of a small one, so a limit between them
    // exists.
    ASSERT_LT(bytesOf(small1) * 2, bytesOf(large));
    for (const Invoice &invoice : {small1, large, small2}) {
        // Queued in the order 1000, 1001, 1002.
        queue().queue({invoice, {}, 0});
    }
    const QString forms = programPath(u"Forms"_s);

    // The limit lies halfway between the two sizes: with 1000 and 5000 bytes it would be 3000, so
    // both small files fit and the large one fails with File too large.
    testsupport::runWithFileSizeLimit((bytesOf(small1) + bytesOf(large)) / 2, [&] {
        dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        dialogs.expectMessage(
            u"75 Invoice 1001 could not be saved to the Forms folder: File too large Varnol "
            "stays open, so that no Invoice is lost."_s,
            Buttons::OK, Icon::Critical, u"frmMain.QueryUnload"_s);
        // The closing step returns false, so the program stays open.
        EXPECT_FALSE(heldforms::closingStep());
        ASSERT_EQ(queue().count(), 1);
        // Only 1001, the invoice that failed, is still queued.
        EXPECT_EQ(queue().oldest().invoice.InvoiceNumber, u"1001"_s);
        // The scripted boxes are checked while the size limit still applies.
        dialogs.verify();
    });
    QStringList held;
    // Captures the invoice number that follows the label.
    static const QRegularExpression number(u"INVOICE NO: (\\S+)"_s);
    for (const QFileInfo &f : QDir(forms).entryInfoList({u"*.vpr"_s}, QDir::Files)) {
        const auto doc = pages::loadPageFile(f.filePath());
        // Each file that was written must load as a whole page file.
        ASSERT_TRUE(doc.has_value()) << f.fileName().toStdString();
        held.append(number.match(pages::pageText(doc->page(0))).captured(1));
    }
    held.sort();
    // Exactly 1000 and 1002 were written, each in its own file.
    EXPECT_EQ(held, (QStringList{u"1000"_s, u"1002"_s}));
    // No temporary file remains, hidden ones included.
    EXPECT_EQ(QDir(forms).entryList(QDir::Files | QDir::Hidden).filter(u".tmp"_s), QStringList{});
}

} // namespace
