#pragma once

#include "invoice/Sale.h"
#include "shell/api/FormFields.h"
#include "shell/common/LoadedWindow.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The invoice dialog: a sale (invoice/Sale.h) hands it the layout of its quote (SetFieldValues)
// and shows it; the user ticks "Invoice " and presses OK, answers its questions, and the sale
// numbers and makes the invoice from that quote, records it with its Sales rows and the "SOLD" mark
// in the contact database and queues it; the dialog then previews or holds it. Once a sale is
// recorded an invoice must be made: the close box is refused. It offers the port FormFields
// (port()), through which a quote window sells its quote.
class frmFormsDialog : public QDialog, public LoadedWindow<frmFormsDialog> {
    Q_OBJECT
public:
    // Loads the dialog hidden and centres it.
    frmFormsDialog();
    ~frmFormsDialog() override;

    // The sale as a quote window reaches it.
    static FormFields &port();

    // Keeps the quote's layout and the stock cells its plan changes for OK once the sale's own
    // check passed (sale::Sale::begin); a new sale's values replace earlier ones. False, the dialog
    // unloaded, when the check failed.
    bool SetFieldValues(const FieldValues &values, std::vector<soldstock::StockChange> stock);

    // The answers to the six questions of OK.
    using Answers = sale::Answers;

    QLabel *Label1() const { return m_label1; }
    QGroupBox *Frame1() const { return m_frame1; }
    QCheckBox *Check1() const { return m_check1; }
    QPushButton *OKButton() const { return m_okButton; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdShowPreview() const { return m_cmdShowPreview; }
    QPushButton *cmdPrintAll() const { return m_cmdPrintAll; }

    // The values SetFieldValues kept, and whether their sale still waits for its invoice.
    const FieldValues &fieldValues() const { return m_sale.fields(); }
    bool salePending() const { return m_sale.pending(); }
    // The sale waiting for its invoice.
    const sale::Sale &sale() const { return m_sale; }

    void OKButton_Click();
    void cmdShowPreview_Click();
    void cmdPrintAll_Click();
    void cmdCancel_Click();

protected:
    // The close box, the window menu and Escape are refused with a warning.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Form_Load();
    void refuseClose();
    // The OK sequence once the dialog's own checks passed: asks the questions and has the sale
    // make the invoice; false when it stopped with a message.
    bool makeInvoice();

    sale::Sale m_sale;

    QLabel *m_label1;
    QGroupBox *m_frame1;
    QCheckBox *m_check1;
    QPushButton *m_okButton;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdShowPreview;
    QPushButton *m_cmdPrintAll;
};
