#include "components/richtext/RtfReader.h"
#include "components/richtext/RtfWriter.h"
#include "tests/richtext/RtfTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace rtftest;

namespace {

// ---- a letter written by a common word processor -------------------------------------------------

TEST(RtfReader, ReadsTheWordProcessorLetterFixture)
{
    const QByteArray rtf = readFixture(u"rtf/wp-letter.rtf"_s);
    ASSERT_FALSE(rtf.isEmpty());
    const Loaded loaded = load(rtf);
    ASSERT_TRUE(loaded.result.ok());
    const QTextDocument &doc = *loaded.document;

    // The text as the word processor reads it: one line per paragraph or line break.
    QString expected = QString::fromUtf8(readFixture(u"rtf/wp-letter.txt"_s));
    if (expected.endsWith(u'\n')) {
        expected.chop(1);
    }
    EXPECT_EQ(paragraphs(doc).join(u'\n').replace(QChar(11), u'\n'), expected);

    EXPECT_TRUE(formatOf(doc, u"Northwind Supply"_s).fontWeight() >= QFont::Bold);
    EXPECT_EQ(blockOf(doc, u"March 5, 2025"_s).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(formatOf(doc, u"enquiry"_s).fontItalic());
    EXPECT_FALSE(formatOf(doc, u"Thank you"_s).fontItalic());
    EXPECT_TRUE(formatOf(doc, u"valid for thirty"_s).fontUnderline());
    EXPECT_TRUE(formatOf(doc, u"delivery"_s).fontWeight() >= QFont::Bold);
    EXPECT_EQ(twips(blockOf(doc, u"Thank you"_s).textIndent()), 720);
    EXPECT_EQ(twips(blockOf(doc, u"Please note"_s).leftMargin()), 1440);
    EXPECT_EQ(twips(blockOf(doc, u"Please note"_s).rightMargin()), 720);
    EXPECT_EQ(formatOf(doc, u"Please note"_s).foreground().color(), QColor(192, 0, 0));
    EXPECT_FALSE(formatOf(doc, u"items marked"_s).foreground().color() == QColor(192, 0, 0));
    EXPECT_EQ(blockOf(doc, u"Quotation"_s).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(formatOf(doc, u"Quotation"_s).fontPointSize(), 18.0);
    EXPECT_EQ(family(formatOf(doc, u"Quotation"_s)), u"DejaVu Sans"_s);
    EXPECT_EQ(family(formatOf(doc, u"Dear Ann"_s)), u"DejaVu Serif"_s);
    EXPECT_EQ(formatOf(doc, u"Dear Ann"_s).fontPointSize(), 12.0);
    EXPECT_EQ(blockOf(doc, u"Should you"_s).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // Paragraphs keep the space after them (half a centimetre).
    EXPECT_EQ(twips(blockOf(doc, u"Dear Ann"_s).bottomMargin()), 283);
    EXPECT_EQ(twips(blockOf(doc, u"Dear Ann"_s).topMargin()), 0);

    // The PNG picture (not its metafile fallback), at its goal size scaled by 200 %.
    QTextCursor first(const_cast<QTextDocument *>(&doc));
    first.setPosition(1);
    ASSERT_TRUE(first.charFormat().isImageFormat());
    const QTextImageFormat image = first.charFormat().toImageFormat();
    EXPECT_EQ(twips(image.width()), 720);
    EXPECT_EQ(twips(image.height()), 360);
    const QVariant data = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
    EXPECT_TRUE(data.toByteArray().startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(data.toByteArray()).size(), QSize(24, 12));

    const richtext::PageSetup page = loaded.result.pageSetup;
    EXPECT_EQ(page.paperWidth, 11906);
    EXPECT_EQ(page.paperHeight, 16838);
    EXPECT_EQ(page.marginLeft, 1134);
    EXPECT_EQ(page.docWidth, 11906 - 1134 - 567);
    EXPECT_EQ(page.pageHeight, 16838 - 567 - 567);
}

// ---- small files as other programs write them ----------------------------------------------------

struct ForeignCase {
    const char *name;
    QByteArray rtf;
    QStringList paragraphs;
    std::function<void(const QTextDocument &)> check;
};

QByteArray wordLike()
{
    const QByteArray png = pngBytes(4, 2, Qt::red).toHex();
    return QByteArray(
               R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff0\deff0\stshfdbch0\deflang1033\themelang1033)"
               "\r\n"
               R"({\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;})"
               R"({\f1\fbidi \fswiss\fcharset0\fprq2{\*\panose 020b0604020202020204}Arial;})"
               R"({\f39\fbidi \fswiss\fcharset0\fprq2 Calibri;}{\f40\fbidi \froman\fcharset204\fprq2 Times New Roman Cyr;}})"
               "\r\n"
               R"({\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red255\green0\blue0;})"
               R"({\*\defchp \f31506\fs22 }{\*\defpap \ql \li0\ri0\sa160\sl259\slmult1 })"
               R"({\stylesheet{\ql \li0\ri0\sa160 \f39\fs22 \snext0 \sqformat Normal;}{\*\cs10 \additive Default Paragraph Font;}})"
               R"({\*\rsidtbl \rsid1382\rsid6424}{\mmathPr\mmathFont34\mbrkBin0})"
               R"({\info{\title Letter}{\author Jane Roe}{\creatim\yr2024\mo3\dy5\hr9\min12}})"
               R"({\*\xmlnstbl {\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}})"
               "\r\n"
               R"(\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440\gutter0\ltrsect\deftab708)"
               R"(\widowctrl\ftnbj\aenddoc\viewkind1\viewscale100 \sectd \ltrsect\linex0\endnhere\sectlinegrid360)"
               R"({\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang {\pntxta .}})"
               R"({\header \ltrpar \pard\plain \ql \li0\ri0\tqc\tx4680\tqr\tx9360 HEADER TEXT\par })"
               "\r\n"
               R"(\pard\plain \ltrpar\qr \li0\ri0\sa160\sl259\slmult1\widctlpar\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs22 )"
               R"(\ltrch\fcs0 \f39\fs22\lang1033 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid6424 March 5, 2024}{\insrsid6424 \par })"
               R"(\pard \ltrpar\qj \li720\ri360\fi-360\lin720\rin360 {\b Bold} {\i italic} {\ul under} {\cf3 red} )"
               R"({\f1\fs32 Arial sixteen}\par)"
               "\r\n"
               R"(\pard\ql\tqc\tx4320\tqr\tx8640\tqdec\tx9000 Item\tab Qty\tab Price\tab 1.5\par)"
               "\r\n"
               R"({\field{\*\fldinst {HYPERLINK "http://example.com/"}}{\fldrslt {\cf2\ul example.com}}}\line next\par)"
               "\r\n"
               R"(caf\'e9 \u8364\'80 euro\~sign{\*\bkmkstart b1}{\*\bkmkend b1} {\f40 \'cf\'f0\'e8})"
               R"({\*\comment a comment}\par)"
               "\r\n"
               R"({\*\shppict{\pict{\*\picprop{\sp{\sn wzName}{\sv x}}}\picw4\pich2\picwgoal600\pichgoal300\pngblip )") +
           png + R"(}}{\nonshppict{\pict\wmetafile8\picw4\pich2 0100090000}} after picture\par})";
}

QByteArray wordPadLike()
{
    return R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fnil\fcharset0 Courier New;}}
{\colortbl ;\red0\green176\blue80;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\qc\f0\fs22\lang9 Centered title\par
\pard\sa200\sl276\slmult1\cf1\b\fs28 Green bold\cf0\b0\fs22\par
\f1 Mono \i slanted\i0\par
}
)";
}

