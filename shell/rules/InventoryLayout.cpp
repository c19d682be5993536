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
    return column >= 1 && column <= kColumnCount ? headerTexts().at(column - 1) : QString();
}

QString retailPriceFormula(int row)
{
    const QString r = QString::number(row);
    return u"sum("_s + columnLetter(Cost) + r + u"/(1-("_s + columnLetter(MarginPercent) + r + u"*0.01)))"_s;
}

QString columnLetter(int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    }
    return letters;
}

} // namespace inventory
