/*
 * Writes a rich text document, or a range of its character positions, as an RTF file. write()
 * first walks the blocks and tables to collect the font and colour tables, then writes the header,
 * both tables, the document properties, the page setup and the headers and footers, and finally
 * the body through writeFrame, writeTable and writeBlock. Character formatting is written as the
 * difference from m_run, the state the output last set, so every routine that writes text or opens
 * or closes a group has to keep m_run in step with what a reader would have. Fields, merge tags
 * and super- or subscript groups are opened lazily and closed at each paragraph's end. writePart
 * swaps in a part's own document and range, then restores the writer's state afterwards.
 */
#include "components/richtext/RtfWriter.h"

#include "components/richtext/SymbolFonts.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

// collectTables and fontIndex both key fonts by this name, so the two always agree on which table
// entry a format uses.
QString familyOf(const QTextCharFormat &format)
{
    return letterFontName(format);
}

// The RTF keyword of an underline the layout draws.
QByteArray underlineKeyword(QTextCharFormat::UnderlineStyle style)
{
    // Any other style, including a plain single underline, writes "ul".
    switch (style) {
    case QTextCharFormat::DashUnderline: return "uldash";
    case QTextCharFormat::DotLine: return "uld";
    case QTextCharFormat::DashDotLine: return "uldashd";
    case QTextCharFormat::DashDotDotLine: return "uldashdd";
    case QTextCharFormat::WaveUnderline: return "ulwave";
    default: return "ul";
    }
}

// Characters of code page 1252 from 0x80 to 0x9F; the rest of its upper half is Latin-1.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns the code page 1252 byte for c, or -1 when it has none. The upper Latin-1 half maps to
// itself (U+00E9 gives 0xE9), and 0x80 to 0x9F come from the table above. ASCII and the C1
// controls also return -1, so callers handle ASCII before calling this.
int cp1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF) {
        return c;
    }
    for (int i = 0; i < 32; ++i) {
        // Zero entries mark bytes with no character, and testing c keeps them from matching.
        if (Cp1252High[i] == c && c != 0) {
            return 0x80 + i;
        }
    }
    return -1;
}

// A font as the font table writes it: its character set, and its name in that set's code page.
struct FontOut {
    QString name;
    int charset = 0;
    // Only a font that needs a non-1252 code page gets bytes here, and its charset is then
    // non-zero.
    QByteArray nameBytes; // empty: the name is written as text (code page 1252, else \u)
    SymbolFont symbol = SymbolFont::None;
};

// The character set whose code page holds a font name that code page 1252 does not.
FontOut fontOut(const QString &name)
{
    // Fonts are tried in order: symbol fonts first, then names that code page 1252 covers, then
    // the code pages below. The first match wins.
    FontOut out;
    out.name = name;
    out.symbol = symbolFontOf(name);
    // A symbol font gets charset 2 and keeps its name as text, and writeText maps its characters
    // through unicodeToSymbol.
    if (out.symbol != SymbolFont::None) {
        out.charset = 2;
        return out;
    }
    // A name whose every character is ASCII or has a code page 1252 byte stays at charset 0 with
    // no bytes.
    bool latin = true;
    for (const QChar c : name) {
        latin = latin && (c.unicode() < 0x80 || cp1252Byte(c.unicode()) >= 0);
    }
    if (latin) {
        return out;
    }
    // The alphabets first: the East Asian code pages hold Cyrillic and Greek letters too.
    static const std::pair<int, const char *> sets[] = {
        {204, "windows-1251"}, {161, "windows-1253"}, {238, "windows-1250"}, {162, "windows-1254"},
        {186, "windows-1257"}, {177, "windows-1255"}, {178, "windows-1256"}, {222, "windows-874"},
        {128, "Shift_JIS"},    {134, "GBK"},          {129, "windows-949"},  {136, "Big5"},
    };
    for (const auto &[charset, codec] : sets) {
        QStringEncoder encoder(codec);
        QStringDecoder decoder(codec);
        if (!encoder.isValid() || !decoder.isValid()) {
            continue;
        }
        const QByteArray bytes = encoder.encode(name);
        if (!encoder.hasError() && QString(decoder.decode(bytes)) == name) {
            out.charset = charset;
            out.nameBytes = bytes;
            return out;
        }
    }
    return out;
}

// Each instance writes one output. Its tables, state and m_out build up over the run, so write is
// meant to be called once.
class Writer {
public:
    // Without parts or info, which is how a copied range is written, no headers, footers,
    // footnotes or \info group are written.
    Writer(const QTextDocument &document, const PageSetup &page, const std::vector<RtfPart> *parts = nullptr,
           const DocumentInfo *info = nullptr)
        : m_document(&document), m_page(page), m_parts(parts), m_info(info)
    {
    }
    QByteArray write(int start, int end);

private:
    // The character formatting the output has set so far, as a reader would track it. A value of
    // -1 means nothing has been written yet, so the first run always writes its font and size. The
    // colour fields hold colour table indexes, where 0 is automatic.
    struct RunState {
        int font = -1;
        int halfPoints = -1;
        bool bold = false;
        bool italic = false;
        QByteArray underline; // the RTF keyword of its kind ("ul", "uldb", ...); empty: none
        int underlineColor = 0;
        int strike = 0; // 1 once, 2 twice
        bool outline = false;
        bool shadow = false;
        int spacing = 0; // twips between characters
        int eastAsianFont = -1;
        int complexFont = -1;
        int language = -1;
        int eastAsianLanguage = -1;
        int complexLanguage = -1;
        int vertical = 0; // 1 superscript, 2 subscript
        int raise = 0;    // half points up (negative: down)
        int caps = 0;     // 1 small capitals, 2 capitals
        int color = 0;
        int background = 0;
    };
    void collectTables();
    void collectTables(const QTextDocument &document, int start, int end);
    void writePart(const RtfPart &part);
    void addColor(const QColor &color);
    int fontIndex(const QTextCharFormat &format) const;
    int colorIndex(const QColor &color) const;
    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    void writeBlock(const QTextBlock &block, bool inTable, bool last);
    void writeParagraphFormat(const QTextBlockFormat &format, bool inTable);
    void writeCharFormat(const QTextCharFormat &format);
    void closeVertical();
    void writeInfo();
    void writeCellBorders(const QTextTableCell &cell, bool tableBorders);
    void writeCellPadding(const QTextTableCellFormat &format, double tablePadding);
    void writeTag(const QTextCharFormat &format);
    void closeTag();
    void writeField(const QTextCharFormat &format);
    void closeField();
    void writeText(QStringView text, int font);
    void writeText(QStringView text, const FontOut &font);
    void writePicture(const QTextImageFormat &format);
    void writePictureData(const QTextImageFormat &format);
    void writeHex(const QByteArray &data);
    // True when the block overlaps [m_start, m_end]. A block at 5 with length 5 ends at 10, so
    // with m_start 10 it is left out.
    bool inRange(const QTextBlock &block) const
    {
        return block.position() + block.length() > m_start && block.position() <= m_end;
    }

