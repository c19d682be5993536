#include "components/richtext/PagePrinting.h"
#include "components/richtext/RichTextControl.h"
#include "components/richtext/RtfReader.h"
#include "components/richtext/RtfWriter.h"
#include "tests/richtext/RtfTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rtftest;
using richtext::RichTextControl;

namespace {

// ---- text as other word processors and other code pages write it ----------------------------------

TEST(RtfReader, DecodesEachRunByItsFontsCharacterSet)
{
    const struct {
        const char *name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"Western font in a Japanese document",
         R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset0 Arial;}}\f0 Se\'f1or caf\'e9 \'93q\'94})",
         u"Señor café “q”"_s},
        {"Western font in a Cyrillic document",
         R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}}\f0 Se\'f1or caf\'e9})", u"Señor café"_s},
        {"Cyrillic font in a Western document",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1 \'cf\'f0\'e8})",
         u"При"_s},
        {"font without a character set takes the document's",
         R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}}\f0 \'cf\'f0\'e8})", u"При"_s},
        {"Mac document", R"({\rtf1\mac{\fonttbl{\f0 Geneva;}}\f0 caf\'8e})", u"café"_s},
        {"Mac Japanese font", R"({\rtf1\ansi\ansicpg10001{\fonttbl{\f0\fcharset78 Osaka;}}\f0 \'82\'a0})",
         u"あ"_s},
        {"Mac Japanese document", R"({\rtf1\ansi\ansicpg10001{\fonttbl{\f0 Osaka;}}\f0 \'82\'a0x})",
         u"あx"_s},
        {"Symbol bullet as a byte",
         R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}}\f1\'b7\f0  x \f1 p})", u"• x π"_s},
        {"Symbol bullet as a Unicode code",
         R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset0 Symbol;}}\f1\u183\'b7\f0  x})", u"• x"_s},
        {"Symbol bullet in the private range",
         R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}}\f1\u61623?\f0  x})", u"• x"_s},
        {"Wingdings bullet in the private range",
         R"({\rtf1{\fonttbl{\f0 Times;}{\f2\fcharset2 Wingdings;}}\f2\u-3929?\f0  x})", u"▪ x"_s},
        {"old-style bullets without their label",
         R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}}\pard{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}One\par Two\par})",
         u"•\tOne|•\tTwo"_s},
        {"old-style numbers without their label",
         R"({\rtf1\pard{\*\pn\pnlvlbody\pnlcrm\pnstart3{\pntxta )}}A\par B\par\pard C\par})",
         u"iii)\tA|iv)\tB|C"_s},
        {"old-style bullets with their label",
         R"({\rtf1\pard{\pntext *\tab}{\*\pn\pnlvlblt{\pntxtb *}}One\par})", u"*\tOne"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.rtf);
        ASSERT_TRUE(loaded.result.ok());
        EXPECT_EQ(paragraphs(*loaded.document).join(u'|'), c.text);
    }
}

TEST(RtfWriter, NonLatinFontNamesAndSymbolFontsSurviveASave)
{
    const Loaded loaded = load(R"({\rtf1{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;})"
                               R"({\f1\fcharset204 \'c0\'f0\'e8\'e0\'eb;}{\f2\fcharset2 Symbol;}})"
                               R"(\f0 \'82\'a0\f1  Abc \f2\'b7})");
    ASSERT_TRUE(loaded.result.ok());
    EXPECT_EQ(family(formatOf(*loaded.document, u"あ"_s)), u"ＭＳ 明朝"_s);
    const QByteArray rtf = richtext::writeRtf(*loaded.document, loaded.result.pageSetup);
    // Word processors without \u in font names read the name in its own code page.
    EXPECT_TRUE(rtf.contains(R"(\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;)")) << rtf.constData();
    // The bullet of a symbol font is a bullet of the text's font: "•" in code page 1252.
    EXPECT_NE(family(formatOf(*loaded.document, u"•"_s)), u"Symbol"_s);
    EXPECT_TRUE(rtf.contains(R"(\'95)"));
    const Loaded again = load(rtf);
    ASSERT_TRUE(again.result.ok());
    EXPECT_EQ(paragraphs(*again.document), paragraphs(*loaded.document));
    EXPECT_EQ(family(formatOf(*again.document, u"あ"_s)), u"ＭＳ 明朝"_s);
    EXPECT_EQ(family(formatOf(*again.document, u" Abc"_s)), u"Ариал"_s);
}

// ---- tab stops --------------------------------------------------------------------------------------