QByteArray textEditLike()
{
    return R"({\rtf1\ansi\ansicpg1252\cocoartf2639
\cocoatextscaling0\cocoaplatform0{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil\fcharset0 Menlo-Regular;}
{\colortbl;\red255\green255\blue255;\red251\green2\blue7;}
{\*\expandedcolortbl;;\cssrgb\c100000\c14913\c0;}
\paperw11900\paperh16840\margl1440\margr1440\vieww11520\viewh8400\viewkind0
\pard\tx566\tx1133\tx1700\pardirnatural\partightenfactor0

\f0\fs24 \cf0 Hello \cf2 red 
\f1 mono\
second line}
)";
}

TEST(RtfReader, ReadsFilesOfOtherWordProcessors)
{
    const ForeignCase cases[] = {
        {"word",
         wordLike(),
         {u"March 5, 2024"_s, u"Bold italic under red Arial sixteen"_s, u"Item\tQty\tPrice\t1.5"_s,
          u"example.com\vnext"_s, u"café € euro\u00A0sign При"_s, u" after picture"_s},
         [](const QTextDocument &doc) {
             EXPECT_EQ(blockOf(doc, u"March"_s).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
             EXPECT_EQ(family(formatOf(doc, u"March"_s)), u"Calibri"_s);
             EXPECT_EQ(formatOf(doc, u"March"_s).fontPointSize(), 11.0);
             EXPECT_TRUE(formatOf(doc, u"Bold"_s).fontWeight() >= QFont::Bold);
             EXPECT_FALSE(formatOf(doc, u"italic"_s).fontWeight() >= QFont::Bold);
             EXPECT_TRUE(formatOf(doc, u"italic"_s).fontItalic());
             EXPECT_TRUE(formatOf(doc, u"under"_s).fontUnderline());
             EXPECT_EQ(formatOf(doc, u"red"_s).foreground().color(), QColor(255, 0, 0));
             EXPECT_EQ(family(formatOf(doc, u"Arial"_s)), u"Arial"_s);
             EXPECT_EQ(formatOf(doc, u"Arial"_s).fontPointSize(), 16.0);
             const QTextBlockFormat indented = blockOf(doc, u"Bold"_s);
             EXPECT_EQ(indented.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
             EXPECT_EQ(twips(indented.leftMargin()), 720);
             EXPECT_EQ(twips(indented.rightMargin()), 360);
             EXPECT_EQ(twips(indented.textIndent()), -360);
             const QList<QTextOption::Tab> tabs = blockOf(doc, u"Item"_s).tabPositions();
             ASSERT_EQ(tabs.size(), 3);
             EXPECT_EQ(twips(tabs[0].position), 4320);
             EXPECT_EQ(tabs[0].type, QTextOption::CenterTab);
             EXPECT_EQ(twips(tabs[1].position), 8640);
             EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
             EXPECT_EQ(tabs[2].type, QTextOption::DelimiterTab);
             // Paragraph properties hold until the next \pard.
             EXPECT_EQ(blockOf(doc, u"caf"_s).tabPositions(), tabs);
             EXPECT_EQ(formatOf(doc, u"example"_s).foreground().color(), QColor(0, 0, 255));
             EXPECT_EQ(doc.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
         }},
        {"wordpad",
         wordPadLike(),
         {u"Centered title"_s, u"Green bold"_s, u"Mono slanted"_s},
         [](const QTextDocument &doc) {
             EXPECT_EQ(blockOf(doc, u"Centered"_s).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
             EXPECT_EQ(blockOf(doc, u"Green"_s).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
             EXPECT_EQ(formatOf(doc, u"Green"_s).foreground().color(), QColor(0, 176, 80));
             EXPECT_TRUE(formatOf(doc, u"Green"_s).fontWeight() >= QFont::Bold);
             EXPECT_EQ(formatOf(doc, u"Green"_s).fontPointSize(), 14.0);
             EXPECT_FALSE(formatOf(doc, u"Mono"_s).fontWeight() >= QFont::Bold);
             EXPECT_EQ(family(formatOf(doc, u"Mono"_s)), u"Courier New"_s);
             EXPECT_FALSE(formatOf(doc, u"Mono"_s).hasProperty(QTextFormat::ForegroundBrush));
             EXPECT_TRUE(formatOf(doc, u"slanted"_s).fontItalic());
         }},
        {"textedit",
         textEditLike(),
         {u"Hello red mono"_s, u"second line"_s},
         [](const QTextDocument &doc) {
             EXPECT_EQ(family(formatOf(doc, u"Hello"_s)), u"Helvetica"_s);
             EXPECT_EQ(formatOf(doc, u"red"_s).foreground().color(), QColor(251, 2, 7));
             EXPECT_EQ(family(formatOf(doc, u"mono"_s)), u"Menlo-Regular"_s);
             EXPECT_EQ(blockOf(doc, u"second"_s).tabPositions().size(), 3);
         }},
    };
    for (const ForeignCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.rtf);
        ASSERT_TRUE(loaded.result.ok());
        EXPECT_EQ(paragraphs(*loaded.document), c.paragraphs);
        c.check(*loaded.document);
    }
}

// ---- our own files -------------------------------------------------------------------------------

// What a round trip must keep, fragment by fragment and paragraph by paragraph.
QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        QString tabs;
        for (const QTextOption::Tab &tab : richtext::tabStops(b)) {
            tabs += u"%1:%2 "_s.arg(tab.position).arg(int(tab.type));
        }
        const Qt::Alignment align = b.alignment() & Qt::AlignHorizontal_Mask;
        out << u"P align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6 tabs=%7"_s.arg(int(align ? align : Qt::AlignLeft))
                   .arg(twips(b.leftMargin()))
                   .arg(twips(b.rightMargin()))
                   .arg(twips(b.textIndent()))
                   .arg(twips(b.topMargin()))
                   .arg(twips(b.bottomMargin()))
                   .arg(tabs);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString text = it.fragment().text();
            if (f.isImageFormat()) {
                const QTextImageFormat image = f.toImageFormat();
                text = u"<image %1x%2 %3>"_s.arg(twips(image.width()))
                           .arg(twips(image.height()))
                           .arg(QString::fromLatin1(
                               doc.resource(QTextDocument::ImageResource, QUrl(image.name()))
                                   .toByteArray()
                                   .toHex()));
                out << text;
                continue;
            }
            out << u"  [%1] %2 %3pt b=%4 i=%5 u=%6 c=%7 tag=%8"_s.arg(text, family(f))
                       .arg(f.fontPointSize())
                       .arg(f.fontWeight() >= QFont::Bold)
                       .arg(f.fontItalic())
                       .arg(f.fontUnderline())
                       .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                        : u"auto"_s)
                       .arg(f.intProperty(richtext::TagNumberProperty));
        }
    }
    return out;
}