    // writePart points this at a part's own document for the time the part is being written.
    const QTextDocument *m_document;
    const PageSetup m_page;
    // Headers, footers and footnotes, and the document's properties, written with a whole letter
    // (not with a copied range).
    const std::vector<RtfPart> *m_parts;
    const DocumentInfo *m_info;
    // The range of character positions being written. A whole document runs from 0 to
    // characterCount() - 1.
    int m_start = 0;
    int m_end = 0;
    QByteArray m_out;
    // A font's position here is its \f number, and m_fontIndex maps a family to that position.
    std::vector<FontOut> m_fonts;
    QHash<QString, int> m_fontIndex;
    // Colours in order of first use. A colour's table index is its position plus one, because
    // entry 0 is written empty for "automatic".
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    RunState m_run;
    // The merge field number last set with \ATXnt (0: none), and its serial, which tells apart two
    // adjacent fields with the same number.
    int m_tag = 0;
    int m_tagSerial = 0;
    // The field whose shown text is being written, and the run state outside its group.
    QString m_field;
    int m_fieldSerial = 0;
    RunState m_outsideField;
    // Super- and subscript are written in a group of their own ({\super 2}): some readers take a
    // \super that stands alone at a paragraph's start or end for the paragraph's, and lose it.
    bool m_verticalOpen = false;
    RunState m_outsideVertical;
    bool m_breakNext = false; // the next paragraph starts a new page
};

void Writer::addColor(const QColor &color)
{
    // Alpha is dropped, so colours that differ only in transparency share one entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    if (!m_colorIndex.contains(rgb)) {
        m_colors.append(rgb);
        // The index is the list's size after the append, so the first colour gets 1.
        m_colorIndex.insert(rgb, int(m_colors.size())); // 0 is "automatic"
    }
}

// RTF has one font table and one colour table per file, so every part's whole document is
// collected into the same tables as the main range.
void Writer::collectTables()
{
    collectTables(*m_document, m_start, m_end);
    if (m_parts) {
        for (const RtfPart &part : *m_parts) {
            if (part.content) {
                collectTables(*part.content, 0, part.content->characterCount() - 1);
            }
        }
    }
}

void Writer::collectTables(const QTextDocument &document, int start, int end)
{
    // Only the first sighting of a family takes the next index; later ones keep the entry they
    // already have.
    auto addFont = [this](const QString &family) {
        if (!m_fontIndex.contains(family)) {
            m_fontIndex.insert(family, int(m_fonts.size()));
            m_fonts.push_back(fontOut(family));
        }
    };
    // Entry 0 is the \deff0 default and the fallback for any family not found. It always comes
    // from the main document's default font, even when the first call collects a part.
    if (m_fonts.empty()) {
        const QString defaultFamily = m_document->defaultFont().family();
        addFont(defaultFamily.isEmpty() ? u"Times New Roman"_s : defaultFamily);
    }
    auto addFormat = [&](const QTextCharFormat &format) {
        const QString family = familyOf(format);
        if (!family.isEmpty()) {
            addFont(family);
        }
        for (const int property : {EastAsianFontProperty, ComplexFontProperty}) {
            if (const QString name = format.stringProperty(property); !name.isEmpty()) {
                addFont(name);
            }
        }
        if (format.hasProperty(QTextFormat::TextUnderlineColor)) {
            addColor(format.underlineColor());
        }
        if (format.hasProperty(QTextFormat::ForegroundBrush)) {
            addColor(format.foreground().color());
        }
        // These conditions match writeCharFormat's, so every colour it looks up has an entry; an
        // uncollected one would be written as 0, automatic.
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
            addColor(format.background().color());
        }
    };
    // Blocks from the one holding start through the last that starts at or before end.
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BackgroundBrush) &&
            block.blockFormat().background().style() != Qt::NoBrush) {
            addColor(block.blockFormat().background().color());
        }
        // An empty paragraph has no fragments, and writeBlock writes its mark's format, so that
        // format must be in the tables too.
        if (block.length() == 1) {
            addFormat(block.charFormat()); // an empty paragraph's mark
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            addFormat(it.fragment().charFormat());
        }
    }
    // Cell shading of the tables.
    std::vector<const QTextFrame *> frames{document.rootFrame()};
    while (!frames.empty()) {
        const QTextFrame *frame = frames.back();
        frames.pop_back();
        for (const QTextFrame *child : frame->childFrames()) {
            frames.push_back(child);
            if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                for (int r = 0; r < table->rows(); ++r) {
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextCharFormat cellFormat = table->cellAt(r, c).format();
                        if (cellFormat.hasProperty(QTextFormat::BackgroundBrush) &&
                            cellFormat.background().style() != Qt::NoBrush) {
                            addColor(cellFormat.background().color());
                        }
                        // Each border side's brush colour, for \brdrcf in writeCellBorders.
                        for (const CellSideProperties &side : CellSides) {
                            if (cellFormat.hasProperty(side.brush)) {
                                addColor(cellFormat.brushProperty(side.brush).color());
                            }
                        }
                    }
                }
            }
        }
    }
}

int Writer::fontIndex(const QTextCharFormat &format) const
{
    // An unknown family falls back to font 0.
    return m_fontIndex.value(familyOf(format), 0);
}

int Writer::colorIndex(const QColor &color) const
{
    // A colour that collectTables did not add is written as 0, automatic.
    return m_colorIndex.value(color.rgb() & 0xFFFFFF, 0);
}

