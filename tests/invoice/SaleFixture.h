/*
 * Sets up the quoting program for a sale test and gives the steps that drive it. SetUp creates a
 * new contact database whose one appended record becomes its last row, stores the user's details
 * and tax preferences as settings, and fixes the paths of the price list and the quote file. The
 * price list is then written with writePriceList, the client shown with startShowingClient, and
 * quote, sell and makeInvoice each queue the boxes they expect, in the order those boxes appear,
 * before the click or menu call that raises them. quote expects a question naming the shown
 * client, so the client must be shown first. UserByRule answers boxes by a rule instead of a
 * script, and the constants are the box texts the steps and tests compare with.
 */
#pragma once

// The quoting program started in-process for a sale: a contact database whose last contact, Ann
// Baker of Baker & Sons, is shown; the user's record; a price list "Stock.VSF" of made-up records
// whose first parts and stock the test chooses; and the steps a user takes to quote, save, sell
// and make the invoice, each with the boxes it shows.

#include "tests/contacts/ContactsFixture.h"
#include "tests/frame/FrameFixture.h"

#include "components/data/widget/DataControl.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "contacts/frmDocument.h"
#include "invoice/frmFormsDialog.h"
#include "invoice/frmFormsPreview.h"
#include "shell/common/Registry.h"
#include "tests/support/InventoryFixture.h"
#include "tests/support/QuoteFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

namespace salefixture {

using namespace Qt::StringLiterals;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

// The question a sale asks before it records anything, which sell answers Yes; a bare \r separates
// its lines, so it must match character for character with no \r\n.
inline QString confirmation()
{
    return u"Do you wish to save this record of sale\rfor the currently selected client: Ann Baker\r"
           "If Yes then click the Yes button, if not, then click the No button \r"
           "and return to Vadoruzo Raradav and select the client who matches up with this quote."_s;
}

// The OK box, with the Information icon, that quote expects after the Save As of a quote.
inline const QString kQuoteLogged =
    u"Your Quote has successfully been added to the Correspondence Table of your database."_s;
// Its lines are split by a bare \r, unlike most texts below; makeInvoice expects it only when
// `marked` is true, between the six answers and the preview question.
inline const QString kSaleSaved =
    u"A record of sale has been saved based on the items\rindicated in the currently displayed quote."_s;
// The box of a sale that lowered no stock and recorded no invoice, pointing the user back to the
// quote's Sale button.
inline const QString kNothingSold = u"Nothing was sold: no stock was lowered and no Invoice was recorded.\r\n"
                                    "Click 'Sale' on the quote to try again."_s;
// The Yes/No box that makeInvoice answers with its `preview` argument; a No is followed by
// kHoldNotice.
inline const QString kPreviewQuestion = u"Do you wish to preview the forms now?\r\n"
                                        "If yes then click on the [YES] button. If you want to wait\r\n"
                                        "and print off all forms later in the day click [NO]."_s;
// The OK box that follows a No to the preview question.
inline const QString kHoldNotice = u"Your forms will be placed in a holding area. Before you can\r\n"
                                   "exit the program, you will be prompted to print off the forms."_s;
// The text of a later invoice after an earlier No to the preview: the forms go to the holding area
// without that question, and the text names the Preview Now and PrintAll buttons as ways back.
inline const QString kHoldingAll =
    u"Earlier, you had chosen to view the forms later in the day, therefore,\r\n"
    "all forms will automatically be placed in the holding area. Before you can\r\n"
    "exit the program, you will be prompted to print off the forms.\r\n"
    "If you've changed your mind and want to Preview the forms now,\r\n"
    "return to the Forms dialog box and click on 'Preview Now' button.\r\n"
    "Or if you wish to Print all forms without Previewing, click on the PrintAll button."_s;
// The Yes/No question when closing with forms held: by its text, Yes prints them and No saves them
// to file for the next start.
inline const QString kExitQuestion = u"There are Invoice forms held in Queue.\r\n"
                                     "We recommend you print them off before closing this session\r\n"
                                     "of Varnol.  If you click [YES] the forms will print.\r\n"
                                     "If you click [NO] the forms will be saved to file, and\r\n"
                                     "when you launch Varnol the next time you will be prompted\r\n"
                                     "again to print off the forms. Do you wish to print them off now?"_s;
// Its counterpart when the program starts after a session that saved the forms to file.
inline const QString kStartQuestion =
    u"During your last session with Varnol you elected\r\n"
    "to save Invoice forms to file. If you click [YES] the forms will be\r\n"
    "printed off now.  The Invoice forms are important to your clients and\r\n"
    "should ship with the merchandise they have requested.\r\n"
    "Do you wish to print off the forms now?"_s;

// A user who answers every box by a rule instead of a script, for programs whose boxes depend on
// what another program does meanwhile: No to a question unless `yes` says otherwise, OK to a
// message, `input` to an input box, `savePath` to a save dialog and `openPath` to an open dialog.
// The texts of the boxes go into the file `log`, one a line.
class UserByRule final : public ui::Dialogs {
public:
    // Construction installs this object as the dialog handler and destruction sets the handler to
    // null, so the object must outlive every box the program shows, and destroying either of two
    // live instances leaves neither installed; copies are deleted for that reason.
    explicit UserByRule(const QString &log) : m_log(log) { ui::setDialogs(this); }
    ~UserByRule() override { ui::setDialogs(nullptr); }
    UserByRule(const UserByRule &) = delete;
    UserByRule &operator=(const UserByRule &) = delete;