TEST(RtfWriter, RoundTripKeepsTextFormattingTabsIndentsPicturesAndPageSetup)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies(QStringList{u"Times New Roman"_s});
    plain.setFontPointSize(11);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat fancy;
    fancy.setFontFamilies(QStringList{u"Arial"_s});
    fancy.setFontPointSize(14.5);
    fancy.setFontItalic(true);
    fancy.setFontUnderline(true);
    fancy.setForeground(QColor(0x12, 0x34, 0x56));

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.setBlockFormat(right);
    cursor.insertText(u"Dec/14/2026"_s, plain);

    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignJustify);
    indented.setLeftMargin(richtext::twipsToUnits(1440));
    indented.setRightMargin(richtext::twipsToUnits(567));
    indented.setTextIndent(richtext::twipsToUnits(-720));
    indented.setTopMargin(richtext::twipsToUnits(120));
    indented.setBottomMargin(richtext::twipsToUnits(240));
    cursor.insertBlock(indented, plain);
    cursor.insertText(u"Plain, "_s, plain);
    cursor.insertText(u"bold"_s, bold);
    cursor.insertText(u" and {fancy} \\ text"_s, fancy);

    QTextBlockFormat tabbed;
    tabbed.setAlignment(Qt::AlignHCenter);
    tabbed.setTabPositions({QTextOption::Tab(richtext::twipsToUnits(1000), QTextOption::LeftTab),
                            QTextOption::Tab(richtext::twipsToUnits(4000), QTextOption::CenterTab),
                            QTextOption::Tab(richtext::twipsToUnits(8000), QTextOption::RightTab)});
    cursor.insertBlock(tabbed, plain);
    cursor.insertText(u"a\tb\tc\u2028line two café – 10 € Ω 😀 \u00A0!"_s, plain);

    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(u"Picture: "_s, plain);
    const QByteArray png = pngBytes(8, 4, Qt::blue);
    doc.addResource(QTextDocument::ImageResource, QUrl(u"test:png"_s), png);
    QTextImageFormat image;
    image.setName(u"test:png"_s);
    image.setWidth(richtext::twipsToUnits(1200));
    image.setHeight(richtext::twipsToUnits(600));
    cursor.insertImage(image);
    cursor.insertText(u" end"_s, plain);

    richtext::PageSetup page;
    page.paperWidth = 11906;
    page.paperHeight = 16838;
    page.marginLeft = 1134;
    page.marginTop = 850;
    page.docWidth = 9000;
    page.pageHeight = 14000;
    page.defaultTab = 567;

    const QByteArray rtf = richtext::writeRtf(doc, page);
    const Loaded loaded = load(rtf);
    ASSERT_TRUE(loaded.result.ok()) << rtf.constData();
    EXPECT_EQ(describe(*loaded.document), describe(doc));
    EXPECT_EQ(loaded.result.pageSetup, page);
    // Stable: what was read writes the same file again.
    EXPECT_EQ(richtext::writeRtf(*loaded.document, loaded.result.pageSetup), rtf);
    // Plain ASCII that any reader takes, with the characters of code page 1252 as \'hh.
    for (const char c : rtf) {
        ASSERT_TRUE(uchar(c) < 0x80);
    }
    EXPECT_TRUE(rtf.contains("caf\\'e9"));
}