void Writer::writeParagraphFormat(const QTextBlockFormat &format, bool inTable)
{
    // \pard resets every paragraph property, so only values that differ from the defaults follow.
    m_out += "\\pard";
    if (inTable) {
        m_out += "\\intbl";
    }
    // A break after the previous paragraph arrives as m_breakNext and is written as a break before
    // this one.
    if (m_breakNext || format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        m_out += "\\pagebb";
    }
    m_breakNext = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
    // Checked in order, so right alignment wins over the others. Left alignment, or none at all,
    // gives \ql.
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignRight) {
        m_out += "\\qr";
    } else if (align & Qt::AlignHCenter) {
        m_out += "\\qc";
    } else if (align & Qt::AlignJustify) {
        m_out += "\\qj";
    } else {
        m_out += "\\ql";
    }
    if (format.layoutDirection() == Qt::RightToLeft) {
        m_out += "\\rtlpar";
    }
    // Zero values are left out because \pard already reset them. A negative first-line indent, as
    // in a hanging indent, is written with its sign.
    const int li = unitsToTwips(format.leftMargin());
    const int ri = unitsToTwips(format.rightMargin());
    const int fi = unitsToTwips(format.textIndent());
    if (li != 0) {
        m_out += "\\li" + QByteArray::number(li);
    }
    if (ri != 0) {
        m_out += "\\ri" + QByteArray::number(ri);
    }
    if (fi != 0) {
        m_out += "\\fi" + QByteArray::number(fi);
    }
    const int sb = unitsToTwips(format.topMargin());
    const int sa = unitsToTwips(format.bottomMargin());
    // Only positive spacing before and after is written.
    if (sb > 0) {
        m_out += "\\sb" + QByteArray::number(sb);
    }
    if (sa > 0) {
        m_out += "\\sa" + QByteArray::number(sa);
    }
    // A proportional height becomes \sl in 240ths with \slmult1: 150% gives \sl360, and 100% is
    // single spacing and is left out. A minimum height gives a positive \sl, and a fixed height
    // gives a negative one, both in twips.
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (std::lround(format.lineHeight()) != 100) {
            m_out += "\\sl" + QByteArray::number(qint64(std::lround(format.lineHeight() * 240 / 100))) +
                     "\\slmult1";
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        m_out += "\\sl" + QByteArray::number(unitsToTwips(format.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        m_out += "\\sl-" + QByteArray::number(unitsToTwips(format.lineHeight())) + "\\slmult0";
        break;
    default: break;
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        m_out += "\\cbpat" + QByteArray::number(colorIndex(format.background().color()));
    }
    // The kind's keyword goes before its \tx, and a left tab needs none. Positions are rounded but
    // not converted with unitsToTwips.
    for (const QTextOption::Tab &tab : tabStops(format)) {
        switch (tab.type) {
        case QTextOption::CenterTab: m_out += "\\tqc"; break;
        case QTextOption::RightTab: m_out += "\\tqr"; break;
        case QTextOption::DelimiterTab: m_out += "\\tqdec"; break;
        case QTextOption::LeftTab: break;
        }
        m_out += "\\tx" + QByteArray::number(qint64(std::lround(tab.position)));
    }
    // The blank ends the last keyword, so text that follows is not read as part of it.
    m_out += ' ';
}

// Builds the run's complete state, writes keywords only for the fields that differ from m_run, and
// then makes that state the current one.
void Writer::writeCharFormat(const QTextCharFormat &format)
{
    RunState next;
    next.font = fontIndex(format);
    const double points = format.hasProperty(QTextFormat::FontPointSize)
                              ? format.fontPointSize()
                              : m_document->defaultFont().pointSizeF();
    // With no size on the format, the document's default is used, and a non-positive size gives 24
    // half points. For example, 10.5 points gives \fs21.
    next.halfPoints = points > 0 ? int(std::lround(points * 2)) : 24;
    // DemiBold and anything heavier is written as bold.
    next.bold = format.fontWeight() >= QFont::DemiBold;
    next.italic = format.fontItalic();
    if (format.underlineStyle() != QTextCharFormat::NoUnderline || format.fontUnderline()) {
        // A kept underline keyword, such as one read from a file, takes precedence over the one
        // derived from the style.
        next.underline = format.hasProperty(UnderlineKindProperty)
                             ? format.stringProperty(UnderlineKindProperty).toLatin1()
                             : underlineKeyword(format.underlineStyle());
    }
    next.underlineColor =
        format.hasProperty(QTextFormat::TextUnderlineColor) ? colorIndex(format.underlineColor()) : 0;
    // 0 means no strike, 2 means the double-strike property is set, and 1 means a single line.
    next.strike = !format.fontStrikeOut() ? 0 : format.boolProperty(DoubleStrikeProperty) ? 2 : 1;
    next.outline = format.boolProperty(OutlineProperty);
    next.shadow = format.boolProperty(ShadowProperty);
    // Only absolute letter spacing is written; percentage spacing leaves the run at 0.
    if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing) {
        next.spacing = unitsToTwips(format.fontLetterSpacing());
    }
    auto fontOf = [&](int property) {
        const QString name = format.stringProperty(property);
        // -1 when the format names no such font, 0 when it names one the table lacks.
        return name.isEmpty() ? -1 : m_fontIndex.value(name, 0);
    };
    // A run that names no such font or language goes on in those of the run before: a reader has
    // no word for "none", and a run without them shows the same in any.
    auto kept = [](int value, int before) { return value >= 0 ? value : before; };
    next.eastAsianFont = kept(fontOf(EastAsianFontProperty), m_run.eastAsianFont);
    next.complexFont = kept(fontOf(ComplexFontProperty), m_run.complexFont);
    auto languageOf = [&](int property, int before) {
        return format.hasProperty(property) ? format.intProperty(property) : before;
    };
    next.language = languageOf(LanguageProperty, m_run.language);
    next.eastAsianLanguage = languageOf(EastAsianLanguageProperty, m_run.eastAsianLanguage);
    next.complexLanguage = languageOf(ComplexLanguageProperty, m_run.complexLanguage);
    next.vertical = format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                    : format.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                                    : 0;
    // A baseline shift is taken only when the run is neither super- nor subscript.
    if (next.vertical == 0 && format.baselineOffset() != 0) {
        next.raise = raiseForBaselineOffset(format.baselineOffset(), next.halfPoints);
    }
    next.caps = format.fontCapitalization() == QFont::SmallCaps      ? 1
                : format.fontCapitalization() == QFont::AllUppercase ? 2
                                                                     : 0;
    next.color =
        format.hasProperty(QTextFormat::ForegroundBrush) ? colorIndex(format.foreground().color()) : 0;
    next.background =
        format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush
            ? colorIndex(format.background().color())
            : 0;
    // The open group is closed before the differences are taken, so they are measured against the
    // state outside it, which is what the reader returns to at the group's end.
    const bool verticalChanged = next.vertical != m_run.vertical || next.raise != m_run.raise;
    if (verticalChanged) {
        closeVertical();
    }
    QByteArray change;
    // The fonts and languages of right-to-left and East Asian text come first, each after the
    // keyword of its kind of text; "\\loch" then names the run's own kind for "\\f".
    const bool complexChanged =
        next.complexFont != m_run.complexFont || next.complexLanguage != m_run.complexLanguage;
    const bool eastAsianChanged =
        next.eastAsianFont != m_run.eastAsianFont || next.eastAsianLanguage != m_run.eastAsianLanguage;
    auto kindOfText = [&](const char *kind, int font, const char *languageKeyword, int language) {
        change += kind;
        if (font >= 0) {
            change += "\\af" + QByteArray::number(font);
        }
        if (language >= 0) {
            change += languageKeyword + QByteArray::number(language);
        }
    };
    if (complexChanged) {
        kindOfText("\\rtlch", next.complexFont, "\\alang", next.complexLanguage);
        // \ltrch after the right-to-left group returns the reader to left-to-right text.
        change += "\\ltrch";
    }
    if (eastAsianChanged) {
        kindOfText("\\dbch", next.eastAsianFont, "\\langfe", next.eastAsianLanguage);
    }
    if (complexChanged || eastAsianChanged) {
        change += "\\loch";
    }
    if (next.font != m_run.font) {
        change += "\\f" + QByteArray::number(next.font);
    }
    if (next.language != m_run.language && next.language >= 0) {
        change += "\\lang" + QByteArray::number(next.language);
    }
    if (next.halfPoints != m_run.halfPoints) {
        change += "\\fs" + QByteArray::number(next.halfPoints);
    }
    if (next.bold != m_run.bold) {
        change += next.bold ? "\\b" : "\\b0";
    }
    if (next.italic != m_run.italic) {
        change += next.italic ? "\\i" : "\\i0";
    }
    if (next.underline != m_run.underline) {
        change += next.underline.isEmpty() ? QByteArray("\\ulnone") : '\\' + next.underline;
    }
    if (next.underlineColor != m_run.underlineColor) {
        change += "\\ulc" + QByteArray::number(next.underlineColor);
    }
    if (next.strike != m_run.strike) {
        // The old kind is switched off before the new one is set, so going from double to single
        // strike writes \striked0\strike.
        if (m_run.strike != 0) {
            change += m_run.strike == 2 ? "\\striked0" : "\\strike0";
        }
        if (next.strike != 0) {
            change += next.strike == 2 ? "\\striked1" : "\\strike";
        }
    }
    if (next.outline != m_run.outline) {
        change += next.outline ? "\\outl" : "\\outl0";
    }
    if (next.shadow != m_run.shadow) {
        change += next.shadow ? "\\shad" : "\\shad0";
    }
    if (next.spacing != m_run.spacing) {
        // In quarter points for the first readers, then exactly.
        change +=
            "\\expnd" + QByteArray::number(next.spacing / 5) + "\\expndtw" + QByteArray::number(next.spacing);
    }
    if (next.caps != m_run.caps) {
        if (m_run.caps != 0) {
            change += m_run.caps == 1 ? "\\scaps0" : "\\caps0";
        }
        if (next.caps != 0) {
            change += next.caps == 1 ? "\\scaps" : "\\caps";
        }
    }
    if (next.color != m_run.color) {
        change += "\\cf" + QByteArray::number(next.color);
    }
    if (next.background != m_run.background) {
        // The run's background colour is written as a highlight, using the same colour index.
        change += "\\highlight" + QByteArray::number(next.background);
    }
    // The blank that ends the keywords is written only when at least one keyword was.
    if (!change.isEmpty()) {
        m_out += change;
        m_out += ' ';
    }
    // The group opens after the other changes, so those changes stay in force when it closes. The
    // saved outside state is this run without its vertical position, which is what closeVertical
    // restores.
    if (verticalChanged && (next.vertical != 0 || next.raise != 0)) {
        m_outsideVertical = next;
        m_outsideVertical.vertical = 0;
        m_outsideVertical.raise = 0;
        if (next.vertical != 0) {
            m_out += next.vertical == 1 ? "{\\super " : "{\\sub ";
        } else {
            m_out += (next.raise > 0 ? "{\\up" : "{\\dn") + QByteArray::number(std::abs(next.raise)) + ' ';
        }
        m_verticalOpen = true;
    }
    m_run = next;
}