TEST(RtfReader, TabStopsAreMeasuredFromTheMargin)
{
    Loaded loaded = load(R"({\rtf1\deftab720 \pard\li1440\tx2880 \tab X\par)"
                         R"(\pard\li720\fi-360 \'95\tab Y\par)"
                         R"(\pard\li360 Z\tab W\par})");
    ASSERT_TRUE(loaded.result.ok());
    QTextDocument &doc = *loaded.document;
    doc.setDocumentMargin(0);
    doc.setTextWidth(1000);
    // Where a character lands, in twips from the text's left edge.
    auto xOf = [&](const QString &text) {
        const QTextCursor found = doc.find(text);
        const QTextBlock block = found.block();
        doc.documentLayout()->blockBoundingRect(block);
        const int at = found.selectionStart() - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(at);
        return twips(line.cursorToX(at));
    };
    EXPECT_NEAR(xOf(u"X"_s), 2880, 15);
    EXPECT_NEAR(xOf(u"Y"_s), 720, 15); // a hanging indent's stop at the left indent
    EXPECT_NEAR(xOf(u"W"_s), 720, 15); // the default stops count from the margin too
    // Saved as they came.
    const QByteArray rtf = richtext::writeRtf(doc, loaded.result.pageSetup);
    EXPECT_TRUE(rtf.contains("\\li1440\\tx2880 ")) << rtf.constData();

    // The control reads and adds stops from the margin, whatever the indent.
    RichTextControl control;
    ASSERT_TRUE(control.setRtf(rtf));
    control.setSelectionStart(1);
    ASSERT_EQ(control.TabCount(), 1);
    EXPECT_EQ(control.TabLocations(0), 2880);
    control.TabAdd(4320);
    EXPECT_EQ(control.TabLocations(1), 4320);
    EXPECT_TRUE(control.rtf().contains("\\li1440\\tx2880\\tx4320 "));
}

// ---- parts of a letter kept through a read and a write ---------------------------------------------

// What a letter with every kind of part must show after a read.
void checkKeptParts(const QTextDocument &doc, const char *which)
{
    SCOPED_TRACE(which);
    const QStringList text = paragraphs(doc);
    EXPECT_TRUE(text.contains(u"After the table."_s));

    // The table: three rows of three columns, the last row's first cell two columns wide.
    QTextTable *table = nullptr;
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        table = table ? table : qobject_cast<QTextTable *>(frame);
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    auto cellText = [&](int r, int c) {
        QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
        cursor.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), u"Item"_s);
    EXPECT_EQ(cellText(1, 2), u"4.50"_s);
    EXPECT_EQ(cellText(2, 0), u"Total (two columns)"_s);
    EXPECT_EQ(table->cellAt(2, 0).columnSpan(), 2);
    EXPECT_EQ(cellText(2, 2), u"54.00"_s);
    EXPECT_TRUE(formatOf(doc, u"Qty"_s).fontWeight() >= QFont::Bold);
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(221, 221, 221));

    // Lists keep their labels, a page break its place.
    EXPECT_TRUE(text.contains(u"•\tDelivery within ten days"_s));
    EXPECT_TRUE(text.contains(u"2.\tSecond step"_s) || text.contains(u" 2.\tSecond step"_s));
    EXPECT_TRUE(blockOf(doc, u"Second page"_s).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(blockOf(doc, u"After the table"_s).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);

    // Character formats and the link.
    EXPECT_TRUE(formatOf(doc, u"12.50"_s).fontStrikeOut());
    EXPECT_FALSE(formatOf(doc, u"11.90"_s).fontStrikeOut());
    QTextCursor sub = doc.find(u"2O"_s);
    ASSERT_FALSE(sub.isNull());
    QTextCursor at(const_cast<QTextDocument *>(&doc));
    at.setPosition(sub.selectionStart() + 1);
    EXPECT_EQ(at.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formatOf(doc, u"highlighted"_s).background().color(), QColor(255, 255, 0));
    EXPECT_EQ(formatOf(doc, u"our terms"_s).anchorHref(), u"https://example.com/terms"_s);
    EXPECT_TRUE(formatOf(doc, u"our terms"_s).fontUnderline());

    // Pictures: the logo, the metafile we cannot draw, the floating one shown inline.
    int pictures = 0;
    int raw = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                ++pictures;
                raw += f.hasProperty(richtext::RawPictureProperty);
                EXPECT_FALSE(
                    doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).isNull());
            }
        }
    }
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(raw, 1);
}