    // Asked with each question's text; left empty, every Yes/No and Yes/No/Cancel box is answered
    // No.
    std::function<bool(const QString &)> yes;
    QString input;
    QString savePath;
    QString openPath;

    // Each box is logged first and then answered, so the log keeps the boxes in the order they
    // were shown.
    ui::Answer messageBox(const ui::MessageBoxRequest &r) override
    {
        // The log is reopened in append mode for every box, so earlier lines stay; if it cannot be
        // opened the line is lost but the box is still answered.
        QFile f(m_log);
        if (f.open(QIODevice::Append)) {
            // Both \r and \n become spaces, so a two-line box such as kHoldNotice becomes one log
            // line with two spaces where its \r\n was, ended by the newline added here.
            f.write(QString(r.text).replace(u'\r', u' ').replace(u'\n', u' ').toUtf8() + '\n');
        }
        // Any other button set gets OK, so an OK/Cancel box is accepted rather than cancelled.
        if (r.buttons != ui::Buttons::YesNo && r.buttons != ui::Buttons::YesNoCancel) {
            return ui::Answer::OK;
        }
        // Cancel is never chosen: on Yes/No/Cancel a false or absent `yes` gives No.
        return yes && yes(r.text) ? ui::Answer::Yes : ui::Answer::No;
    }
    // Every input box gets the same `input`, whatever it asks; it is empty when not set.
    QString inputBox(const ui::InputBoxRequest &) override { return input; }
    // The path is returned as a value even when it is empty, so the program sees a chosen empty
    // path rather than a cancelled dialog; saveFile below does the same.
    std::optional<QString> openFile(const ui::FileDialogRequest &) override { return openPath; }
    std::optional<QString> saveFile(const ui::FileDialogRequest &) override { return savePath; }
    // Font and colour choices are cancelled, the print dialog gets a default-built result, printer
    // setup and starting programs or links report failure, and beep does nothing.
    std::optional<ui::FontResult> chooseFont(const ui::FontRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    ui::PrintDialogResult printDialog(const ui::PrintDialogRequest &) override { return {}; }
    bool printerSetup(QPrinter &) override { return false; }
    void beep() override {}
    bool startProgram(const QString &, const QStringList &) override { return false; }
    bool openUrl(const QUrl &) override { return false; }

private:
    QString m_log;
};

class SaleTest : public testsupport::FrameTest {
protected:
    void SetUp() override
    {
        // The base setup runs before any path is built with programPath.
        FrameTest::SetUp();
        database = programPath(u"Contacts.mdb"_s);
        contactdb::CreateNewDatabase(database, fixedNow().date());
        // The record is the fields contact() gives plus six address fields as name and value
        // pairs; appended to the new database as its only row, it is the last record that
        // startShowingClient moves to.
        contactstest::Values ann =
            contactstest::contact(u"Ann"_s, u"Baker"_s, u"555 123-4567"_s, u"Baker & Sons"_s);
        ann.emplace_back(u"Address1"_s, u"12 Mill Road"_s);
        ann.emplace_back(u"Address2"_s, u"Unit 4"_s);
        ann.emplace_back(u"City"_s, u"Guelph"_s);
        ann.emplace_back(u"Province/State"_s, u"ON"_s);
        ann.emplace_back(u"Postal Code/Zip"_s, u"N1H 2X3"_s);
        ann.emplace_back(u"Country"_s, u"Canada"_s);
        contactstest::append(database, u"Contacts"_s, {ann});
        // user and keys are parallel lists, so the i-th value is stored under the i-th key in
        // UserInfo: both must keep twelve entries in the same order, and CompAddress2 is stored
        // empty. The first and last names make the salesperson name that expectAnswers gives.
        const QStringList user{u"Cy"_s,           u"Vendor"_s,  u"Owner"_s,        u"Varnol Supply Co."_s,
                               u"400 King St."_s, u""_s,        u"ON"_s,           u"Waterloo"_s,
                               u"Canada"_s,       u"N2L 3G1"_s, u"519-555-0100"_s, u"519-555-0101"_s};
        const QStringList keys{u"FirstName"_s,    u"LastName"_s,     u"Title"_s,     u"CompName"_s,
                               u"CompAddress1"_s, u"CompAddress2"_s, u"ProvState"_s, u"City"_s,
                               u"Country"_s,      u"PCodeZip"_s,     u"Phone"_s,     u"Fax"_s};
        for (qsizetype i = 0; i < keys.size(); ++i) {
            contactstest::storeSetting(u"UserInfo"_s, keys[i], user[i]);
        }
        // Stored under Preferences as plain strings, with False for an unticked check box.
        const std::pair<QString, QString> preferences[] = {
            {u"Text1"_s, u"GST"_s}, {u"Combo1"_s, u"7"_s},     {u"Text2"_s, u"PST"_s},
            {u"Combo2"_s, u"0"_s},  {u"Check1"_s, u"False"_s}, {u"Check2"_s, u"False"_s},
            {u"mskRate"_s, u"40"_s}};
        for (const auto &[key, value] : preferences) {
            contactstest::storeSetting(u"Preferences"_s, key, value);
        }
        // Only the paths are set here: writePriceList writes the price list and quote's Save As
        // makes the quote file.
        priceList = programPath(u"Stock.VSF"_s);
        quoteFile = programPath(u"Data/Baker.VTS"_s);
    }