void Writer::closeVertical()
{
    // Does nothing when no group is open, so callers can call it freely.
    if (m_verticalOpen) {
        m_out += '}';
        m_verticalOpen = false;
        m_run = m_outsideVertical; // the group's formatting ends with it
    }
}

// A merge field starts wherever the field number or the field itself changes, so that two
// adjacent fields of the same number stay two.
void Writer::writeTag(const QTextCharFormat &format)
{
    // A format with no tag gives 0 for both values.
    const int number = format.intProperty(TagNumberProperty);
    const int serial = format.intProperty(TagSerialProperty);
    if (number == m_tag && serial == m_tagSerial) {
        return;
    }
    // With no field before and none now, nothing needs writing.
    if (number <= 0 && m_tag <= 0) {
        return;
    }
    // The vertical group is closed first, so the keyword is not inside a group whose end would
    // undo it.
    closeVertical();
    // A non-positive number writes 0, which ends the field. Going from field 3 straight to field 5
    // writes only \ATXnt5.
    m_out += "\\ATXnt" + QByteArray::number(std::max(0, number)) + ' ';
    m_tag = std::max(0, number);
    m_tagSerial = m_tag > 0 ? serial : 0;
}

void Writer::closeTag()
{
    // Called at the end of each paragraph, so a merge field never spans a paragraph mark; the next
    // paragraph writes it again.
    closeVertical();
    if (m_tag > 0) {
        m_out += "\\ATXnt0 ";
        m_tag = 0;
        m_tagSerial = 0;
    }
}

