#pragma once

#include "shell/rules/Invoice.h"

#include <QString>

#include <deque>
#include <vector>

// An invoice waiting in the queue of held invoices, with the contact database that recorded it and
// its record there (noted as printed or held when it leaves the queue).
struct HeldForm {
    Invoice invoice;
    QString database;
    qint64 record = 0;
};

// The queue of the invoices this run has made and not yet printed or held in files, oldest first,
// with what goes with it: the user's choice to hold further invoices without asking, and the number
// of the last invoice issued. It is the one owner of them, and its operations keep them in step: an
// invoice's form name follows from the queue, and the choice ends whenever the queue has been
// emptied by printing or holding. One per run of the program (programState().record()).
class HeldQueue {
public:
    static HeldQueue &instance();

    // --- The invoices ---

    int count() const { return int(m_forms.size()); }
    bool empty() const { return m_forms.empty(); }
    // Every queued invoice, oldest first.
    const std::deque<HeldForm> &forms() const { return m_forms; }
    // The oldest queued invoice: the one the preview shows and Print prints next. Not when empty.
    const HeldForm &oldest() const { return m_forms.front(); }

    // The form name of the invoice made next: "Form", a blank and its place in the queue ("Form 3").
    QString nextFormName() const;
    // Queues an invoice the contact database has recorded.
    void queue(HeldForm form);
    // The oldest invoice was printed: it leaves the queue, and is returned so that its record can
    // say so. Not when empty.
    HeldForm takeOldest();
    // Every queued invoice was printed: they leave the queue, oldest first, and are returned.
    std::vector<HeldForm> takeAll();
    // The invoices were held in files, each whose `written` entry (by place in the queue) is true:
    // they leave the queue, and are returned; the others stay, in their order.
    std::vector<HeldForm> takeHeld(const std::vector<bool> &written);
    // Every queued invoice is to be printed, or shown, when it is next laid out (Invoice::JustPrint).
    void markToPrint(bool print);

    // --- The user's choice to hold further invoices without asking ---

    bool printLater() const { return m_printLater; }
    void choosePrintLater() { m_printLater = true; }
    // The choice ends: the next invoice asks again.
    void endPrintLater() { m_printLater = false; }

    // --- Invoice numbers ---

    // The number of the last invoice issued, as the settings ("InvoiceNumber") hold it until this
    // run issues one.
    const QString &lastInvoiceNumber() const { return m_lastInvoiceNumber; }
    void setLastInvoiceNumber(const QString &number) { m_lastInvoiceNumber = number; }

private:
    // The queue has been emptied by printing or holding.
    void emptied();

    std::deque<HeldForm> m_forms;
    bool m_printLater = false;
    QString m_lastInvoiceNumber;
};
