// Writes the seeds of the page, report and invoice fuzz targets, each as the program writes it:
// invoices as the contact database records them, the held-invoice forms they are laid out as (one
// page, and several with the totals on the last), and sales reports of a day, of a span of days and
// of no sales. Run it again when one of these formats changes:
//   build/fuzz/fuzz/make_record_seeds fuzz/seeds

#include "components/basic/Dates.h"
#include "components/basic/Numbers.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageFile.h"
#include "components/reports/Report.h"
#include "components/reports/ReportFile.h"
#include "contacts/SalesRecords.h"
#include "invoice/InvoiceLayout.h"
#include "shell/rules/Invoice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Replaces any older file of that name. A failed open or a short write is reported on stderr and
// gives false, so main can go on writing the other seeds.
bool write(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "%s cannot be written\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

QString amount(qint64 cents)
{
    return basic::Currency::centsText(cents);
}

// An invoice of `lines` items, the third one back-ordered, with labour priced apart or not.
Invoice invoice(int lines, bool labour)
{
    Invoice in;
    // Each pair points to a text member of Invoice and gives its value, so one loop fills them
    // all. The values carry an apostrophe, '|', ';', '&' and a CR LF line break into the seeds.
    const std::pair<QString Invoice::*, const char16_t *> texts[] = {
        {&Invoice::FormName, u"Form 1"},
        {&Invoice::YourCompanyName, u"Baker & Sons Ltd."},
        {&Invoice::SalesPerson, u"Pat Doe"},
        {&Invoice::YourStreetAddress, u"12 Main St."},
        {&Invoice::YourCity, u"Springfield"},
        {&Invoice::YourProvState, u"ON"},
        {&Invoice::YourPCZip, u"K1A 0B1"},
        {&Invoice::PhoneNum, u"(613) 555-0100"},
        {&Invoice::FaxNum, u"(613) 555-0101"},
        {&Invoice::ClientCompanyName, u"O'Neil | Partners; Inc."},
        {&Invoice::ClientStreet, u"4 Elm Rd.\r\nSuite 9"},
        {&Invoice::ClientCity, u"Kingston"},
        {&Invoice::ClientProvState, u"ON"},
        {&Invoice::ClientCountry, u"Canada"},
        {&Invoice::ClientPCZip, u"K7L 2V3"},
        {&Invoice::PurchaseOrderNum, u"PO-77"},
        {&Invoice::DateShipped, u"Dec/15/2026"},
        {&Invoice::ShipVia, u"Courier"},
        {&Invoice::FOBPoint, u"Kingston"},
        {&Invoice::Terms, u"Net 30"},
    };
    for (const auto &[member, text] : texts) {
        in.*member = QString::fromUtf16(text);
    }
    // The number follows the line count: the three invoices of main are 1004, 1005 and 1040.
    in.InvoiceNumber = QString::number(1000 + lines);
    // Labour priced apart stores -1 here, and its 4500 cents are then added to HoldB and to the
    // total below.
    in.LaborCosts = labour ? -1 : 0;
    qint64 subtotal = 0;
    for (int i = 1; i <= lines; ++i) {
        const qint64 price = 1999 + qint64(i) * 1250;
        if (i == 3) {
            in.HoldA.push_back({u"2"_s, u"PartNumber: CM-3 is on BackOrder."_s, amount(price), {}, {}, {}});
            continue;
        }
        // The extended amount is price times line number. For the 4-line invoice the subtotal is
        // 3249 + 8998 + 27996 = 40243 cents.
        subtotal += price * i;
        in.HoldA.push_back({QString::number(i), u"Coffee maker, model %1"_s.arg(i), amount(price),
                            amount(price * i), u"CM-%1"_s.arg(i), amount(price / 2)});
    }
    // Integer division truncates the taxes: 7% and 8% of 40243 give 2817 and 3219 cents.
    const qint64 tax1 = subtotal * 7 / 100;
    const qint64 tax2 = subtotal * 8 / 100;
    const qint64 shipping = 1500;
    const qint64 labourCost = labour ? 4500 : 0;
    in.HoldB = {amount(subtotal), amount(tax1), amount(tax2), amount(shipping)};
    if (labour) {
        in.HoldB.append(amount(labourCost));
    }
    // The total is the one HoldB entry with a "$" prefix. For the 4-line invoice it is 40243 +
    // 2817 + 3219 + 1500 = 47779 cents.
    in.HoldB.append(u"$"_s + amount(subtotal + tax1 + tax2 + shipping + labourCost));
    return in;
}

// The held-invoice form of `in`, as the Forms folder keeps it.
QByteArray form(const Invoice &in)
{
    pages::PageBuilder builder;
    // The date matches the one fuzz_invoice lays forms out with, so the seed pages match what that
    // target draws.
    invoicelayout::GetForm(in, builder, QDate(2026, 12, 15));
    return pages::encodePages(*builder.document());
}

// A sales report of `perDay` sales on each of `days` days, as the sales report window saves it.
QByteArray salesReport(int days, int perDay)
{
    const QDate first(2026, 12, 1);
    // std::max keeps the span at least one day, so the no-sales report (days 0) is titled "Sales
    // on" its first day. Three days give "Sales from" Dec 1 "to" Dec 3.
    const QDate last = first.addDays(std::max(days, 1) - 1);
    QString subtitle = u"Sales on "_s + basic::formatMmmDdYyyy(first);
    if (last != first) {
        subtitle =
            u"Sales from "_s + basic::formatMmmDdYyyy(first) + u" to "_s + basic::formatMmmDdYyyy(last);
    }
    reports::ReportDefinition definition = contacts::salesReportDefinition(u"Acme"_s, subtitle);
    auto rows = std::make_shared<reports::ReportRows>(int(definition.columns.size()));
    for (int day = 0; day < days; ++day) {
        for (int i = 0; i < perDay; ++i) {
            const qint64 price = (qint64(i) + 1) * 125000;
            // stored is indexed by a field's position in contacts::salesFields(), so its nine
            // values follow that order. For sale i = 0 the price is 125000, the half price 62500,
            // the quantity 1 and the amount 125000.
            const QVariant stored[] = {u"Pat"_s,
                                       u"Doe %1"_s.arg(i),
                                       u"Doe, \"%1\" Ltd"_s.arg(i),
                                       first.addDays(day).toString(u"yyyy-MM-dd"_s),
                                       u"CM-%1"_s.arg(i),
                                       qint64(i + 1),
                                       QVariant(price / 2),
                                       QVariant(price),
                                       QVariant(price * (i + 1))};
            QStringList cells;
            for (const reports::ReportColumn &column : definition.columns) {
                const int field = int(contacts::salesFields().indexOf(column.field));
                cells.append(contacts::salesCellText(field, stored[field]));
            }
            rows->append(cells);
        }
    }
    // The made-on date is fixed like every other value, so a rerun writes the same seeds.
    const reports::Report report(std::move(definition), std::shared_ptr<const reports::ReportRows>(rows),
                                 basic::formatMmmDdYyyy(QDate(2026, 12, 15)));
    return reports::encodeReport(report);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Forms are measured in a font, which needs an application object.
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // One subfolder per fuzz target's corpus. If any of them cannot be made, nothing is written
    // and the status is 1.
    for (const char *reader : {"invoice", "pages", "report"}) {
        if (!QDir().mkpath(dir.filePath(QString::fromLatin1(reader)))) {
            return 1;
        }
    }
    const QDir invoices(dir.filePath(u"invoice"_s));
    const QDir forms(dir.filePath(u"pages"_s));
    const QDir sales(dir.filePath(u"report"_s));
    bool ok = true;
    const struct {
        const char *name;
        int lines;
        bool labour;
    } made[] = {{"short", 4, false}, {"labour", 5, true}, {"pages", 40, true}};
    for (const auto &m : made) {
        const Invoice in = invoice(m.lines, m.labour);
        const QString name = QString::fromLatin1(m.name);
        // ok comes after write, so a failure does not skip the remaining seeds, but it still makes
        // the status 1.
        ok = write(invoices, name + u".json"_s, invoicerecord::toText(in)) && ok;
        ok = write(forms, name + u".vpr"_s, form(in)) && ok;
    }
    // The seeds are one day of 6 sales, three days of 20 each (60 rows), and no sales at all.
    ok = write(sales, u"day.rpt"_s, salesReport(1, 6)) && ok;
    ok = write(sales, u"days.rpt"_s, salesReport(3, 20)) && ok;
    ok = write(sales, u"none.rpt"_s, salesReport(0, 0)) && ok;
    return ok ? 0 : 1;
}
