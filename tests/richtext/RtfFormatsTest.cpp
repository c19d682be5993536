// Formats of paragraphs and runs that other word processors write: what the document holds is kept
// through a read and a write (and LibreOffice reads our write alike); what it cannot hold is named
// among the parts a save would not keep. The fixtures are LibreOffice's (tests/fixtures/rtf).
#include "components/richtext/RtfReader.h"
#include "components/richtext/RtfWriter.h"
#include "tests/richtext/RtfTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rtftest;

namespace {

double blockHeight(const QTextDocument &document, int index)
{
    return document.documentLayout()->blockBoundingRect(document.findBlockByNumber(index)).height();
}

TEST(RtfFormats, AnEmptyParagraphKeepsTheFormatOfItsOwnMarkThroughASaveAndAReopen)
{
    // Ten-point lines, blank lines between them, and a larger P.S. at the end of the file.
    const QByteArray rtf = R"({\rtf1{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}}\f0\fs20 Dear Ann,\par\par )"
                           R"(Thanks.\par\par{\f1\fs28 P.S. Call me.}\par})";
    const Loaded first = load(rtf);
    ASSERT_TRUE(first.result.ok());
    const Loaded second = load(richtext::writeRtf(*first.document, first.result.pageSetup));
    ASSERT_TRUE(second.result.ok());
    for (const Loaded *loaded : {&first, &second}) {
        QTextDocument &doc = *loaded->document;
        ASSERT_EQ(paragraphs(doc),
                  (QStringList{u"Dear Ann,"_s, QString(), u"Thanks."_s, QString(), u"P.S. Call me."_s}));
        doc.setTextWidth(600);
        for (const int blank : {1, 3}) {
            SCOPED_TRACE(blank);
            EXPECT_EQ(doc.findBlockByNumber(blank).charFormat().fontPointSize(), 10.0);
            EXPECT_EQ(family(doc.findBlockByNumber(blank).charFormat()), u"Times New Roman"_s);
            // As high as a line of its text, not as the P.S.
            EXPECT_EQ(blockHeight(doc, blank), blockHeight(doc, 0));
            EXPECT_LT(blockHeight(doc, blank), blockHeight(doc, 4));
        }
    }
}

// A run's or a paragraph's format, as far as these formats go.
QString formatText(const QTextCharFormat &f)
{
    QString text = u"%1pt"_s.arg(f.fontPointSize());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
        text += u" super"_s;
    } else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) {
        text += u" sub"_s;
    }
    if (f.baselineOffset() != 0) {
        text +=
            u" raised %1"_s.arg(richtext::raiseForBaselineOffset(f.baselineOffset(), f.fontPointSize() * 2));
    }
    if (f.fontCapitalization() != QFont::MixedCase) {
        text += u" caps %1"_s.arg(int(f.fontCapitalization()));
    }
    return text;
}

QStringList describeFormats(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        QString line = u"P line=%1:%2"_s.arg(b.lineHeightType()).arg(b.lineHeight());
        if (b.hasProperty(QTextFormat::BackgroundBrush)) {
            line += u" shading="_s + b.background().color().name();
        }
        out << line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            out << u"  ["_s + it.fragment().text() + u"] "_s + formatText(it.fragment().charFormat());
        }
    }
    return out;
}