TEST(RtfWriter, CopiedRangeCarriesOnlyItsOwnText)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(u"first paragraph"_s);
    cursor.insertBlock();
    cursor.insertText(u"second paragraph"_s);
    const Loaded part = load(richtext::writeRtf(doc, {}, 6, 22));
    ASSERT_TRUE(part.result.ok());
    EXPECT_EQ(paragraphs(*part.document), (QStringList{u"paragraph"_s, u"second"_s}));
}

TEST(RtfWriter, SuperAndSubscriptAreWrittenInGroupsOfTheirOwn)
{
    // A \super standing alone at a paragraph's start or end reads, in some word processors, as the
    // paragraph's: the paragraph is joined to the next or lost. Each such run is a group.
    const struct {
        const char *rtf;
        const char *written;
    } cases[] = {
        {R"({\super 2}nd\par Next\par)", "{\\super 2}nd"},
        {R"(Third{\super x}\par Next\par)", "Third{\\super x}\\par"},
        {R"({\super 5}\par Next\par)", "{\\super 5}\\par"},
        {R"(H{\sub 2}O {\b\super bold} {\ATXnt3 Fi{\super rst}\ATXnt0 }\par)", "{\\sub 2}O"},
        {R"({\field{\*\fldinst HYPERLINK "https://x.example"}{\fldrslt a{\super b}}} c\par)",
         "{\\super b}}}}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        const Loaded first = load(QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}})") + c.rtf + '}');
        ASSERT_TRUE(first.result.ok());
        const QByteArray written = richtext::writeRtf(*first.document, first.result.pageSetup);
        EXPECT_TRUE(written.contains(c.written)) << written.constData();
        for (qsizetype at = written.indexOf("\\super"); at >= 0; at = written.indexOf("\\super", at + 1)) {
            EXPECT_EQ(written[at - 1], '{') << written.constData();
        }
        const Loaded second = load(written);
        ASSERT_TRUE(second.result.ok());
        EXPECT_EQ(describe(*second.document), describe(*first.document));
    }
}

