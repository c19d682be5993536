#pragma once

#include "invoice/InvoiceLines.h"
#include "shell/api/FormFields.h"
#include "shell/common/LoadedWindow.h"
#include "shell/documents/SalesStore.h"

#include <QDialog>

namespace basic {
class BasicError;
} // namespace basic

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The invoice dialog: a sale hands it the layout of its quote (SetFieldValues) and shows it; the
// user ticks "Invoice " and presses OK, which numbers and makes the invoice from that quote,
// records it with its Sales rows and the "SOLD" mark in the contact database, queues it, and
// previews or holds it. Once a sale is recorded an invoice must be made: the close box is
// refused. It offers the port FormFields (port()).
class frmFormsDialog : public QDialog, public LoadedWindow<frmFormsDialog> {
    Q_OBJECT
public:
    // Loads the dialog hidden and centres it.
    frmFormsDialog();
    ~frmFormsDialog() override;

    // The dialog as the sale reaches it: each use loads it first.
    static FormFields &port();

    // Keeps the quote's layout for OK once the sale's own check passed (FormFields); a new sale's
    // values replace earlier ones.
    bool SetFieldValues(const FieldValues &values);

    // The answers to the six questions of OK.
    struct Answers {
        QString salesPerson;
        QString purchaseOrder;
        QString dateShipped;
        QString shipVia;
        QString fobPoint;
        QString terms;
    };

    QLabel *Label1() const { return m_label1; }
    QGroupBox *Frame1() const { return m_frame1; }
    QCheckBox *Check1() const { return m_check1; }
    QPushButton *OKButton() const { return m_okButton; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdShowPreview() const { return m_cmdShowPreview; }
    QPushButton *cmdPrintAll() const { return m_cmdPrintAll; }

    // The values SetFieldValues kept, and whether their sale still waits for its invoice.
    const FieldValues &fieldValues() const { return m_fields; }
    bool salePending() const { return m_salePending; }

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
    // The OK sequence once the dialog's own checks passed; false when it stopped with a message.
    bool makeInvoice();

    // The invoice of the sale worked out, nothing written: its lines, its record and the database
    // that records it. `priceLabour`: labour is priced again when an item above it is late (OK
    // asks the hours); without it the invoice is only checked. Throws basic::BasicError.
    struct Planned {
        invoicelines::Result made;
        salesstore::NewInvoice record;
        std::shared_ptr<ContactDocument> database;
    };
    Planned planInvoice(const Answers &answers, bool priceLabour);
    // The check of a new sale before anything changes: its invoice worked out and recorded, then
    // undone. False, after telling the user why, when the invoice could not be made.
    bool checkSale();
    // Tells the user why the sale was refused and that nothing was sold.
    static void saleRefused(const basic::BasicError &e, const QString &title);

    FieldValues m_fields;
    bool m_salePending = false;

    QLabel *m_label1;
    QGroupBox *m_frame1;
    QCheckBox *m_check1;
    QPushButton *m_okButton;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdShowPreview;
    QPushButton *m_cmdPrintAll;
};
