/*
 * Checks three helper groups of the basic component: date text in a fixed month-name form and a
 * short numeric form, binary string ordering, and the catalogue of error numbers with the texts
 * built for message boxes. The date test changes the default QLocale and sets it back before its
 * last checks, so later tests see the locale they started with.
 */
#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/basic/Text.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace basic;

namespace {

TEST(Dates, EnglishMonthNamesWhateverTheLocale)
{
    const QLocale saved;
    // German is the default here, so a formatter that followed QLocale would write German month
    // abbreviations; the expected texts are English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::tuple<QDate, const char16_t *, const char16_t *> cases[] = {
        {QDate(2026, 12, 14), u"Dec/14/2026", u"12/14/26"},
        {QDate(1999, 1, 5), u"Jan/05/1999", u"01/05/99"},
        {QDate(2000, 3, 31), u"Mar/31/2000", u"03/31/00"},
        {QDate(2024, 2, 29), u"Feb/29/2024", u"02/29/24"},
    };
    for (const auto &[date, mmm, mm] : cases) {
        EXPECT_EQ(formatMmmDdYyyy(date), QString::fromUtf16(mmm));
        EXPECT_EQ(formatMMddyy(date), QString::fromUtf16(mm));
        EXPECT_EQ(parseMmmDdYyyy(QString::fromUtf16(mmm)), date);
    }
    QLocale::setDefault(saved);
    // "Feb/30" names a day the month does not have, so the parse must give an invalid QDate.
    EXPECT_FALSE(parseMmmDdYyyy(u"Foo/01/2000"_s).isValid());
    EXPECT_FALSE(parseMmmDdYyyy(u"Feb/30/2000"_s).isValid());
    EXPECT_EQ(formatMmmDdYyyy(QDate()), QString());
}

TEST(Text, BinaryComparisonIsByCharacterCode)
{
    // The result is -1, 0 or 1 and follows character codes: "Z" sorts before "a", and "10" before
    // "9" because '1' is below '9'.
    const std::tuple<const char16_t *, const char16_t *, int> cases[] = {
        {u"A", u"a", -1}, {u"a", u"B", 1},  {u"Qty", u"Qty", 0}, {u"Qty", u"qty", -1}, {u"AB", u"ABC", -1},
        {u"", u"A", -1},  {u"Z", u"a", -1}, {u"10", u"9", -1},   {u"b", u"ab", 1},
    };
    for (const auto &[a, b, expected] : cases) {
        EXPECT_EQ(compareBinary(QString::fromUtf16(a), QString::fromUtf16(b)), expected)
            << QString::fromUtf16(a).toStdString() << " vs " << QString::fromUtf16(b).toStdString();
    }
}

TEST(Errors, CatalogueAndBoxTexts)
{
    const std::pair<int, const char16_t *> cases[] = {
        {6, u"Overflow"},        {13, u"Type mismatch"},
        {53, u"File not found"}, {3021, u"No current record"},
        {61, u"Disk full"},      {70, u"Permission denied"},
        {76, u"Path not found"}, {75, u"Path/File access error"},
        {482, u"Printer error"}, {99999, u"Application-defined or object-defined error"},
    };
    for (const auto &[n, text] : cases) {
        EXPECT_EQ(errorDescription(n), QString::fromUtf16(text)) << n;
    }
    EXPECT_EQ(errorBoxText(BasicError(13)), u"13 Type mismatch"_s);
    EXPECT_EQ(errorBoxText(53, u"File not found"_s), u"53 File not found"_s);
    const BasicError e(53, {}, u"Varnol"_s);
    // The description and the source are joined with no separator between them.
    EXPECT_EQ(errorSourceText(e), u"53 Description: File not foundSource: Varnol"_s);
    EXPECT_STREQ(e.what(), "53 File not found");
}

} // namespace