// The header, the footer and the footnote, each a document of its own; the footnote's mark in
// the text carries its number.
void checkHeaderFooterAndFootnote(const Loaded &loaded, const char *which)
{
    SCOPED_TRACE(which);
    QString header;
    QString footer;
    QString footnote;
    for (const richtext::RtfPart &part : loaded.result.parts) {
        ASSERT_TRUE(part.content);
        const QString text = richtext::plainText(*part.content);
        if (part.footnote > 0) {
            EXPECT_EQ(part.footnote, 1);
            footnote += text;
        } else if (part.destination.startsWith("header")) {
            header += text;
        } else {
            EXPECT_TRUE(part.destination.startsWith("footer"));
            footer += text;
        }
    }
    EXPECT_EQ(header, u"Northwind Supply - Quotation"_s);
    EXPECT_EQ(footer, u"Page footer text"_s);
    EXPECT_TRUE(footnote.contains(u"Received by telephone."_s)) << footnote.toStdString();
    EXPECT_TRUE(paragraphs(*loaded.document).join(u'|').contains(u"enquiry1."_s));
    EXPECT_EQ(formatOf(*loaded.document, u"1."_s).intProperty(richtext::FootnoteMarkProperty), 1);
}

TEST(RtfLetterParts, TablesListsPageBreaksFormatsLinksAndPicturesSurviveAReadAndAWrite)
{
    // Our own fixture, and the same letter as LibreOffice saves it.
    for (const QString &name : {u"kept-parts.rtf"_s, u"kept-parts-lo.rtf"_s}) {
        const QByteArray rtf = readFixture(u"rtf/"_s + name);
        ASSERT_FALSE(rtf.isEmpty()) << name.toStdString();
        const Loaded first = load(rtf);
        ASSERT_TRUE(first.result.ok());
        checkKeptParts(*first.document, "read");
        // Its list is read as paragraphs that start with their labels.
        EXPECT_EQ(first.result.partsNotKept, QStringList{u"lists (their labels are kept as text)"_s});
        checkHeaderFooterAndFootnote(first, "read");

        const QByteArray written =
            richtext::writeRtf(*first.document, first.result.pageSetup, first.result.parts);
        const Loaded second = load(written);
        ASSERT_TRUE(second.result.ok());
        checkKeptParts(*second.document, "written and read again");
        checkHeaderFooterAndFootnote(second, "written and read again");
        EXPECT_EQ(paragraphs(*second.document), paragraphs(*first.document));
        // Stable from the first write on.
        EXPECT_EQ(richtext::writeRtf(*second.document, second.result.pageSetup, second.result.parts),
                  written);
    }
    // The metafile goes back byte for byte, with its own keywords.
    const QByteArray source = readFixture(u"rtf/kept-parts.rtf"_s);
    const QByteArray written = richtext::writeRtf(*load(source).document, {});
    const qsizetype at = source.indexOf("\\wmetafile8");
    ASSERT_GE(at, 0);
    const QByteArray keywords = source.mid(at, source.indexOf(' ', at) - at);
    EXPECT_TRUE(written.contains(keywords)) << keywords.constData();
    const QByteArray hex = source.mid(source.indexOf(' ', at) + 1, 40);
    EXPECT_TRUE(written.contains(hex));
}

TEST(RichTextControlParts, ALoadTellsWhichPartsWillNotBeKept)
{
    RichTextControl control;
    QSignalSpy spy(&control, &RichTextControl::PartsNotKept);
    control.setDocFileName(fixturePath(u"rtf/kept-parts.rtf"_s));
    control.setLoadFileAction(1);
    ASSERT_EQ(control.LoadFileAction(), RichTextControl::FileOk);
    // A whole letter keeps its header, footer and footnote, and a save writes them back; its list
    // is kept as paragraphs that start with their labels.
    const QStringList lists{u"lists (their labels are kept as text)"_s};
    EXPECT_EQ(control.partsNotKept(), lists);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(control.letterParts().size(), 3u);
    const QByteArray saved = control.rtf();
    EXPECT_TRUE(saved.contains("{\\header ") && saved.contains("{\\footer ") &&
                saved.contains("\\chftn }{\\footnote "))
        << saved.constData();

    // Read into part of another letter, they have no place: that is said.
    control.setText(u"before after"_s);
    control.setSelectionStart(7);
    control.setLoadFileAction(1);
    ASSERT_EQ(control.LoadFileAction(), RichTextControl::FileOk);
    const QStringList expected = lists + QStringList{u"headers"_s, u"footers"_s, u"footnotes"_s};
    EXPECT_EQ(control.partsNotKept(), expected);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.back().front().toStringList(), expected);

    const struct {
        const char *rtf;
        QStringList parts;
    } cases[] = {
        {R"({\rtf1 a{\*\annotation note}{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 202}}{\shptxt box}}}})",
         {u"comments"_s, u"text boxes"_s}},
        {R"({\rtf1 {\object\objemb{\*\objdata 0102}{\result x}}})",
         {u"embedded objects (their pictures are kept)"_s}},
        {R"({\rtf1 plain letter})", {}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(control.setRtf(c.rtf));
        EXPECT_EQ(control.partsNotKept(), c.parts) << c.rtf;
    }
    control.ClearDocument();
    EXPECT_TRUE(control.partsNotKept().isEmpty());
}