TEST(RtfFormats, RaisedTextLineSpacingSmallCapsAndShadingOfLibreOfficeSurviveAReadAndAWrite)
{
    const Loaded original = load(readFixture(u"rtf/formats-lo.rtf"_s));
    ASSERT_TRUE(original.result.ok());
    EXPECT_TRUE(original.result.partsNotKept.isEmpty())
        << original.result.partsNotKept.join(u", "_s).toStdString();
    const QTextDocument &doc = *original.document;
    EXPECT_EQ(paragraphs(doc), (QStringList{u"Area x2, energy mc2, water H2O."_s, u"One and a half lines."_s,
                                            u"Exactly a quarter inch."_s, u"At least three tenths."_s,
                                            u"Signed Jiří Dvořák, director."_s, u"Shaded in yellow."_s}));
    // Superscript, text raised 5 points at 70% of its size (12 pt), and text lowered 2.5 points.
    EXPECT_EQ(formatText(formatOf(doc, u"2, energy"_s)), u"12pt super"_s);
    EXPECT_EQ(formatText(formatOf(doc, u"2, water"_s)), u"8.5pt raised 10"_s);
    EXPECT_EQ(formatText(formatOf(doc, u"2O"_s)), u"12pt raised -5"_s);
    EXPECT_EQ(formatText(formatOf(doc, u"Jiří"_s)), u"12pt caps %1"_s.arg(int(QFont::SmallCaps)));
    EXPECT_EQ(blockOf(doc, u"One and"_s).lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_EQ(blockOf(doc, u"One and"_s).lineHeight(), 150.0);
    EXPECT_EQ(blockOf(doc, u"Exactly"_s).lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_EQ(twips(blockOf(doc, u"Exactly"_s).lineHeight()), 360);
    EXPECT_EQ(blockOf(doc, u"At least"_s).lineHeightType(), QTextBlockFormat::MinimumHeight);
    EXPECT_EQ(twips(blockOf(doc, u"At least"_s).lineHeight()), 432);
    EXPECT_EQ(blockOf(doc, u"Shaded"_s).background().color(), QColor(255, 255, 0));

    const QByteArray written = richtext::writeRtf(doc, original.result.pageSetup);
    for (const char *keyword : {"{\\super 2}", "{\\up10 2}", "{\\dn5 2}", "\\scaps ", "\\sl360\\slmult1",
                                "\\sl-360\\slmult0", "\\sl432\\slmult0", "\\cbpat"}) {
        EXPECT_TRUE(written.contains(keyword)) << keyword;
    }
    const Loaded ours = load(written);
    ASSERT_TRUE(ours.result.ok());
    EXPECT_EQ(describeFormats(*ours.document), describeFormats(doc));
    if (qEnvironmentVariableIsSet("VARNOL_KEEP_FORMATS_LETTER")) {
        // How the next fixture was made: this write, opened and saved again by LibreOffice.
        QFile file(qEnvironmentVariable("VARNOL_KEEP_FORMATS_LETTER"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    // LibreOffice reads our write with the same formats.
    const Loaded again = load(readFixture(u"rtf/formats-ours-lo.rtf"_s));
    ASSERT_TRUE(again.result.ok());
    EXPECT_EQ(describeFormats(*again.document), describeFormats(doc));
}

TEST(RtfFormats, FormatsTheLetterCannotHoldAreNamedAndTheirTextIsKept)
{
    const Loaded loaded = load(readFixture(u"rtf/unkept-formats-lo.rtf"_s));
    ASSERT_TRUE(loaded.result.ok());
    EXPECT_EQ(loaded.result.partsNotKept,
              (QStringList{u"paragraph borders"_s, u"tab leaders (the dots or lines before a tab's text)"_s,
                           u"table row heights"_s, u"columns of text"_s}));
    const QString text = loaded.document->toPlainText();
    for (const QString &kept :
         {u"A boxed paragraph."_s, u"Total\t42.00"_s, u"Tall"_s, u"Text in two columns."_s}) {
        EXPECT_TRUE(text.contains(kept)) << kept.toStdString();
    }
    // A border said to be none, a row of its own height and one column lose nothing.
    const Loaded plain = load(R"({\rtf1\cols1 \brdrt\brdrnone \trowd\trrh0\cellx2000 A\cell\row B\par})");
    ASSERT_TRUE(plain.result.ok());
    EXPECT_TRUE(plain.result.partsNotKept.isEmpty()) << plain.result.partsNotKept.join(u", "_s).toStdString();
}

// A run's lines, strokes, looks, spacing and East Asian font and language.
QString looks(const QTextCharFormat &f)
{
    QStringList out;
    if (f.underlineStyle() != QTextCharFormat::NoUnderline) {
        out << u"underline %1 drawn %2"_s
                   .arg(f.hasProperty(richtext::UnderlineKindProperty)
                            ? f.stringProperty(richtext::UnderlineKindProperty)
                            : u"ul"_s)
                   .arg(int(f.underlineStyle()));
    }
    if (f.underlineColor().isValid()) {
        out << u"in "_s + f.underlineColor().name();
    }
    if (f.fontStrikeOut()) {
        out << (f.boolProperty(richtext::DoubleStrikeProperty) ? u"struck twice"_s : u"struck"_s);
    }
    if (f.boolProperty(richtext::OutlineProperty)) {
        out << u"outline"_s;
    }
    if (f.boolProperty(richtext::ShadowProperty)) {
        out << u"shadow"_s;
    }
    if (f.fontLetterSpacingType() == QFont::AbsoluteSpacing && f.fontLetterSpacing() != 0) {
        out << u"spaced %1"_s.arg(twips(f.fontLetterSpacing()));
    }
    if (f.hasProperty(richtext::EastAsianFontProperty)) {
        out << u"East Asian %1 %2"_s.arg(f.stringProperty(richtext::EastAsianFontProperty))
                   .arg(f.intProperty(richtext::EastAsianLanguageProperty));
    }
    return out.join(u", "_s);
}

TEST(RtfFormats,
     UnderlinesStrikesLooksSpacingScriptsDirectionAndCellPaddingOfLibreOfficeSurviveAReadAndAWrite)
{
    const Loaded original = load(readFixture(u"rtf/character-formats-lo.rtf"_s));
    ASSERT_TRUE(original.result.ok());
    // What the letter cannot hold is said.
    EXPECT_EQ(original.result.partsNotKept,
              (QStringList{u"bookmarks"_s, u"lists (their labels are kept as text)"_s}));
    const QByteArray written = richtext::writeRtf(*original.document, original.result.pageSetup);
    if (qEnvironmentVariableIsSet("VARNOL_KEEP_CHARACTER_FORMATS_LETTER")) {
        // How the next fixture was made: this write, opened and saved again by LibreOffice.
        QFile file(qEnvironmentVariable("VARNOL_KEEP_CHARACTER_FORMATS_LETTER"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    const Loaded ours = load(written);
    ASSERT_TRUE(ours.result.ok());
    EXPECT_TRUE(ours.result.partsNotKept.isEmpty()) << ours.result.partsNotKept.join(u", "_s).toStdString();
    const QString latin = u"East Asian DejaVu Sans 2052"_s;
    const struct {
        const char16_t *text;
        QString looks;
    } runs[] = {
        {u"double", u"underline uldb drawn 1, "_s + latin},
        {u"dotted", u"underline uld drawn 3, "_s + latin},
        {u"wavy", u"underline ulwave drawn 6, "_s + latin},
        {u"words only", u"underline ulw drawn 1, "_s + latin},
        {u"red line", u"underline ul drawn 1, in #ff0000, "_s + latin},
        {u"struck twice", u"struck twice, "_s + latin},
        {u"outlined", u"outline, "_s + latin},
        {u"shadowed", u"shadow, "_s + latin},
        {u"spaced out", u"spaced 60, "_s + latin},
        {u"日本語の手紙", u"East Asian Noto Sans CJK JP 1041"_s},
    };
    // LibreOffice reads our write alike: its save of it reads as the letter did.
    const Loaded again = load(readFixture(u"rtf/character-formats-ours-lo.rtf"_s));
    ASSERT_TRUE(again.result.ok());
    for (const Loaded *loaded : {&original, &ours, &again}) {
        SCOPED_TRACE(loaded == &original ? "LibreOffice's"
                     : loaded == &ours   ? "ours"
                                         : "ours saved by LibreOffice");
        const QTextDocument &doc = *loaded->document;
        for (const auto &run : runs) {
            const QString text = QString::fromUtf16(run.text);
            SCOPED_TRACE(text.toStdString());
            QString expected = run.looks;
            if (loaded == &again) {
                expected.remove(u", in #ff0000"_s); // LibreOffice reads no underline colour, not even its own
            }
            EXPECT_EQ(looks(formatOf(doc, text)), expected);
        }
        EXPECT_EQ(formatOf(doc, u"Lines"_s).intProperty(richtext::LanguageProperty), 1033);
        // The Arabic paragraph runs right to left, at the right edge.
        const QTextBlock arabic = doc.find(u"مرحبا"_s).block();
        EXPECT_EQ(arabic.blockFormat().layoutDirection(), Qt::RightToLeft);
        const_cast<QTextDocument &>(doc).setTextWidth(600);
        doc.documentLayout()->blockBoundingRect(arabic);
        ASSERT_GT(arabic.layout()->lineCount(), 0);
        EXPECT_GT(arabic.layout()->lineAt(0).naturalTextRect().left(), 300);
        // Each cell is 144 twips from its text on every side.
        const QTextTable *table = doc.find(u"Padded"_s).currentTable();
        ASSERT_NE(table, nullptr);
        const QTextTableCellFormat cell = table->cellAt(0, 1).format().toTableCellFormat();
        EXPECT_EQ((std::vector<int>{twips(cell.leftPadding()), twips(cell.topPadding()),
                                    twips(cell.rightPadding()), twips(cell.bottomPadding())}),
                  (std::vector<int>{144, 144, 144, 144}));
    }
}

TEST(RtfFormats, FontsTheSystemLacksShowInOneSubstituteAndAreWrittenBackByTheirOwnNames)
{
    const Loaded loaded =
        load(R"({\rtf1{\fonttbl{\f0 No Such Face A;}{\f1 No Such Face B;}}\f0 alpha \f1 beta\par})");
    ASSERT_TRUE(loaded.result.ok());
    QTextDocument &doc = *loaded.document;
    const QTextCharFormat alpha = formatOf(doc, u"alpha"_s);
    const QTextCharFormat beta = formatOf(doc, u"beta"_s);
    // Shown in the family the system puts in their place: one family, so one font per size.
    const QString shown = alpha.fontFamilies().toStringList().value(0);
    EXPECT_EQ(shown, richtext::shownFontFamily(u"No Such Face A"_s));
    EXPECT_NE(shown, u"No Such Face A"_s);
    EXPECT_EQ(beta.fontFamilies().toStringList(), QStringList{shown});
    EXPECT_EQ(family(alpha), u"No Such Face A"_s);
    EXPECT_EQ(family(beta), u"No Such Face B"_s);
    // A run given another font since is written in it.
    QTextCursor changed = doc.find(u"beta"_s);
    QTextCharFormat other;
    other.setFontFamilies(QStringList{u"Another Face"_s});
    changed.mergeCharFormat(other);
    const Loaded again = load(richtext::writeRtf(doc, loaded.result.pageSetup));
    ASSERT_TRUE(again.result.ok());
    EXPECT_EQ(family(formatOf(*again.document, u"alpha"_s)), u"No Such Face A"_s);
    EXPECT_EQ(family(formatOf(*again.document, u"beta"_s)), u"Another Face"_s);
}

} // namespace