    // The price list: made-up records whose first rows get these parts and stock.
    void writePriceList(const QList<std::pair<QString, QString>> &stock, int records = 40)
    {
        // An 18-column sheet with no rows gets `records` made-up rows from fillInventory; the
        // pairs then overwrite the part number and stock of rows 1, 2 and on, row 0 holding the
        // headers. For example, {{"A-1", "5"}} makes row 1 part A-1 with 5 in stock and leaves
        // rows 2 to 40 as they were filled.
        spread::Sheet sheet(18, 0);
        testsupport::fillInventory(sheet, records);
        for (qsizetype i = 0; i < stock.size(); ++i) {
            sheet.setText(inventory::PartNumber, int(i) + 1, stock[i].first);
            sheet.setText(inventory::InStock, int(i) + 1, stock[i].second);
        }
        QString error;
        // A failed ASSERT in a void helper only returns from the helper, so the calling test
        // carries on unless it checks for a fatal failure.
        ASSERT_TRUE(sheet.saveToFile(priceList, &error)) << error.toStdString();
    }
    // The InStock text of a part in the price list file.
    QString stockInFile(const QString &part) const
    {
        // The saved file is read back rather than any open window, so this shows only what a save
        // wrote; the first row with the part wins, and the two angle-bracket texts tell a failed
        // load apart from an absent part.
        spread::Sheet sheet(18, 0);
        if (!sheet.loadFromFile(priceList)) {
            return u"<not loaded>"_s;
        }
        for (int r = 1; r <= sheet.lastDataRow(); ++r) {
            if (sheet.text(inventory::PartNumber, r) == part) {
                return sheet.text(inventory::InStock, r);
            }
        }
        return u"<missing>"_s;
    }