// ---- long letters --------------------------------------------------------------------------------

TEST(RichTextControlParts, TextSelectingAllAndSavingNeedNoLayoutOfALongLetter)
{
    RichTextControl control;
    control.resize(400, 300);
    control.show();
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 30000; ++i) {
        rtf += "Line " + QByteArray::number(i) + "\\par ";
    }
    rtf += "}";
    ASSERT_TRUE(control.setRtf(rtf));
    const QTextBlock last = control.document()->lastBlock();
    EXPECT_TRUE(control.Text().endsWith(u"Line 29999"_s));
    control.setSelectionStart(0);
    control.setSelectionLength(RichTextControl::ToEnd);
    EXPECT_EQ(control.SelectionLength(), control.document()->characterCount() - 1);
    EXPECT_TRUE(control.SelectedText().endsWith(u"Line 29999"_s));
    QTemporaryDir dir;
    control.setDocFileName(dir.filePath(u"long.rtf"_s));
    control.setSaveFileAction(1);
    EXPECT_EQ(control.SaveFileAction(), RichTextControl::FileOk);
    // Nothing above asked for the end of the letter to be laid out.
    EXPECT_EQ(last.layout()->lineCount(), 0);
    // A selection made by the user drops the held one.
    control.setSelectionStart(3);
    EXPECT_EQ(control.SelectionLength(), 0);
}

