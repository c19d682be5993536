// The sale and its invoice, in the running program (offscreen) where a window is involved:
//   BM_Sale                a 50-line sale in quote window 1 with ten quote windows on a price list of
//                          100,000 and 1,000,000 records: the plan (with the window's own index),
//                          the invoice's check (worked out and recorded, then undone), the invoice
//                          dialog shown, and the stock the invoice's OK writes: the price list
//                          written back and shown again in all ten windows;
//   BM_LayOutInvoice       an invoice of 60 and 600 lines laid out on pages;
//   BM_DrawInvoicePage     one page of such an invoice drawn at real size;
//   BM_RecordSalesRows     an invoice of 50 and 500 sold lines recorded in one transaction (its
//                          record, its Sales rows and the SOLD mark) in a contact database of
//                          100,000 contacts and 1,000,000 correspondence rows;
//   BM_HoldAndReload      100 and 1,000 queued invoices saved as held-invoice files at the close,
//                          then every file read back.
//   BM_InvoiceOfQuote      a quote of 500 and 5,000 items with two taxes, built by the quote
//                          window's commands: every formula computed again, then the invoice's
//                          lines, totals and Sales rows made from it.

#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "bench/ContactsGenerator.h"
#include "components/data/Database.h"
#include "components/data/widget/DataControl.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageFile.h"
#include "components/spread/widget/vaSpread.h"
#include "contacts/frmDocument.h"
#include "frame/QuoteWindows.h"
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "invoice/InvoiceLayout.h"
#include "invoice/InvoiceLines.h"
#include "invoice/frmFormsDialog.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/documents/ContactTables.h"
#include "shell/documents/SalesStore.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"
#include "tests/support/InventoryFixture.h"
#include "tests/support/QuoteFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace benchsupport;