    // The program with Ann Baker shown in the contacts window.
    void startShowingClient()
    {
        start();
        // MoveLast selects the record SetUp appended; the check on the last-name box proves it is
        // shown before any quote names the client.
        frmDocument::instance().Data1()->MoveLast();
        ASSERT_EQ(frmDocument::instance().txtLast()->text(), u"Baker"_s);
    }
    // File Open >> of the price list in window n, a quote of `items` and Save As under `file`.
    void quote(int n, const QList<testsupport::QuoteItem> &items,
               testsupport::QuoteTotals totals = testsupport::QuoteTotals::OneTax, const QString &file = {})
    {
        // A window made while another holds the price list shows it already.
        if (child(n)->cmdFileOpen()->isEnabled()) {
            // The open dialog is answered with the fixture's price list, and it is queued before
            // the click that raises it.
            dialogs.expectOpenFile(priceList);
            child(n)->cmdFileOpen()->click();
        }
        // The quote sheet of window n is filled directly with the items and the chosen totals
        // layout, and the price list path is passed along with them.
        testsupport::fillQuote(*child(n)->vaSpread2()->sheet(), items, totals, priceList);
        // Save As raises three boxes in this order: the Yes/No/Cancel client question answered
        // Yes, the save dialog given quoteFile unless `file` names another, and the logged
        // message. A second quote can therefore be kept in a file of its own.
        dialogs.expectMessage(clientQuestion(u"Ann Baker"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                              Answer::Yes);
        dialogs.expectSaveFile(file.isEmpty() ? quoteFile : file);
        dialogs.expectMessage(kQuoteLogged, Buttons::OK, Icon::Information, u"Varnol"_s);
        // Window n gets focus before the menu command is called, so Save As works on that window
        // rather than another child.
        child(n)->setFocus();
        mainForm().mnuFileSaveAs_Click();
    }
    // "Record Sale >>" and Sale in window n, confirmed; `messages` are the boxes after the
    // confirmation, each with its icon.
    void sell(int n, const QList<std::pair<QString, Icon>> &messages = {})
    {
        // The check box is ticked before Sale is clicked; the confirmation is answered Yes, and
        // each pair in `messages` is then expected as an OK box with its icon, in the order given.
        child(n)->Check1()->click();
        dialogs.expectMessage(confirmation(), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
        for (const auto &[text, icon] : messages) {
            dialogs.expectMessage(text, Buttons::OK, icon, u"Varnol"_s);
        }
        child(n)->cmdSale()->click();
    }
    // The six questions of the invoice dialog's OK.
    void expectAnswers(const QString &purchaseOrder = u"PO-77"_s, const QString &client = u"Ann Baker"_s)
    {
        // Six input boxes in fixed order: salesperson, purchase order, ship date, shipping method,
        // F.O.B. point and terms. Only the purchase order answer and the client name inside its
        // prompt vary.
        dialogs.expectInput(
            u"Please enter the name of the SalesPerson\r\nwhose name will appear on the Invoice."_s,
            u"Name Of SalesPerson"_s, u"Cy Vendor"_s);
        dialogs.expectInput(u"Please enter the Purchase Order Number\r\ngiven to you by your client "_s +
                                client + u"\r\nwhich will appear on the Invoice."_s,
                            u"Purchase Order Number"_s, purchaseOrder);
        dialogs.expectInput(
            u"Please enter the intended shipping date for the\r\nitems quoted, which will appear on "
            "the Invoice.\r\nExample: Month/Day/Year"_s,
            u"DateShipped"_s, u"Dec/15/2026"_s);
        dialogs.expectInput(u"Please enter the method of shipment.\r\nwhich will appear on the Invoice.\r\n"
                            "Example: Courier Name, Overnight, 1 Day, 2 Day"_s,
                            u"Shipped Via"_s, u"Courier"_s);
        dialogs.expectInput(
            u"Please enter the destination to which freight is paid.\r\nThis is for the F.O.B. "
            "[Freight On Board] Point field of the Invoice.\r\nExample: TaiWan, Toronto, New York"_s,
            u"F.O.B Point"_s, u"Guelph"_s);
        dialogs.expectInput(
            u"Please enter the terms of this transaction which will\r\nappear on the Invoice. "
            "Example: PrePaid, COD, Certified Check, 30 Days, 60 Days, 90 Days"_s,
            u"TERMS"_s, u"30 Days"_s);
    }
    // OK on the invoice dialog with "Invoice " ticked, the answers given, the sale marked, and the
    // preview question answered.
    void makeInvoice(Answer preview, bool marked = true)
    {
        frmFormsDialog &d = frmFormsDialog::instance();
        // The first check box of the forms dialog is ticked, and every expectation is queued
        // before OK because the single click raises them all.
        d.Check1()->setChecked(true);
        expectAnswers();
        // For example, makeInvoice(Answer::No, false) expects the six answers, the preview
        // question and the hold notice, but no kSaleSaved box.
        if (marked) {
            dialogs.expectMessage(kSaleSaved, Buttons::OK, Icon::Information, u"Varnol"_s);
        }
        dialogs.expectMessage(kPreviewQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, preview);
        if (preview == Answer::No) {
            dialogs.expectMessage(kHoldNotice, Buttons::OK, Icon::Information, u"Varnol"_s);
        }
        d.OKButton()->click();
    }

    QStringList salesRows() const
    {
        // SQL || joins each Sales row into one text of part, quantity and subtotal separated by
        // spaces, in insertion order by rowid.
        return contactstest::column(database, u"SELECT PartSold || ' ' || Qty || ' ' || SubTotal FROM Sales "
                                              "ORDER BY rowid"_s);
    }
    QString storedInvoiceNumber() const
    {
        // Reads the stored invoice number from the InvoiceNumber section and key of the program's
        // registry settings; RegGet fills Setting.
        Registry r;
        r.Appname = u"Varnol"_s;
        r.Section = u"InvoiceNumber"_s;
        r.Key = u"InvoiceNumber"_s;
        r.RegGet();
        return r.Setting;
    }

    // Only the paths are set in SetUp; the files exist once the database is created, the price
    // list written and a quote saved.
    QString database;
    QString priceList;
    QString quoteFile;
};

} // namespace salefixture