// A field of another program (or a link made here) is written around its shown text.
void Writer::writeField(const QTextCharFormat &format)
{
    QString instruction = format.stringProperty(FieldInstructionProperty);
    int serial = format.intProperty(FieldSerialProperty);
    // Without an instruction of its own, a link becomes a HYPERLINK field. Quotes in the target
    // become %22, and a target starting with "#" becomes a \l bookmark without the "#". The serial
    // -1 lets adjacent fragments with the same target continue one field.
    if (instruction.isEmpty() && format.isAnchor() && !format.anchorHref().isEmpty()) {
        QString target = format.anchorHref();
        target.replace(u'"', u"%22"_s);
        instruction = target.startsWith(u'#') ? u"HYPERLINK \\l \""_s + target.mid(1) + u'"'
                                              : u"HYPERLINK \""_s + target + u'"';
        serial = -1;
    }
    // The same field continues, so nothing is written.
    if (instruction == m_field && serial == m_fieldSerial) {
        return;
    }
    closeVertical();
    // Fields do not nest here: a different field, or none, first closes the current one.
    closeField();
    if (instruction.isEmpty()) {
        return;
    }
    // The instruction is written in font 0's encoding. The result group is left open until
    // closeField.
    m_out += "{\\field{\\*\\fldinst {";
    writeText(instruction, 0);
    m_out += "}}{\\fldrslt {";
    m_field = instruction;
    m_fieldSerial = serial;
    // The result group's formatting ends with the group, so closeField puts this state back.
    m_outsideField = m_run;
}

void Writer::closeField()
{
    closeVertical();
    if (m_field.isEmpty()) {
        return;
    }
    // Closes the inner group, the \fldrslt group and the \field group, in that order.
    m_out += "}}}";
    m_field.clear();
    m_fieldSerial = 0;
    m_run = m_outsideField; // the group's formatting ends with it
}

void Writer::writeText(QStringView text, int font)
{
    // The index is clamped into the table, which collectTables never leaves empty.
    writeText(text, m_fonts[size_t(std::clamp(font, 0, int(m_fonts.size()) - 1))]);
}

