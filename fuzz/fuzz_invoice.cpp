// Invoice records as the contact database gives them back at a start: any text. A record that
// reads must write back to a text that reads as the same invoice, and the invoice is laid out as
// the held-invoice form it becomes: pages that go through a page file unchanged, drawn.

#include "components/pages/PageBuilder.h"
#include "fuzz/FuzzPages.h"
#include "invoice/InvoiceLayout.h"
#include "shell/rules/Invoice.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Pages are measured and drawn in a font, which needs an application object.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Invoice> invoice = invoicerecord::fromText(text);
    if (!invoice) {
        return 0;
    }
    const std::optional<Invoice> again = invoicerecord::fromText(invoicerecord::toText(*invoice));
    if (!again) {
        fuzzpages::breach("an invoice written as a record does not read back");
    }
    if (!(*again == *invoice)) {
        fuzzpages::breach("an invoice written as a record reads back as another");
    }
    pages::PageBuilder form;
    invoicelayout::GetForm(*invoice, form, QDate(2026, 12, 15));
    const std::shared_ptr<const pages::PageDocument> document = form.document();
    if (!document) {
        fuzzpages::breach("an invoice that reads is not laid out");
    }
    fuzzpages::checkPageFile(*document);
    fuzzpages::drawPages(*document);
    return 0;
}