// A field that shows nothing of its own still stands in the letter: a page number as the page's
// number, a placeholder (MACROBUTTON) as its display text; one whose result shows something, or
// holds a page number of its own, is not shown twice; any other is named as not kept.
TEST(RtfReader, FieldsWithoutAShownResultShowTheirNumberOrDisplayTextOrAreNamed)
{
    const struct {
        const char *rtf;
        const char *shown;
        const char *notKept;
    } cases[] = {
        {R"(A{\field{\*\fldinst MACROBUTTON None Recipient's name}}B)", "ARecipient's nameB", ""},
        {R"(A{\field{\*\fldinst macrobutton  NoMacro  Click {\b here} }{\fldrslt }}B)", "AClick hereB", ""},
        {R"(A{\field{\*\fldinst PAGE}{\fldrslt }}B{\field{\*\fldinst NUMPAGES}}C)", "A1B1C", ""},
        {R"(A{\field{\*\fldinst PAGE}{\fldrslt {\chpgn}}}B)", "A1B", ""},
        {R"(A{\field{\*\fldinst MACROBUTTON None x}{\fldrslt shown}}B)", "AshownB", ""},
        {R"(A{\field{\*\fldinst DATE \\@ "MMMM d"}{\fldrslt }}B)", "AB", "fields that show no text"},
        {R"(A{\field{\*\fldinst MACROBUTTON None}}B)", "AB", "fields that show no text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        const Loaded first = load(QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}})") + c.rtf + "\\par}");
        ASSERT_TRUE(first.result.ok());
        EXPECT_EQ(paragraphs(*first.document).join(u'|'), QString::fromUtf8(c.shown));
        EXPECT_EQ(first.result.partsNotKept.join(u", "_s), QString::fromUtf8(c.notKept));
        const Loaded second = load(richtext::writeRtf(*first.document, first.result.pageSetup));
        EXPECT_EQ(paragraphs(*second.document), paragraphs(*first.document));
        EXPECT_TRUE(second.result.partsNotKept.isEmpty());
    }
}

} // namespace