void Writer::writeText(QStringView text, const FontOut &out)
{
    static const char hex[] = "0123456789abcdef";
    auto escaped = [&](int byte) {
        m_out += "\\'";
        m_out += hex[byte >> 4];
        m_out += hex[byte & 15];
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A symbol font maps the character to its own code. A printable ASCII code that is not a
        // backslash or brace is written as it is, and any other mapped code as \'hh. An unmapped
        // character falls through to the handling below.
        if (out.symbol != SymbolFont::None && c >= 0x20) {
            const int code = unicodeToSymbol(out.symbol, c);
            if (code >= 0x20 && code < 0x80 && code != '\\' && code != '{' && code != '}') {
                m_out += char(code);
                continue;
            }
            if (code >= 0) {
                escaped(code);
                continue;
            }
        }
        if (c >= 0x20 && c < 0x80) {
            // Backslash and braces are RTF syntax, so they are escaped.
            if (c == '\\' || c == '{' || c == '}') {
                m_out += '\\';
            }
            m_out += char(c);
            continue;
        }
        switch (c) {
        case u'\t': m_out += "\\tab "; continue;
        case 0x2028: m_out += "\\line "; continue;
        case 0x00A0: m_out += "\\~"; continue;
        case 0x2011: m_out += "\\_"; continue;
        case 0x00AD: m_out += "\\-"; continue;
        // The object replacement character is dropped because pictures and objects are written by
        // writePicture.
        case 0xFFFC: continue;
        default: break;
        }
        // Other control characters are dropped.
        if (c < 0x20) {
            continue;
        }
        const int byte = out.charset == 0 ? cp1252Byte(c) : -1;
        if (byte >= 0) {
            escaped(byte);
        } else {
            // Other characters as Unicode, with "?" for readers that do not know \u.
            m_out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
}

void Writer::writeHex(const QByteArray &data)
{
    // Lines of 128 hex digits, which is 64 bytes each.
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_out += QByteArrayView(hex).sliced(i, std::min<qsizetype>(128, hex.size() - i));
        m_out += '\n';
    }
}

// A picture; an embedded object goes back around the picture that shows it, its data as it came.
void Writer::writePicture(const QTextImageFormat &format)
{
    // An embedded object's data is a user resource named by the property. Without that data, only
    // the picture is written.
    const QByteArray object =
        format.hasProperty(ObjectDataProperty)
            ? m_document
                  ->resource(QTextDocument::UserResource, QUrl(format.stringProperty(ObjectDataProperty)))
                  .toByteArray()
            : QByteArray();
    if (object.isEmpty()) {
        writePictureData(format);
        return;
    }
    // The stored header follows \object as it was kept.
    m_out += "{\\object" + format.property(ObjectHeaderProperty).toByteArray();
    const QByteArray className = format.stringProperty(ObjectClassProperty).toLatin1();
    if (!className.isEmpty()) {
        m_out += "{\\*\\objclass " + className + '}';
    }
    m_out += "{\\*\\objdata\n";
    writeHex(object);
    m_out += "}{\\result ";
    // The picture that shows the object is written as its \result.
    writePictureData(format);
    m_out += "}}";
}

void Writer::writePictureData(const QTextImageFormat &format)
{
    // A picture we cannot draw goes back as it came.
    if (format.hasProperty(RawPictureProperty)) {
        // A raw picture with no data behind it writes nothing.
        const QByteArray data =
            m_document->resource(QTextDocument::UserResource, QUrl(format.stringProperty(RawPictureProperty)))
                .toByteArray();
        if (data.isEmpty()) {
            return;
        }
        m_out += "{\\pict" + format.property(RawPictureHeaderProperty).toByteArray() + '\n';
        writeHex(data);
        m_out += '}';
        return;
    }
    // Data held as bytes is kept, so PNG and JPEG go out unchanged; a QImage or QPixmap resource
    // has no bytes and is encoded below.
    const QVariant resource = m_document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QByteArray data;
    QImage image;
    if (resource.typeId() == QMetaType::QByteArray) {
        data = resource.toByteArray();
        image = QImage::fromData(data);
    } else if (resource.typeId() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.typeId() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    }
    const bool jpeg = data.startsWith("\xFF\xD8");
    const bool png = data.startsWith("\x89PNG");
    if (image.isNull() && !png && !jpeg) {
        return; // nothing that a reader could show
    }
    // PNG and JPEG data travel as they came, even when they do not decode here.
    if (!png && !jpeg) {
        // data is cleared before the buffer writes into it, so it holds only the PNG encoding.
        QBuffer buffer(&data);
        data.clear();
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The shown size is the format's size in twips, or else the pixel size times TwipsPerUnit.
    // \picw and \pich give the decoded pixel size, which is 0 when PNG or JPEG data failed to
    // decode.
    const int goalW = format.width() > 0 ? unitsToTwips(format.width()) : image.width() * int(TwipsPerUnit);
    const int goalH =
        format.height() > 0 ? unitsToTwips(format.height()) : image.height() * int(TwipsPerUnit);
    // A picture with no shown size writes nothing.
    if (goalW <= 0 || goalH <= 0) {
        return;
    }
    m_out += "{\\pict";
    m_out += jpeg ? "\\jpegblip" : "\\pngblip";
    m_out += "\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height());
    m_out += "\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal" + QByteArray::number(goalH) + '\n';
    writeHex(data);
    m_out += '}';
}

void Writer::writeBlock(const QTextBlock &block, bool inTable, bool last)
{
    writeParagraphFormat(block.blockFormat(), inTable);
    // Super- and subscript are cleared from the mark's format so that writing it opens no vertical
    // group.
    if (block.length() == 1) {
        // An empty paragraph is as high as the format of its mark: that format stands before it.
        QTextCharFormat mark = block.charFormat();
        mark.setVerticalAlignment(QTextCharFormat::AlignNormal);
        mark.clearProperty(QTextFormat::TextBaselineOffset);
        writeCharFormat(mark);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The fragment is clipped to the range. A range ending 3 characters into a fragment at 20
        // writes only 20 to 22.
        const int from = std::max(m_start, fragment.position());
        const int to = std::min(m_end, fragment.position() + fragment.length());
        if (from >= to) {
            continue;
        }
        const QTextCharFormat format = fragment.charFormat();
        // These fragments skip the field and tag steps and write only their text, without the
        // break characters.
        if (format.hasProperty(LayoutBreakProperty)) {
            // The layout's breaks in a long word are no text of the letter.
            const QString text = fragment.text()
                                     .mid(from - fragment.position(), to - from)
                                     .remove(QChar(LayoutBreakCharacter));
            if (!text.isEmpty()) {
                writeCharFormat(format);
                writeText(text, m_run.font);
            }
            continue;
        }
        writeField(format);
        writeTag(format);
        writeCharFormat(format);
        // A footnote mark is expanded only when parts are given, that is, for a whole letter; in a
        // copied range the mark is written as its text.
        if (m_parts && format.hasProperty(FootnoteMarkProperty)) {
            // An automatic footnote mark, and after it the footnote it marks.
            m_out += "\\chftn ";
            // Closed before the footnote, so the footnote's group is not inside a super group.
            // writePart restores m_run afterwards.
            closeVertical();
            const int mark = format.intProperty(FootnoteMarkProperty);
            for (const RtfPart &part : *m_parts) {
                // Every part carrying the mark's number is written, and a mark of 0 writes none.
                if (mark > 0 && part.footnote == mark && part.content) {
                    writePart(part);
                }
            }
        } else if (format.isImageFormat()) {
            writePicture(format.toImageFormat());
        } else {
            writeText(QStringView(fragment.text()).mid(from - fragment.position(), to - from), m_run.font);
        }
    }
    // Fields and tags end with the paragraph, and the next one reopens them if needed.
    closeTag();
    closeField();
    if (last) {
        return; // a table cell's last paragraph ends with the cell
    }
    // Every paragraph of the document ends with its mark; a copied range ends where it ends.
    if (block.position() + block.length() <= m_end || m_end >= m_document->characterCount() - 1) {
        m_out += "\\par\n";
    }
}

// Each row is written as \trowd, then the cell definitions with their right edges, then the cells'
// paragraphs, then \row.
void Writer::writeTable(const QTextTable *table)
{
    const QTextTableFormat format = table->format();
    const int rows = table->rows();
    const int columns = table->columns();
    // Column edges in twips from the text's left edge.
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    // Columns without a constraint share the width to the right of textLeft equally.
    const double full = m_page.docWidth;
    std::vector<int> edges(size_t(columns) + 1);
    const int textLeft = unitsToTwips(format.leftMargin());
    // The rows start where the letter put them, left of the text's edge too.
    const int left =
        format.hasProperty(TableRowLeftProperty) ? format.intProperty(TableRowLeftProperty) : textLeft;
    edges[0] = left;
    for (int c = 0; c < columns; ++c) {
        double width = (full - textLeft) / std::max(1, columns);
        if (c < constraints.size()) {
            const QTextLength &length = constraints[c];
            if (length.type() == QTextLength::FixedLength) {
                width = unitsToTwips(length.rawValue());
            } else if (length.type() == QTextLength::PercentageLength) {
                width = (full - textLeft) * length.rawValue() / 100.0;
            }
        }
        // Each column is at least 15 twips, and the edges add up from left. For example, a width
        // of 9000 with three plain columns and a left of 0 gives edges at 0, 3000, 6000 and 9000.
        edges[size_t(c) + 1] = edges[size_t(c)] + std::max(15, int(std::lround(width)));
    }
    const bool borders = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
    // The room between a cell's edge and its text on each side, in twips, is each cell's (\clpad):
    // the table's, or the cell's own. The row gives none, as LibreOffice's rows do: it places the
    // table by the row's.
    const double padding = std::max(0.0, format.cellPadding());
    for (int r = 0; r < rows; ++r) {
        // The gap comes from the table's padding, and the row's own paddings are all set to 0
        // twips, so the cells' \clpad values decide the spacing.
        m_out += "\\trowd\\trgaph" + QByteArray::number(unitsToTwips(padding)) + "\\trleft" +
                 QByteArray::number(left) +
                 "\\trpaddft3\\trpaddt0\\trpaddfl3\\trpaddl0\\trpaddfb3\\trpaddb0\\trpaddfr3\\trpaddr0";
        std::vector<QTextTableCell> cells;
        for (int c = 0; c < columns;) {
            const QTextTableCell cell = table->cellAt(r, c);
            const int span = std::max(1, cell.columnSpan());
            // A cell covered by a span from a row above gets \clvmrg, and the top of a vertical
            // span gets \clvmgf. A horizontal span is a single cell whose right edge is its last
            // column's.
            if (cell.row() < r) {
                m_out += "\\clvmrg";
            } else if (cell.rowSpan() > 1) {
                m_out += "\\clvmgf";
            }
            const QTextCharFormat cellFormat = cell.format();
            if (cellFormat.hasProperty(QTextFormat::BackgroundBrush) &&
                cellFormat.background().style() != Qt::NoBrush) {
                m_out += "\\clcbpat" + QByteArray::number(colorIndex(cellFormat.background().color()));
            }
            writeCellPadding(cellFormat.toTableCellFormat(), padding);
            writeCellBorders(cell, borders);
            // The edge index is kept within the columns, even if a span reaches past them.
            m_out += "\\cellx" + QByteArray::number(edges[size_t(std::min(columns, c + span))]);
            cells.push_back(cell);
            c += span;
        }
        m_out += '\n';
        for (const QTextTableCell &cell : cells) {
            // A covered cell gets an empty paragraph of its own.
            if (cell.row() < r) {
                m_out += "\\pard\\intbl\\cell ";
                continue;
            }
            // The cell's paragraphs; a table inside it reads as its paragraphs.
            std::vector<QTextBlock> blocks;
            // Every block between the cell's positions is included, so a table nested in the cell
            // comes out as plain paragraphs.
            for (QTextBlock block = m_document->findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
                blocks.push_back(block);
            }
            for (size_t b = 0; b < blocks.size(); ++b) {
                // The cell's last paragraph has no \par, because \cell ends it.
                writeBlock(blocks[b], true, b + 1 == blocks.size());
            }
            m_out += "\\cell ";
        }
        m_out += "\\row\n";
    }
}

// A cell's borders, side by side, and the direction of its text. A table drawn with borders of
// its own (not read from a letter) gives every cell a thin line on each side.
void Writer::writeCellBorders(const QTextTableCell &cell, bool tableBorders)
{
    // The names are paired with CellSides by index.
    static const char *const names[4] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    const QStringList kept = format.property(CellBorderStylesProperty).toStringList();
    bool any = false;
    for (int side = 0; side < 4; ++side) {
        const CellSideProperties &properties = CellSides[side];
        const double width = format.doubleProperty(properties.width);
        // A border style kept from a read file comes first. Otherwise a side with a width gets the
        // format's style, or solid when it has none.
        QByteArray style = side < kept.size() ? kept[side].toLatin1() : QByteArray();
        if (style.isEmpty() && width > 0) {
            style = rtfBorderStyle(format.hasProperty(properties.style)
                                       ? QTextFrameFormat::BorderStyle(format.intProperty(properties.style))
                                       : QTextFrameFormat::BorderStyle_Solid);
        }
        if (style.isEmpty() || width <= 0) {
            continue;
        }
        any = true;
        // The width in twips is divided by the style's width factor and clamped to the range from
        // 1 to 255.
        const int twips =
            std::clamp(int(std::lround(width * TwipsPerUnit / borderLook(style).widthFactor)), 1, 255);
        m_out += names[side];
        m_out += '\\' + style + "\\brdrw" + QByteArray::number(twips);
        if (format.hasProperty(properties.brush)) {
            m_out +=
                "\\brdrcf" + QByteArray::number(colorIndex(format.brushProperty(properties.brush).color()));
        }
    }
    // Only when no side has its own border do the table's borders give the cell thin 10-twip
    // lines.
    if (!any && tableBorders) {
        m_out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                 "\\clbrdrr\\brdrs\\brdrw10";
    }
    const QString flow = format.stringProperty(CellTextFlowProperty);
    // Written unchecked as a keyword, so only names beginning with "cltx" and shorter than 16
    // characters are accepted.
    if (flow.startsWith(u"cltx"_s) && flow.size() < 16) {
        m_out += '\\' + flow.toLatin1();
    }
}

// A cell's padding, side by side, in twips: its own, else the table's.
void Writer::writeCellPadding(const QTextTableCellFormat &format, double tablePadding)
{
    // All four sides are always written, each with unit 3 (twips), falling back to the table's
    // padding.
    const struct {
        int property;
        char side;
    } sides[] = {{QTextFormat::TableCellLeftPadding, 'l'},
                 {QTextFormat::TableCellTopPadding, 't'},
                 {QTextFormat::TableCellRightPadding, 'r'},
                 {QTextFormat::TableCellBottomPadding, 'b'}};
    for (const auto &[property, side] : sides) {
        const double units = format.hasProperty(property) ? format.doubleProperty(property) : tablePadding;
        m_out += QByteArray("\\clpadf") + side + "3\\clpad" + side +
                 QByteArray::number(unitsToTwips(std::max(0.0, units)));
    }
}

// The document's properties, as the letter was read with them.
void Writer::writeInfo()
{
    // Writes nothing when there are no texts and the year is 0.
    if (!m_info || m_info->isEmpty()) {
        return;
    }
    m_out += "{\\info";
    for (const auto &[name, text] : m_info->texts) {
        // Properties newer than the first readers are optional destinations.
        const bool optional = name == "manager" || name == "company" || name == "category";
        m_out += optional ? "{\\*\\" : "{\\";
        m_out += name + ' ';
        writeText(text, FontOut{});
        m_out += '}';
    }
    const DocumentInfo::Time &t = m_info->created;
    // Only a year above 0 writes the time, which matches isEmpty.
    if (t.year > 0) {
        m_out += "{\\creatim\\yr" + QByteArray::number(t.year) + "\\mo" + QByteArray::number(t.month) +
                 "\\dy" + QByteArray::number(t.day) + "\\hr" + QByteArray::number(t.hour) + "\\min" +
                 QByteArray::number(t.minute) + '}';
    }
    m_out += "}\n";
}

// A header, a footer or a footnote: a group of its own, whose formatting ends with it.
void Writer::writePart(const RtfPart &part)
{
    // The writer's document, range, run state and pending break are saved and restored. This lets
    // a footnote be written from the middle of a body paragraph, and the part's group end returns
    // the reader to the outer formatting that m_run holds again.
    const QTextDocument *document = m_document;
    const int start = m_start;
    const int end = m_end;
    const RunState run = m_run;
    const bool breakNext = m_breakNext;
    m_document = part.content.get();
    m_start = 0;
    m_end = m_document->characterCount() - 1;
    // An endnote is marked with \ftnalt.
    m_out += "{\\" + part.destination + (part.endnote ? "\\ftnalt " : " ");
    writeFrame(m_document->rootFrame());
    closeVertical();
    // A footnote's text ends with its last paragraph: a mark there would start an empty one.
    if (part.footnote > 0 && m_out.endsWith("\\par\n")) {
        // Chops 5 characters, the length of "\par\n".
        m_out.chop(5);
    }
    m_out += "}";
    m_document = document;
    m_start = start;
    m_end = end;
    m_run = run;
    m_breakNext = breakNext;
}

void Writer::writeFrame(const QTextFrame *frame)
{
    // Tracks whether this is the frame's first item, for the empty paragraph before a table at its
    // start.
    bool first = true;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            const auto *table = qobject_cast<const QTextTable *>(child);
            // A table is written as a table only when it lies strictly inside the range. One the
            // range cuts through is walked as a frame, which gives plain paragraphs.
            const bool whole = child->firstPosition() > m_start && child->lastPosition() < m_end;
            if (child->lastPosition() < m_start || child->firstPosition() > m_end) {
                // outside the range
            } else if (table && whole) {
                writeTable(table);
            } else {
                writeFrame(child);
            }
            first = false;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        // The empty paragraph the document keeps before a table at its start is not the
        // letter's.
        auto next = it;
        ++next;
        // The paragraph is skipped only when it is the frame's first item, empty, and followed
        // directly by a table.
        const bool structural = first && block.length() == 1 && !next.atEnd() &&
                                qobject_cast<const QTextTable *>(next.currentFrame()) != nullptr;
        first = false;
        if (structural || !inRange(block)) {
            continue;
        }
        writeBlock(block, false, false);
    }
}

QByteArray Writer::write(int start, int end)
{
    m_start = start;
    m_end = end;
    // Must come before any formatting is written, because lookups that miss fall back to index 0.
    collectTables();
    m_out.reserve(qsizetype(64) * 1024);
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\deftab" + QByteArray::number(m_page.defaultTab) + '\n';
    m_out += "{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const FontOut &font = m_fonts[i];
        m_out += "{\\f" + QByteArray::number(qsizetype(i)) + "\\fnil\\fcharset" +
                 QByteArray::number(font.charset) + ' ';
        if (!font.nameBytes.isEmpty()) {
            static const char hex[] = "0123456789abcdef";
            // Every byte but the blank as \'hh: a second byte of a character may look like ASCII.
            for (const char b : font.nameBytes) {
                const uchar u = uchar(b);
                if (u == ' ') {
                    m_out += ' ';
                } else {
                    m_out += "\\'";
                    m_out += hex[u >> 4];
                    m_out += hex[u & 15];
                }
            }
        } else {
            writeText(font.name, FontOut{});
        }
        m_out += ";}";
    }
    // The leading ";" is entry 0, the automatic colour.
    m_out += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors)) {
        m_out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
                 "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
    }
    m_out += "}\n";
    writeInfo();
    // The right and bottom margins are what the paper leaves, and never negative; the paper grows
    // when margin and text exceed it. For example, a width of 11906 with a left margin of 1134 and
    // text 9638 wide gives \margr1134.
    const int marginRight = std::max(0, m_page.paperWidth - m_page.marginLeft - m_page.docWidth);
    const int marginBottom = std::max(0, m_page.paperHeight - m_page.marginTop - m_page.pageHeight);
    const int paperWidth = std::max(m_page.paperWidth, m_page.marginLeft + m_page.docWidth);
    const int paperHeight = std::max(m_page.paperHeight, m_page.marginTop + m_page.pageHeight);
    m_out += "\\paperw" + QByteArray::number(paperWidth) + "\\paperh" + QByteArray::number(paperHeight) +
             "\\margl" + QByteArray::number(m_page.marginLeft) + "\\margr" + QByteArray::number(marginRight) +
             "\\margt" + QByteArray::number(m_page.marginTop) + "\\margb" + QByteArray::number(marginBottom);
    // Indexed by the numbering enum, so it needs one name for each of its values.
    static const char *const numbering[] = {"ar", "alc", "auc", "rlc", "ruc", "chi"};
    m_out += QByteArray(m_page.facingPages ? "\\facingp" : "") + "\\ftnn" +
             numbering[int(m_page.footnoteNumbering)] + "\\aftnn" + numbering[int(m_page.endnoteNumbering)];
    // The first page's own header and footer (\titlepg) are the section's.
    m_out += "\\sectd\\headery" + QByteArray::number(m_page.headerY) + "\\footery" +
             QByteArray::number(m_page.footerY) + (m_page.titlePage ? "\\titlepg" : "") + '\n';
    if (m_parts) {
        for (const RtfPart &part : *m_parts) {
            // Headers and footers are written here; footnotes are written at their marks in the
            // text.
            if (part.footnote == 0 && part.content && !part.destination.isEmpty()) {
                writePart(part);
                m_out += '\n';
            }
        }
    }
    writeFrame(m_document->rootFrame());
    m_out += "}\n";
    return m_out;
}

} // namespace

QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup)
{
    // Without parts or properties, footnote marks are written as their text and no headers or
    // \info are written.
    return Writer(document, pageSetup).write(0, document.characterCount() - 1);
}

QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup,
                    const std::vector<RtfPart> &parts, const DocumentInfo &info)
{
    return Writer(document, pageSetup, &parts, &info).write(0, document.characterCount() - 1);
}

QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup, int start, int end)
{
    // The range is clamped to the document: a negative start becomes 0, and an end past the
    // document becomes its last position.
    return Writer(document, pageSetup)
        .write(std::max(0, start), std::min(end, document.characterCount() - 1));
}

} // namespace richtext