TEST(RtfRobustness, LimitsOfParagraphsAndColoursAreKept)
{
    QByteArray many = "{\\rtf1 ";
    many.reserve(4 * richtext::MaxRtfParagraphs + 32);
    for (int i = 0; i <= richtext::MaxRtfParagraphs; ++i) {
        many += "\\par";
    }
    many += " x}";
    EXPECT_EQ(load(many).result.status, richtext::RtfStatus::TooLong);

    // A paragraph keeps all its runs. One too long for the layout to take whole is split, every
    // character kept, and the split is reported. A word longer than a line can break where the
    // layout finds it cheaply.
    QByteArray runs = "{\\rtf1 ";
    for (int i = 0; i < 2500; ++i) {
        runs += i % 2 ? "\\b0 x" : "\\b y";
    }
    runs += "\\b0 " + QByteArray(250000, 'z') + "}";
    const Loaded split = load(runs);
    ASSERT_TRUE(split.result.ok());
    const QStringList parts = paragraphs(*split.document);
    EXPECT_EQ(parts.size(), 3); // 2,500 runs and 97,500 z, 100,000 z, 52,500 z
    // The runs make one word with the z, whose breaks (after every 500 characters of a word, none
    // at its end) are the layout's: each a range of its own (four among the runs of one character,
    // the others inside the z), and no text of the letter.
    const int firstBreaks = (2500 + 97500 - 1) / 500;
    EXPECT_EQ(split.document->firstBlock().textFormats().size(), 2500 + 4 + 2 * (firstBreaks - 4));
    EXPECT_EQ(split.document->toRawText().count(QChar(0x200B)), firstBreaks + 99999 / 500 + 52499 / 500);
    EXPECT_EQ(parts.join(QString()).size(), 2500 + 250000);
    EXPECT_EQ(split.result.partsNotKept.size(), 1);

    // Colours past the table's limit read as automatic.
    const QByteArray colours = "{\\rtf1{\\colortbl;" + QByteArray(richtext::MaxRtfColors + 10, ';') +
                               "\\red255;}\\cf" + QByteArray::number(richtext::MaxRtfColors + 5) + " x}";
    const Loaded loaded = load(colours);
    ASSERT_TRUE(loaded.result.ok());
    EXPECT_FALSE(formatOf(*loaded.document, u"x"_s).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(PagePrinting, AreaSmallerThanALineIsRefused)
{
    RichTextControl control;
    control.setText(u"one line of a letter"_s);
    const int line = richtext::minimumTextArea(control);
    EXPECT_GT(line, 200);
    EXPECT_EQ(richtext::pageCount(control, 1, 1), 0);
    EXPECT_EQ(richtext::pageCount(control, 9000, line - 1), 0);
    EXPECT_EQ(richtext::pageCount(control, 9000, line * 2), 1);
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    ASSERT_EQ(richtext::ATX_PRINT_START(nullptr, &painter, 1, 1), 0);
    richtext::PrintBlock block;
    EXPECT_NE(richtext::ATX_PRINT(control, block, 0, 20, 0, 20, 0, -1, 0), 0);
    richtext::ATX_PRINT_FINISH();
}

// ---- what other word processors write and we must keep -------------------------------------------

// The plain text of each part of a letter, by its destination ("header", "footnote", ...); notes
// are listed as "footnote" or "endnote" with their number.
QStringList partTexts(const std::vector<richtext::RtfPart> &parts)
{
    QStringList out;
    for (const richtext::RtfPart &part : parts) {
        const QString name = part.footnote == 0
                                 ? QString::fromLatin1(part.destination)
                                 : (part.endnote ? u"endnote %1"_s : u"footnote %1"_s).arg(part.footnote);
        out << name + u": "_s + richtext::plainText(*part.content).replace(u"\r\n"_s, u"/"_s);
    }
    return out;
}

TEST(RtfLetterParts, LetterheadNotesAndPropertiesOfLibreOfficeSurviveAReadAndAWrite)
{
    const Loaded first = load(readFixture(u"rtf/letterhead-lo.rtf"_s));
    ASSERT_TRUE(first.result.ok());
    const QStringList parts{
        u"header: Northwind Supply - Quotation 1042"_s,
        u"footer: Page 2 of 3"_s,
        u"headerf: Northwind Supply/12 Harbour Road, Portsmouth"_s,
        u"footerf: Registered in England 123456"_s,
        u"footnote 1: 1 Received by telephone."_s,
        u"endnote 2: i Prices exclude tax."_s,
        u"footnote 3: 2 Until 4 April."_s,
    };
    EXPECT_EQ(partTexts(first.result.parts), parts);
    EXPECT_TRUE(first.result.pageSetup.titlePage);
    EXPECT_EQ(first.result.pageSetup.endnoteNumbering, richtext::NoteNumbering::LowerRoman);
    // Footnotes and endnotes are numbered each on their own; hidden text is dropped and said.
    EXPECT_EQ(
        paragraphs(*first.document).at(1),
        u"Thank you for your enquiry1. Pricesi are firm for thirty days2. We look forward to your order."_s);
    EXPECT_EQ(first.result.partsNotKept, QStringList{u"hidden text"_s});
    EXPECT_EQ(first.result.info.text("title"), u"Quotation 1042"_s);
    EXPECT_EQ(first.result.info.text("author"), u"Ann Seller"_s);
    EXPECT_EQ(first.result.info.text("company"), u"Northwind Supply"_s);
    EXPECT_EQ(first.result.info.created, (richtext::DocumentInfo::Time{2025, 3, 5, 9, 30}));

    // Written back so that other word processors show the first page's own header and the endnote.
    const QByteArray written =
        richtext::writeRtf(*first.document, first.result.pageSetup, first.result.parts, first.result.info);
    const char *const kept[] = {"\\titlepg",
                                "{\\headerf ",
                                "{\\footnote\\ftnalt ",
                                "\\aftnnrlc",
                                "{\\info{\\*\\company Northwind Supply}{\\title Quotation 1042}",
                                "{\\creatim\\yr2025\\mo3\\dy5\\hr9\\min30}"};
    for (const char *expected : kept) {
        EXPECT_TRUE(written.contains(expected)) << expected;
    }
    const Loaded second = load(written);
    ASSERT_TRUE(second.result.ok());
    EXPECT_EQ(partTexts(second.result.parts), parts);
    EXPECT_EQ(paragraphs(*second.document), paragraphs(*first.document));
    EXPECT_EQ(second.result.pageSetup, first.result.pageSetup);
    EXPECT_EQ(second.result.info, first.result.info);
    EXPECT_TRUE(second.result.partsNotKept.isEmpty());

    // The control keeps them for its save, and a cleared letter has none.
    RichTextControl control;
    ASSERT_TRUE(control.setRtf(readFixture(u"rtf/letterhead-lo.rtf"_s)));
    EXPECT_EQ(control.documentInfo(), first.result.info);
    for (const char *expected : kept) {
        EXPECT_TRUE(control.rtf().contains(expected)) << expected;
    }
    control.ClearDocument();
    EXPECT_TRUE(control.documentInfo().isEmpty());
    EXPECT_FALSE(control.rtf().contains("\\titlepg"));
}

TEST(RtfLetterParts, TheLettersPageIsItsFirstSectionsAndALaterSectionStartsAPage)
{
    // A portrait letter with a landscape appendix in a section of its own, as LibreOffice saves it:
    // its \sect follows the last paragraph's \par.
    const Loaded first = load(readFixture(u"rtf/sections-lo.rtf"_s));
    ASSERT_TRUE(first.result.ok());
    EXPECT_EQ(first.result.partsNotKept,
              QStringList{u"the page size and margins of later sections (the whole letter takes its first "
                          u"section's page)"_s});
    const Loaded second = load(
        richtext::writeRtf(*first.document, first.result.pageSetup, first.result.parts, first.result.info));
    ASSERT_TRUE(second.result.ok());
    EXPECT_TRUE(second.result.partsNotKept.isEmpty());
    for (const Loaded *loaded : {&first, &second}) {
        const richtext::PageSetup &page = loaded->result.pageSetup;
        EXPECT_EQ(page.paperWidth, 12240);
        EXPECT_EQ(page.paperHeight, 15840);
        EXPECT_EQ(page.marginLeft, 1800);
        EXPECT_EQ(page.marginTop, 1284);
        EXPECT_EQ(page.docWidth, 12240 - 1800 - 1440);
        EXPECT_EQ(page.pageHeight, 15840 - 1284 - 1008);
        EXPECT_EQ(page.headerY, 864);
        const QTextDocument &doc = *loaded->document;
        EXPECT_EQ(paragraphs(doc),
                  (QStringList{u"Dear customer,"_s, u"The letter itself is on portrait pages."_s,
                               u"Appendix: the price table on a landscape page."_s, u"End of appendix."_s}));
        EXPECT_TRUE(blockOf(doc, u"Appendix"_s).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        EXPECT_FALSE(blockOf(doc, u"End of"_s).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    }
    EXPECT_EQ(partTexts(second.result.parts), partTexts(first.result.parts));

    // A section that goes on on the same page (\sbknone), with the first section's page, changes
    // nothing; one that ends a paragraph of its own ends it.
    const Loaded continuous =
        load(R"({\rtf1\paperw12240\margl1000 A\sect\sectd\sbknone\pgwsxn12240\marglsxn1000 B\par})");
    ASSERT_TRUE(continuous.result.ok());
    EXPECT_EQ(paragraphs(*continuous.document), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_FALSE(blockOf(*continuous.document, u"B"_s).pageBreakPolicy() &
                 QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_TRUE(continuous.result.partsNotKept.isEmpty());
    EXPECT_EQ(continuous.result.pageSetup.marginLeft, 1000);
}

TEST(RtfLetterParts, TableBordersOfEachSideAndTextDirectionSurviveAReadAndAWrite)
{
    // Cell by cell, side by side (top, left, bottom, right): style, width in twips, colour.
    const QStringList expected{
        u"brdrs 10 #000000|brdrs 30 #000000|brdrdb 15 #000000|-"_s,
        u"brdrdot 10 #c00000|-|brdrdash 20 #000000|brdrs 10 #000000 cltxbtlr"_s,
        u"-|-|brdrs 40 #0000a0|- cltxtbrl"_s,
        u"brdrs 10 #000000|-|-|-"_s,
        u"-|-|-|-"_s,
        u"-|brdrs 10 #000000|-|-"_s,
    };
    auto borders = [](const QTextDocument &doc) {
        QStringList out;
        QTextTable *table = nullptr;
        for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
            table = table ? table : qobject_cast<QTextTable *>(frame);
        }
        if (!table) {
            return out;
        }
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCellFormat f = table->cellAt(r, c).format().toTableCellFormat();
                const QStringList styles = f.property(richtext::CellBorderStylesProperty).toStringList();
                QStringList sides;
                for (int side = 0; side < 4; ++side) {
                    const richtext::CellSideProperties &p = richtext::CellSides[side];
                    const QString style = side < styles.size() ? styles[side] : QString();
                    if (style.isEmpty()) {
                        sides << u"-"_s;
                        continue;
                    }
                    const double factor = richtext::borderLook(style.toLatin1()).widthFactor;
                    sides << u"%1 %2 %3"_s.arg(style)
                                 .arg(twips(f.doubleProperty(p.width) / factor))
                                 .arg(f.hasProperty(p.brush) ? f.brushProperty(p.brush).color().name()
                                                             : u"#000000"_s);
                }
                const QString flow = f.stringProperty(richtext::CellTextFlowProperty);
                out << sides.join(u'|') + (flow.isEmpty() ? QString() : u" "_s + flow);
            }
        }
        return out;
    };
    const Loaded first = load(readFixture(u"rtf/table-borders-lo.rtf"_s));
    ASSERT_TRUE(first.result.ok());
    EXPECT_EQ(borders(*first.document), expected);
    const QByteArray written = richtext::writeRtf(*first.document, first.result.pageSetup);
    EXPECT_TRUE(written.contains("\\clbrdrb\\brdrdb\\brdrw15")) << written.constData();
    EXPECT_TRUE(written.contains("\\cltxbtlr\\cellx")) << written.constData();
    EXPECT_EQ(borders(*load(written).document), expected);
}

TEST(RtfReader, NumberedListsOfAbiWordKeepTheirNumbers)
{
    // AbiWord writes a blank label and leaves the number to the paragraph's numbering.
    const Loaded loaded = load(readFixture(u"rtf/lists-abiword.rtf"_s));
    ASSERT_TRUE(loaded.result.ok());
    const QStringList text = paragraphs(*loaded.document);
    for (const QString &item : {u"1.\tChoose the chairs"_s, u"2.\tSend the form"_s, u"3.\tPay the invoice"_s,
                                u"•\tDelivery"_s, u"•\tAssembly"_s}) {
        EXPECT_TRUE(text.contains(item)) << item.toStdString() << "\n" << text.join(u'\n').toStdString();
    }
}

TEST(RtfReader, DamagedOptionalGroupsShowNoneOfTheirData)
{
    const struct {
        const char *name;
        const char *rtf;
        QString text;
    } cases[] = {
        {"\\* lost its backslash",
         R"({\rtf1{*\themedata 504b030414000600}{*\colorschememapping 3c3f786d6c}{*\generator Riched20}Dear {*\bkmkstart x}Ann})",
         u"Dear Ann"_s},
        {"\\* lost altogether",
         R"({\rtf1{\themedata 504b0304}{\datastore 0105000002}{\latentstyles\lsdstimax376 x}Dear Ann})",
         u"Dear Ann"_s},
        {"a star in the text stays", R"({\rtf1 Total {*} 5 * 4})", u"Total * 5 * 4"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.rtf);
        ASSERT_TRUE(loaded.result.ok());
        EXPECT_EQ(paragraphs(*loaded.document).join(u'|'), c.text);
    }
}

TEST(RtfReader, RunsTakeTheFontNamedForTheirKindOfText)
{
    // Word names the font of a run's Latin text with \loch\af or \hich\af, not with \f.
    const QByteArray table =
        R"({\rtf1\deff0{\fonttbl{\f0 Times New Roman;}{\f1 Calibri;}{\f2 MS Mincho;}{\f3 Arial;}})";
    const struct {
        const char *run;
        const char *family;
    } cases[] = {
        {R"(\loch\af1\hich\af1\dbch\af2 )", "Calibri"},
        {R"(\af1 )", "Calibri"},
        {R"(\rtlch\fcs1 \af3 \ltrch\fcs0 \loch\af1 )", "Calibri"},
        {R"(\rtlch\af3\ltrch )", "Times New Roman"},
        {R"(\dbch\af2 )", "Times New Roman"},
        {R"(\loch\af1\f3 )", "Arial"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.run);
        const Loaded loaded = load(table + "\\pard\\plain " + c.run + "Text\\par}");
        ASSERT_TRUE(loaded.result.ok());
        EXPECT_EQ(family(formatOf(*loaded.document, u"Text"_s)), QString::fromLatin1(c.family));
    }
}

} // namespace

// Another program's object in a letter written elsewhere (a spreadsheet in a word processor's
// letter) is kept with the picture that shows it and written back as it came; its class name
// cannot carry braces into the save.
TEST(RtfReader, APictureOfAShapeTakesTheShapesSizeAndAFootnoteEndsWithoutAnEmptyParagraph)
{
    // As LibreOffice writes a picture in the text: a shape half an inch square whose picture gives
    // only its pixels (4 by 4).
    const QByteArray png = rtftest::pngBytes(4, 4, Qt::red).toHex();
    const QByteArray rtf =
        "{\\rtf1\\ansi Logo: {\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft0"
        "\\shptop-721\\shpright719\\shpbottom-2{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv "
        "{\\pict\\pngblip\\picw4\\pich4 " +
        png + "}}}}}}} end.\\chftn{\\footnote \\chftn By phone.}\\par}";
    const Loaded first = load(rtf);
    ASSERT_TRUE(first.result.ok());
    const QByteArray written =
        richtext::writeRtf(*first.document, first.result.pageSetup, first.result.parts, first.result.info);
    const Loaded second = load(written);
    for (const Loaded *loaded : {&first, &second}) {
        const QTextCursor found = loaded->document->find(QString(QChar::ObjectReplacementCharacter));
        ASSERT_FALSE(found.isNull());
        const QTextImageFormat picture = found.charFormat().toImageFormat();
        EXPECT_EQ(twips(picture.width()), 719);
        EXPECT_EQ(twips(picture.height()), 719);
    }
    // The footnote's text ends with its paragraph: no mark after it, which would add an empty one.
    EXPECT_TRUE(written.contains("By phone.}")) << written.constData();
}

TEST(RtfReader, EmbeddedObjectsOfOtherProgramsSurviveAReadAndAWrite)
{
    const QByteArray picture =
        "{\\pict\\pngblip\\picw2\\pich2\\picwgoal600\\pichgoal300 " + pngBytes(2, 2, Qt::red).toHex() + "}";
    const QByteArray rtf =
        "{\\rtf1 Figures: {\\object\\objemb{\\*\\objclass Excel.Sh\\}eet.8}\\objw2000\\objh1000"
        "{\\*\\objdata 01050000 0200 00\r\n00}{\\result {\\*\\shppict" +
        picture + "}}} end.}";
    RichTextControl control;
    ASSERT_TRUE(control.setRtf(rtf));
    EXPECT_TRUE(control.partsNotKept().isEmpty()) << control.partsNotKept().join(u", "_s).toStdString();
    EXPECT_EQ(control.Text(), u"Figures:  end."_s);
    const QByteArray saved = control.rtf();
    const qsizetype at = saved.indexOf("{\\object");
    ASSERT_GE(at, 0) << saved.constData();
    EXPECT_TRUE(saved.mid(at).startsWith("{\\object\\objemb\\objw2000\\objh1000{\\*\\objclass Excel.Sheet.8}"
                                         "{\\*\\objdata\n0105000002000000\n}{\\result {\\pict\\pngblip"))
        << saved.mid(at, 200).constData();
    // Read again, the same.
    RichTextControl again;
    ASSERT_TRUE(again.setRtf(saved));
    EXPECT_EQ(again.rtf(), saved);
}

namespace {

// The left edge and the cell edges of each table row, as "\\trleft-108\\cellx2892...".
QStringList rowEdges(const QByteArray &rtf)
{
    QStringList rows;
    static const QRegularExpression keyword(uR"(\\(trowd|trleft|cellx)(-?\d+)?)"_s);
    for (const QRegularExpressionMatch &m : keyword.globalMatch(QString::fromLatin1(rtf))) {
        if (m.captured(1) == u"trowd"_s) {
            rows.append(QString());
        } else if (!rows.isEmpty()) {
            rows.last() += m.captured(0);
        }
    }
    return rows;
}

// LibreOffice puts a table's rows left of the text's edge by the cells' room, so that the cells'
// text lines up with the text around the table; a save keeps the rows where the letter put them.
TEST(RtfLetterParts, TablesOfLibreOfficeKeepTheirPlaceAcrossTheLine)
{
    for (const QString &name : {u"rtf/kept-parts-lo.rtf"_s, u"rtf/table-borders-lo.rtf"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = readFixture(name);
        const Loaded first = load(original);
        ASSERT_TRUE(first.result.ok());
        const QByteArray written = richtext::writeRtf(*first.document, first.result.pageSetup,
                                                      first.result.parts, first.result.info);
        ASSERT_FALSE(rowEdges(original).isEmpty());
        EXPECT_EQ(rowEdges(written), rowEdges(original));
        EXPECT_EQ(rowEdges(richtext::writeRtf(*load(written).document, first.result.pageSetup,
                                              first.result.parts, first.result.info)),
                  rowEdges(original));
    }
}

} // namespace