namespace {

BenchDialogs &script()
{
    static BenchDialogs d;
    return d;
}

constexpr int kSoldLines = 50;

// A price list of `records` records whose first 50 parts have plenty in stock.
QString priceList(int records)
{
    QDir().mkpath(workDir().filePath(u"program"_s));
    const QString path = workDir().filePath(u"program/Sale%1.VSF"_s.arg(records));
    if (!QFile::exists(path)) {
        spread::Sheet sheet(18, 0);
        testsupport::fillInventory(sheet, records);
        for (int r = 1; r <= kSoldLines; ++r) {
            sheet.setText(inventory::InStock, r, u"100000000"_s);
        }
        if (!sheet.saveToFile(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
    }
    return path;
}

frmVDoc *window(int n)
{
    return Module2::ChildForm(n);
}

void BM_Sale(benchmark::State &state)
{
    const QString list = priceList(int(state.range(0)));
    AppContext::instance().reset();
    startContext(u"Varnol"_s);
    const QString contacts = AppContext::instance().programPath(u"Contacts.mdb"_s);
    QFile::remove(contacts);
    contactdb::CreateNewDatabase(contacts, QDate::currentDate());
    {
        data::Database db;
        db.open(contacts);
        db.insert(u"Contacts"_s,
                  {{u"First"_s, u"Ann"_s}, {u"Last"_s, u"Baker"_s}, {u"Phone"_s, u"555 123-4567"_s}});
    }
    script().answer.reset();
    ui::setDialogs(&script());
    Module1::Main();
    frmDocument::instance().Data1()->MoveLast();
    script().openPath = list;
    window(1)->cmdFileOpen_Click();
    // The quote: the list's first 50 parts, one of each, saved.
    const spread::Sheet &master = *window(1)->vaSpread1()->sheet();
    QList<testsupport::QuoteItem> items;
    for (int r = 1; r <= kSoldLines; ++r) {
        items.append({master.text(inventory::PartNumber, r), u"1"_s, master.text(inventory::RetailPrice, r)});
    }
    testsupport::fillQuote(*window(1)->vaSpread2()->sheet(), items, testsupport::QuoteTotals::OneTax, list);
    script().savePath = AppContext::instance().programPath(u"Data/Sale.VTS"_s);
    Module1::MainForm()->mnuFileSaveAs_Click();
    for (int i = 2; i <= ProgramState::MaxChildForms; ++i) {
        Module1::MainForm()->mnuFileNew_Click();
    }
    settle();
    window(1)->mdiArea()->setActiveSubWindow(window(1));
    for (auto _ : state) {
        window(1)->Check1()->setChecked(true);
        window(1)->cmdSale_Click();
        window(1)->lowerSoldStock(*window(1)->soldStock(frmFormsDialog::instance().sale().stock()));
    }
    if (window(1)->vaSpread1()->sheet()->text(inventory::InStock, 1) == u"100000000"_s) {
        state.SkipWithError("the stock was not lowered");
    }
    Module1::Shutdown();
    settle();
}
BENCHMARK(BM_Sale)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu)->Iterations(5);

Invoice invoiceOf(int lines)
{
    Invoice invoice;
    invoice.YourCompanyName = u"Varnol Supply Co."_s;
    invoice.ClientCompanyName = u"Baker & Sons"_s;
    invoice.InvoiceNumber = u"1042"_s;
    for (int i = 1; i <= lines; ++i) {
        invoice.HoldA.push_back({QString::number(i), u"Stainless pump, model %1, with fittings"_s.arg(i),
                                 u"1,234.50"_s, u"1,234.50"_s, u"P-%1"_s.arg(i), u"800.00"_s});
    }
    invoice.HoldB = {u"74,070.00"_s, u"5,184.90"_s, u"0.00"_s, u"$79,254.90"_s};
    return invoice;
}

void BM_LayOutInvoice(benchmark::State &state)
{
    const Invoice invoice = invoiceOf(int(state.range(0)));
    pages::PageBuilder form;
    for (auto _ : state) {
        invoicelayout::GetForm(invoice, form, QDate(2026, 12, 14));
        benchmark::DoNotOptimize(form.PageCount());
    }
    state.counters["pages"] = form.PageCount();
}
BENCHMARK(BM_LayOutInvoice)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_DrawInvoicePage(benchmark::State &state)
{
    pages::PageBuilder form;
    invoicelayout::GetForm(invoiceOf(int(state.range(0))), form, QDate(2026, 12, 14));
    const auto doc = form.document();
    const pages::Page page = doc->page(0);
    // Real size on a 96-dpi screen: 816 x 1056 pixels.
    QImage image(816, 1056, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(96.0 / 1440.0, 96.0 / 1440.0);
        pages::drawPage(painter, doc->setup(), page);
    }
}
BENCHMARK(BM_DrawInvoicePage)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_RecordSalesRows(benchmark::State &state)
{
    const QString cached = contactsgen::cached(QStringLiteral(VARNOL_BENCH_DATA), {});
    const QString path = workDir().filePath(u"sales.mdb"_s);
    QFile::remove(path);
    QFile::copy(cached, path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    salesstore::NewInvoice invoice;
    ContactShown client;
    client.First = u"Ann"_s;
    client.Last = u"Baker"_s;
    for (int i = 1; i <= state.range(0); ++i) {
        invoice.invoice.HoldA.push_back(
            {u"2"_s, u"Pump"_s, u"12.50"_s, u"25.00"_s, u"P-%1"_s.arg(i), u"7.00"_s,
             SoldLine{2, basic::Currency::fromRaw(70000), basic::Currency::fromRaw(125000),
                      basic::Currency::fromRaw(250000)}});
    }
    invoice.rows = salesstore::salesRows(invoice.invoice.HoldA, client, QDate(2026, 12, 14));
    invoice.first = client.First;
    invoice.last = client.Last;
    invoice.quoteFile = u"/nowhere/Quote.VTS"_s;
    invoice.issued = QDate(2026, 12, 14);
    salesstore::SalesStore store(path);
    QString last;
    for (auto _ : state) {
        last = store.record(invoice, last).number;
    }
}
BENCHMARK(BM_RecordSalesRows)->Arg(50)->Arg(500)->Apply(wallAndProcessCpu);

void BM_InvoiceOfQuote(benchmark::State &state)
{
    QList<testsupport::QuoteItem> items;
    for (int i = 1; i <= state.range(0); ++i) {
        items.append({u"P-%1"_s.arg(i), QString::number(1 + i % 7),
                      u"%1.%2"_s.arg(i % 900).arg(i % 1000, 3, 10, QChar(u'0'))});
    }
    const auto quote = testsupport::makeQuote(items, testsupport::QuoteTotals::TaxOnTax);
    invoicelines::Inputs in;
    in.quote = quote.get();
    in.fields = quotelayout::fieldValues(*quote, u"PartNumber"_s, u"RetailPrice"_s);
    in.preferences.tax1Name = u"GST"_s;
    in.preferences.tax1Percent = u"7"_s;
    in.preferences.tax2Name = u"PST"_s;
    in.preferences.tax2Percent = u"8"_s;
    in.preferences.taxOnTax = true;
    in.rate1 = testsupport::kTax1Rate;
    in.rate2 = testsupport::kTax2Rate;
    for (auto _ : state) {
        quote->recalcAll();
        const invoicelines::Result made = invoicelines::build(in, {}, {});
        const auto rows = salesstore::salesRows(made.lines, {}, QDate(2026, 12, 14));
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_InvoiceOfQuote)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_HoldAndReload(benchmark::State &state)
{
    AppContext::instance().reset();
    startContext(u"Varnol"_s);
    ui::setDialogs(&script());
    const QString forms = AppContext::instance().programPath(u"Forms"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(forms).removeRecursively();
        QDir().mkpath(forms);
        HeldQueue &queue = HeldQueue::instance();
        for (int i = 0; i < state.range(0); ++i) {
            Invoice invoice = invoiceOf(8);
            invoice.InvoiceNumber = QString::number(1000 + i);
            queue.queue({invoice, {}, 0});
        }
        script().answer = ui::Answer::No;
        state.ResumeTiming();
        heldforms::closingStep();
        int loaded = 0;
        for (const QFileInfo &f : QDir(forms).entryInfoList({u"*.vpr"_s}, QDir::Files)) {
            loaded += pages::loadPageFile(f.filePath()).has_value() ? 1 : 0;
        }
        if (loaded != state.range(0)) {
            state.SkipWithError("not every held invoice was read back");
        }
    }
    script().answer.reset();
}
BENCHMARK(BM_HoldAndReload)->Arg(100)->Arg(1000)->Apply(wallAndProcessCpu);

} // namespace
