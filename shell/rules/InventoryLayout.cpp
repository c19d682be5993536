/*
 * Supplies the fixed inventory layout data: the header texts, the number format of each numeric
 * column and the demo list's product lines. It also gives helpers that turn a column number into
 * its spreadsheet letters, build a record row's retail-price formula and read the number a cell's
 * text begins with. Each list is built once, on first use, as a function-local static and is then
 * handed out by reference.
 */
#include "shell/rules/InventoryLayout.h"

using namespace Qt::StringLiterals;

namespace inventory {

const QStringList &headerTexts()
{
    static const QStringList headers{
        u"ProductLine"_s,  u"PartNumber"_s,      u"Description"_s,   u"Warrenty"_s,  u"Capacity"_s,
        u"Location"_s,     u"HowInventoried"_s,  u"Cost"_s,          u"MSRP"_s,      u"InStock"_s,
        u"ReOrderLevel"_s, u"ReOrderQuantity"_s, u"WhereOrdered1"_s, u"1VendorID"_s, u"WhereOrdered2"_s,
        u"2VendorID"_s,    u"Margin%"_s,         u"RetailPrice"_s};
    return headers;
}

QString headerText(int column)
{
    // Columns count from 1, so column 1 is list entry 0; any column outside 1 to 18 gives an empty
    // text instead of an out-of-range access.
    return column >= 1 && column <= kColumnCount ? headerTexts().at(column - 1) : QString();
}

QString retailPriceFormula(int row)
{
    const QString r = QString::number(row);
    // Both letters come from columnLetter, so the formula follows the Cost and MarginPercent
    // constants if they move.
    return u"sum("_s + columnLetter(Cost) + r + u"/(1-("_s + columnLetter(MarginPercent) + r + u"*0.01)))"_s;
}

QString columnLetter(int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, which is why one is subtracted before each step.
    // Example: 28 gives (27 % 26) = 1, "B", then c = 27 / 26 = 1 gives "A", so "AB"; 26 gives "Z".
    // Zero or a negative column gives an empty text.
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    }
    return letters;
}

const QList<NumberFormat> &numberFormats()
{
    static const QList<NumberFormat> formats{
        {Cost, false, 2, u"0.00"_s, u"9999999.99"_s},        {MSRP, false, 2, u"0.00"_s, u"9999999.99"_s},
        {RetailPrice, false, 2, u"0.00"_s, u"9999999.99"_s}, {MarginPercent, false, 0, u"0"_s, u"9999999"_s},
        {InStock, true, 0, u"-99999999"_s, u"99999999"_s},   {ReOrderLevel, true, 0, u"0"_s, u"99999999"_s},
        {ReOrderQuantity, true, 0, u"0"_s, u"99999999"_s},
    };
    return formats;
}

bool isDemoFile(const QString &path)
{
    return path.endsWith(QStringView(kDemoFileName), Qt::CaseSensitive);
}

const QStringList &demoProductLines()
{
    static const QStringList lines{u"Appliances"_s, u"Audio/Video"_s, u"Computer Hardware"_s,
                                   u"Computer Software"_s};
    return lines;
}

double leadingValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t')) {
        ++i;
    }
    QString number;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        number.append(text.at(i++));
    }
    bool digits = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        // Only ASCII digits are kept; any other digit character ends the number.
        if (c.isDigit() && c.unicode() < 128) {
            number.append(c);
            digits = true;
        } else if (c == u',' && digits && i + 1 < n && text.at(i + 1).isDigit()) {
            continue; // a thousands separator between digits
        } else {
            break;
        }
    }
    if (i < n && text.at(i) == u'.') {
        number.append(u'.');
        for (++i; i < n && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
            number.append(text.at(i));
            digits = true;
        }
    }
    // A lone sign, a lone "." or a text with no digits at all gives 0 without parsing.
    if (!digits) {
        return 0;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0;
}

} // namespace inventory
