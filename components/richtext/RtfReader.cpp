#include "components/richtext/RtfReader.h"

#include "components/richtext/RtfKeywords.h"
#include "components/richtext/SymbolFonts.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

// -1 (or 0 for the size) leaves a property as the base format has it.
struct CharState {
    int font = -1;
    int halfPoints = 0;
    qint8 bold = -1;
    qint8 italic = -1;
    qint8 underline = -1; // 0 none, else 1 + the index of its kind in UnderlineKinds
    qint8 strike = -1;    // 0 none, 1 once, 2 twice
    qint8 outline = -1;
    qint8 shadow = -1;
    int underlineColor = -1; // colour table index; 0 = the text's own
    int spacing = NoSpacing; // twips between characters (\expndtw)
    qint8 vertical = -1;     // 0 normal, 1 superscript, 2 subscript
    qint8 caps = -1;         // 0 as typed, 1 small capitals, 2 capitals
    int raise = 0;           // half points up (\up) or down (\dn, negative); 0: as `vertical` says
    int raiseSize = 0;       // the size of raised text, in hundredths of a percent; 0: its own
    bool hidden = false;
    int color = -1;      // colour table index; 0 = automatic
    int background = -1; // colour table index; 0 = none
    int tag = 0;
    int tagSerial = 0;
    int field = 0;          // 1 + index of the field whose shown text this is; 0 = none
    int footnoteMark = 0;   // a footnote's mark: its number, or -1 inside the footnote
    int eastAsianFont = -1; // the font of its East Asian text (\dbch\af), and of its right-to-left
    int complexFont = -1;   // text (\rtlch\af)
    int language = -1;      // \lang, \langfe and \alang; -1: none given
    int eastAsianLanguage = -1;
    int complexLanguage = -1;
    static constexpr int NoSpacing = INT_MIN;
    bool operator==(const CharState &) const = default;
};

struct CharStateHash {
    size_t operator()(const CharState &s) const noexcept
    {
        size_t h = 14695981039346656037ULL;
        auto mix = [&](qint64 v) { h = (h ^ size_t(v)) * 1099511628211ULL; };
        mix(s.font);
        mix(s.halfPoints);
        mix(s.bold | (s.italic << 2) | (s.underline << 4) | (s.strike << 6) | (s.vertical << 8) |
            (int(s.hidden) << 10) | (s.caps << 12));
        mix(s.raise);
        mix(s.raiseSize);
        mix(s.color);
        mix(s.background);
        mix(s.tag);
        mix(s.tagSerial);
        mix(s.field);
        mix(s.footnoteMark);
        mix(s.outline | (s.shadow << 2));
        mix(s.underlineColor);
        mix(s.spacing);
        mix(s.eastAsianFont);
        mix(s.complexFont);
        mix(s.language);
        mix(s.eastAsianLanguage);
        mix(s.complexLanguage);
        return h;
    }
};

struct ParaState {
    int align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;       // twips: at least this (positive), exactly (negative); 0 single
    bool lineMultiple = false; // lineSpacing is a multiple of single spacing (240 = single)
    int shading = 0;           // colour table index of the paragraph's background; 0 none
    int shadingPattern = 0;    // colour table index of its pattern's colour; 0 automatic
    int shadingPercent = 0;    // how much of the pattern's colour shows, in hundredths
    bool pageBreakBefore = false;
    bool rightToLeft = false;
    QList<QTextOption::Tab> tabs; // twips from the text's left edge
    // Not part of the paragraph's format:
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;
    int nest = 1; // table nesting level of an \intbl paragraph

    bool sameFormat(const ParaState &other) const
    {
        return align == other.align && leftIndent == other.leftIndent && rightIndent == other.rightIndent &&
               firstIndent == other.firstIndent && spaceBefore == other.spaceBefore &&
               spaceAfter == other.spaceAfter && pageBreakBefore == other.pageBreakBefore &&
               lineSpacing == other.lineSpacing && lineMultiple == other.lineMultiple &&
               shading == other.shading && shadingPattern == other.shadingPattern &&
               shadingPercent == other.shadingPercent && rightToLeft == other.rightToLeft &&
               tabs == other.tabs;
    }
};

struct ParaFormatKey {
    const ParaState *state;
};

enum class Dest {
    Text,
    FontTable,
    ColorTable,
    Picture,
    Skip,
    FieldInstruction,
    ShapeInstruction, // a shape's properties: only its picture is read
    ShapeName,
    ShapePicture, // the value of a shape's picture property
    ListNumber,   // an old-style paragraph numbering (\pn)
    ListTextBefore,
    ListTextAfter,
    Note,        // a footnote's group as the body passes over it (its text is read on its own)
    Info,        // the document's properties
    InfoText,    // one of them
    InfoTime,    // the time the document was made
    ObjectClass, // an embedded object's class name
    ObjectData,  // an embedded object's data, as hexadecimal digits
};

// A letter has no lists: each item's label is read as its text.
QString listsNotKept()
{
    return u"lists (their labels are kept as text)"_s;
}

// The room between a table cell's edge and its text, twips, where the letter gives none.
constexpr int TablePadding = 54;

// The longest paragraph the layout takes whole.
constexpr qsizetype MaxParagraphChars = 100000;
// The layout breaks a word longer than a line where it meets the margin, but finds that place by
// measuring the rest of the word again for every line it fills: a word longer than this gets an
// invisible break opportunity (U+200B) after every so many characters, so that its cost stays in
// proportion to its length.
constexpr qsizetype MaxWordChars = 500;

// Lengths beyond 22 inches are damage, not layout.
constexpr int MaxLength = 31680;

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int unicodeSkip = 1;
    bool starPending = false; // "\*" seen: the next control word names an optional destination
    // Further groups opened inside this one without a change: they share its entry, so that
    // nesting costs memory only where the format changes.
    qint64 repeat = 0;
    int part = -1;       // this group holds the part of this index (a header, a footer, a footnote)
    bool label = false;  // this group holds a list label (\listtext, \pntext) at its paragraph's start
    bool object = false; // this group holds an embedded object (\object)
    bool field = false;  // this group holds a field (\field)
    // What \af names the font of: the text that follows is of the low or high half of the code
    // page (0), double-byte (1) or right-to-left (2).
    qint8 associated = 0;
};

// Where a header, footer or footnote lies in the input: its text is read on its own afterwards,
// starting from the character format in force where it stands.
struct PartSpan {
    QByteArray destination;
    CharState format;
    qsizetype start = 0; // just after its destination keyword
    qsizetype end = -1;  // its closing brace
    int footnote = 0;
    bool endnote = false;
    bool laterSection = false; // a header or footer of a section after the first
    QString label;             // a footnote's mark as it shows
};

// Data written as hexadecimal digits, one digit at a time: `nibble` holds a first digit until its
// second comes. Anything but a digit is passed over.
void appendHexDigit(QByteArray &data, int &nibble, uchar byte)
{
    int v = -1;
    if (byte >= '0' && byte <= '9') {
        v = byte - '0';
    } else if (byte >= 'a' && byte <= 'f') {
        v = byte - 'a' + 10;
    } else if (byte >= 'A' && byte <= 'F') {
        v = byte - 'A' + 10;
    }
    if (v < 0) {
        return;
    }
    if (nibble < 0) {
        nibble = v;
    } else {
        data.append(char(nibble * 16 + v));
        nibble = -1;
    }
}

// Code page 42 stands for a symbol font's own codes.
constexpr int SymbolCodepage = 42;

// The code page of a font's character set; 0 for the document's own.
int codepageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return SymbolCodepage;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

bool isMultiByte(int codepage)
{
    switch (codepage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008: return true;
    default: return false;
    }
}

// Names the converter knows a code page by; the Mac ones of East Asia are close kin of their
// Windows counterparts.
QString codecName(int codepage)
{
    switch (codepage) {
    case 932:
    case 10001: return u"Shift_JIS"_s;
    case 936:
    case 10008: return u"GBK"_s;
    case 949:
    case 1361:
    case 10003: return u"windows-949"_s;
    case 950:
    case 10002: return u"Big5"_s;
    case 10000: return u"macintosh"_s;
    case 10006: return u"x-mac-greek"_s;
    case 10007: return u"x-mac-cyrillic"_s;
    case 10029: return u"x-mac-centraleurroman"_s;
    case 10081: return u"x-mac-turkish"_s;
    case 10004: return u"windows-1256"_s;
    case 10005: return u"windows-1255"_s;
    case 10021: return u"windows-874"_s;
    case 437: return u"IBM437"_s;
    case 850: return u"IBM850"_s;
    case 852: return u"IBM852"_s;
    case 866: return u"IBM866"_s;
    default: return u"windows-%1"_s.arg(codepage);
    }
}

// Characters that never enter a letter's text: control characters (but the tab), the marks the
// document uses for its own structure and non-characters.
bool isTextCharacter(char16_t c)
{
    if (c < 0x20) {
        return c == u'\t';
    }
    if (c >= 0x7F && c <= 0x9F) {
        return false;
    }
    return !(c == 0xFFFC || c == 0xFFFE || c == 0xFFFF || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0x2029);
}

struct FontEntry {
    QString name;
    QString shown; // the family that shows it (shownFontFamily), once a run used it
    int codepage = 0;
    SymbolFont symbol = SymbolFont::None;
};

struct Picture {
    enum Kind { None, Png, Jpeg, Other };
    QByteArray data;
    Kind kind = None;
    QByteArray header; // the picture's control words as they came, for one we cannot draw
    QByteArray otherName;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int nibble = -1;
    int object = -1; // the embedded object this picture shows (index into objects), or -1
};

// An embedded object as read: its data (kept as it came), its class and its own control words.
struct Object {
    QByteArray data;
    QByteArray className;
    QByteArray header;
    int nibble = -1;
};

struct Run {
    QString text;
    int format = 0;
    int picture = -1; // index into pictures, or -1 for text
};

struct Paragraph {
    int format = 0;
    int markFormat = -1; // the character format in force at its paragraph mark
    std::vector<Run> runs;
    bool inTable = false;
    bool cellEnd = false; // the last paragraph of a table cell
    int rowEnd = -1;      // index of the row this paragraph's \row closes
};

// A table row as its definition gives it: where each cell ends (twips), and how cells merge.
struct CellDef {
    int right = 0;
    bool mergeFirst = false;
    bool mergeLeft = false; // merged into the cell on its left
    bool vmergeFirst = false;
    bool vmergeUp = false; // merged into the cell above
    int shading = 0;       // colour table index
    // Borders: top, left, bottom, right.
    struct Border {
        QByteArray style; // the RTF keyword of its style; empty: no border
        int width = 0;    // twips
        int color = 0;    // colour table index; 0 = automatic
    } borders[4];
    QByteArray textFlow; // the RTF keyword of the direction of its text; empty: left to right
    // Padding on each side (top, left, bottom, right) and its unit (\clpadf: 3 is twips, any other
    // says that the padding given is not to be used).
    int padding[4] = {-1, -1, -1, -1};
    int paddingUnit[4] = {0, 0, 0, 0};
    int paddingTwips(int side) const { return paddingUnit[side] == 3 ? padding[side] : -1; }
};

struct RowDef {
    int left = 0;
    int gap = -1; // half the room between cells (\trgaph): their padding left and right
    int padding[4] = {-1, -1, -1, -1};
    int paddingUnit[4] = {0, 0, 0, 0};
    int paddingTwips(int side) const { return paddingUnit[side] == 3 ? padding[side] : -1; }
    std::vector<CellDef> cells;
};

// The padding keywords' side: \trpaddl, \clpadft, ... end in the side's letter (l, t, r, b).
int paddingSide(std::string_view word)
{
    switch (word.back()) {
    case 't': return 0;
    case 'l': return 1;
    case 'b': return 2;
    default: return 3;
    }
}

// The kinds of underline a run can have, by their RTF keywords; CharState::underline counts from 1.
constexpr const char16_t *UnderlineKinds[] = {
    u"ul",         u"uld",       u"uldash",     u"uldashd", u"uldashdd", u"uldb",
    u"ulhwave",    u"ulldash",   u"ulth",       u"ulthd",   u"ulthdash", u"ulthdashd",
    u"ulthdashdd", u"ulthldash", u"ululdbwave", u"ulw",     u"ulwave",
};

qint8 underlineKind(std::string_view word)
{
    for (size_t i = 0; i < std::size(UnderlineKinds); ++i) {
        if (QStringView(UnderlineKinds[i]) == QLatin1StringView(word.data(), qsizetype(word.size()))) {
            return qint8(i + 1);
        }
    }
    return 1;
}

// An old-style paragraph numbering (\pn): a bullet or a number with text before and after it.
struct Numbering {
    enum Kind { None, Bullet, Number, Continue };
    Kind kind = None;
    int style = 0; // 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter
    int start = 1;
    int font = -1;
    QString before;
    QString after;
};

class Reader {
public:
    Reader(const QByteArray &data, bool fragment, const QTextCharFormat &base)
        : m_data(data), m_fragment(fragment), m_base(base)
    {
    }

    RtfStatus parse();
    void apply(QTextCursor &cursor);
    PageSetup pageSetup() const
    {
        PageSetup page = m_page;
        page.docWidth = std::max(0, page.paperWidth - page.marginLeft - m_marginRight);
        page.pageHeight = std::max(0, page.paperHeight - page.marginTop - m_marginBottom);
        return page;
    }
    QStringList partsNotKept() const { return m_lost; }
    bool incomplete() const { return m_incomplete; }
    std::vector<RtfPart> readParts();
    DocumentInfo info() const { return m_info; }
    // Reads the text of a part of the letter this reader's owner read (a header, a footnote).
    void startAsPart(const Reader &owner, const PartSpan &span);

private:
    const Group &top() const { return m_stack.back(); }
    Group &changeTop();
    bool openGroup();
    bool closeGroup();
    RtfStatus controlWord();
    void keyword(std::string_view word, bool hasParam, int param);
    void openDestination(Kw kw);
    void textByte(uchar byte);

    // A control word as the destinations' handlers take it.
    struct ControlWord {
        Kw kw;
        KwClass cls;
        std::string_view word;
        bool hasParam;
        int param;
        bool on() const { return !hasParam || param != 0; }
    };
    // How a destination reads its group: its control words, its text bytes, its bytes written as
    // \'hh, and the end of the group (given the destination around it).
    struct Handler {
        void (Reader::*keyword)(const ControlWord &word);
        void (Reader::*text)(uchar byte);
        void (Reader::*escaped)(uchar byte);
        void (Reader::*close)(Dest outer);
    };
    static const Handler &handlerOf(Dest dest);
    void ignoreKeyword(const ControlWord &word);
    void ignoreByte(uchar byte);
    void noClose(Dest outer);
    // Body text, and the text of list labels.
    void bodyKeyword(const ControlWord &word);
    void documentKeyword(const ControlWord &word);
    int *pageValue(Kw kw);
    int pageParameter(const ControlWord &word);
    void breakKeyword(const ControlWord &word);
    void specialCharacter(const ControlWord &word);
    void rowKeyword(const ControlWord &word);
    void paragraphKeyword(const ControlWord &word);
    void characterKeyword(const ControlWord &word);
    void textBytes(uchar byte);
    void escapedBytes(uchar byte);
    // The font table and the colour table.
    void fontTableKeyword(const ControlWord &word);
    void fontTableText(uchar byte);
    void fontTableEscaped(uchar byte);
    void fontTableClose(Dest outer);
    void colorTableKeyword(const ControlWord &word);
    void colorTableText(uchar byte);
    void colorTableClose(Dest outer);
    // Pictures, fields, shapes and old-style numbering.
    void pictureKeyword(const ControlWord &word);
    void pictureText(uchar byte);
    void pictureClose(Dest outer);
    void objectClassText(uchar byte);
    void objectDataText(uchar byte);
    void finishObject();
    void fieldInstructionKeyword(const ControlWord &word);
    void fieldRun(const QString &instruction, const QString &text);
    void closeFieldGroup();
    void fieldInstructionText(uchar byte);
    void shapeNameText(uchar byte);
    void shapeKeyword(const ControlWord &word);
    void listNumberKeyword(const ControlWord &word);
    void listTextKeyword(const ControlWord &word);
    void noteKeyword(const ControlWord &word);
    // The document's properties.
    void infoText(uchar byte);
    void infoKeyword(const ControlWord &word);
    void infoClose(Dest outer);
    void flushInfoBytes();
    void infoTimeKeyword(const ControlWord &word);
    void infoTimeClose(Dest outer);
    void appendChar(QChar c);
    void flushBytes();
    void flushText();
    void endParagraph();
    void splitParagraph();
    void pageBreak();
    void endCell();
    void endRow();
    void finishPicture();
    void commitFont();
    void flushFontBytes();
    void lose(const QString &part);
    int codepage() const;
    int footnoteMark();
    void footnoteMarkRun(int footnote, const QString &text);
    void closeNote(PartSpan &span);
    void closeLabel();
    int codepageOfFont(int fontNumber) const;
    int charFormatIndex(const CharState &state);
    int markFormatIndex();
    int blockFormatIndex();
    int blockFormatIndex(const ParaState &state);
    bool consumeUnicodeSkip();
    void addNumberLabel(Paragraph &paragraph);
    QString labelText(const Numbering &numbering, int number) const;
    QImage placeholder(int width, int height) const;
    QColor shadingColor(const ParaState &state) const;
    void insertParagraph(QTextCursor &cursor, const Paragraph &para, bool freshBlock);
    void insertRuns(QTextCursor &cursor, const Paragraph &para);
    size_t insertTable(QTextCursor &cursor, size_t first);
    void applyCellBorders(QTextTableCellFormat &format, const CellDef &cell) const;
    void applyCellPadding(QTextTableCellFormat &format, const RowDef &row, const CellDef &cell) const;

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_fragment;
    QTextCharFormat m_base;
    std::vector<Group> m_stack;
    bool m_rootClosed = false;
    bool m_incomplete = false; // the input ended before the document's group closed
    bool m_tooLong = false;
    bool m_tooDeep = false;
    bool m_part = false; // reading a header's, a footer's or a footnote's text
    qsizetype m_lastBrace = 0;
    std::vector<PartSpan> m_partSpans;

    // Document properties.
    PageSetup m_page;
    int m_defaultFont = 0;
    int m_ansiCodepage = 1252;
    int m_marginRight = 1800; // RTF's defaults
    int m_marginBottom = 1440;
    std::map<int, FontEntry> m_fonts;
    // Index 0: automatic. Kept as RGB words (4 bytes each), 0 for automatic.
    std::vector<QRgb> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_fontNumber = -1;
    QByteArray m_fontBytes;
    QString m_fontName;
    int m_fontCodepage = 0;
    QStringList m_lost;

    // Text in progress.
    QString m_text;
    QByteArray m_bytes;
    int m_bytesCodepage = 0;
    int m_skip = 0; // characters still to skip after \uN
    std::map<int, QStringDecoder> m_decoders;
    mutable int m_cachedFont = -2;
    mutable size_t m_cachedFontCount = 0;
    mutable int m_cachedAnsi = 0;
    mutable int m_cachedCodepage = 1252;
    Picture m_picture;
    // The embedded object whose group is open, and the first picture read inside it.
    bool m_inObject = false;
    Object m_object;
    size_t m_objectPicture = 0;
    bool m_paraKeywordSeen = false;
    bool m_pageBreakPending = false;
    qsizetype m_paragraphChars = 0; // characters in the paragraph in progress
    int m_footnotes = 0;
    bool m_markPending = false; // a footnote mark was read and no footnote took it yet
    // The run of the last footnote mark: its paragraph and its place there.
    size_t m_markParagraph = 0;
    size_t m_markRun = 0;
    int m_footnoteCount = 0; // footnotes and endnotes, each numbered on its own
    int m_endnoteCount = 0;
    int m_openNote = -1;         // the part span of the footnote whose group is open
    QString m_noteLabel;         // reading a footnote's text: its mark as it shows
    int m_sections = 0;          // sections ended so far: the first one's properties are the letter's
    bool m_sectionBreak = false; // a section ended since the last paragraph: the next starts a page

    int m_raiseSize = 0;   // \updnprop: the size of the raised text that follows, until \up or \dn
    int m_borderSide = -1; // the side of a table cell whose border the keywords that follow give
    static constexpr int ParagraphBorder = -2; // ... or a border of the paragraph
    // The document's properties: those read, and the one being read.
    DocumentInfo m_info;
    QByteArray m_infoName;
    QByteArray m_infoBytes;
    QString m_infoValue;
    DocumentInfo::Time m_infoTime;
    QByteArray m_keyword; // the control word being handled
    // Fields: the instruction being read, and the instructions of the fields read.
    QString m_fieldInstruction;
    bool m_fieldResultSeen = false;
    std::vector<QString> m_fields;
    // The field (1 + its index) whose result is being read, and the last one that showed anything.
    int m_resultField = 0;
    int m_shownField = 0;
    // Shapes: the name of the property being read, and whether the shape gave its picture.
    QString m_shapeName;
    bool m_shapeHasPicture = false;
    int m_shapeBox[4] = {0, 0, 0, 0}; // the shape's edges: left, top, right, bottom
    // Old-style numbering of the paragraph in progress, and the number it reached.
    Numbering m_numbering;
    bool m_labelSeen = false;
    qsizetype m_labelChars = -1; // the characters of the list label the paragraph starts with
    int m_number = 0;
    bool m_lastWasNumbered = false;
    // Tables: the row definition in force.
    RowDef m_rowDef;
    CellDef m_cellDef;

    // The result.
    std::vector<Paragraph> m_paragraphs{1};
    std::vector<RowDef> m_rows;
    std::vector<Picture> m_pictures;
    std::vector<Object> m_objects;
    std::vector<QTextCharFormat> m_charFormats;
    std::unordered_map<CharState, int, CharStateHash> m_charFormatIndex;
    std::vector<std::pair<ParaState, QTextBlockFormat>> m_blockFormats;
    std::unordered_multimap<size_t, int> m_blockFormatIndex;
    size_t m_runCount = 0;
    bool m_endedWithPar = false;
};

Group &Reader::changeTop()
{
    Group &g = m_stack.back();
    if (g.repeat == 0) {
        return g;
    }
    if (m_stack.size() >= size_t(MaxRtfDepth)) {
        m_tooDeep = true; // the read stops at once
        return g;
    }
    --g.repeat;
    Group copy = g;
    copy.repeat = 0;
    copy.part = -1;
    copy.object = false;
    copy.field = false;
    m_stack.push_back(std::move(copy));
    return m_stack.back();
}

RtfStatus Reader::parse()
{
    if (m_data.size() > MaxRtfSize) {
        return RtfStatus::TooLarge;
    }
    const qsizetype n = m_data.size();
    m_stack.reserve(64);
    if (m_fragment) {
        m_stack.push_back(Group{});
    } else if (m_part) {
        // startAsPart set the root group.
    } else {
        qsizetype start = 0;
        while (start < n && (m_data[start] == ' ' || m_data[start] == '\r' || m_data[start] == '\n' ||
                             m_data[start] == '\t')) {
            ++start;
        }
        if (!QByteArrayView(m_data).sliced(start).startsWith("{\\rtf")) {
            return RtfStatus::NotRtf;
        }
        m_pos = start;
        // A file's text starts at 12 points in the default font (RTF's defaults).
        CharState initial;
        initial.halfPoints = 24;
        initial.bold = initial.italic = initial.underline = initial.strike = initial.vertical = initial.caps =
            initial.outline = initial.shadow = 0;
        initial.spacing = 0;
        initial.underlineColor = 0;
        initial.color = 0;
        initial.background = 0;
        Group root;
        root.ch = initial;
        m_stack.push_back(root);
        // The root group's "{" is taken here: the stack's first entry stands for it.
        ++m_pos;
    }
    const char *d = m_data.constData();
    while (m_pos < n && !m_rootClosed) {
        const uchar c = uchar(d[m_pos]);
        switch (c) {
        case '{':
            flushText();
            m_lastBrace = m_pos;
            if (!openGroup()) {
                return RtfStatus::TooDeep;
            }
            ++m_pos;
            break;
        case '}':
            flushText();
            ++m_pos;
            if (!closeGroup()) {
                m_rootClosed = true;
            }
            break;
        case '\\': {
            const RtfStatus status = controlWord();
            if (status != RtfStatus::Ok) {
                return status;
            }
            break;
        }
        case '\r':
        case '\n': ++m_pos; break;
        case '*':
            // "{*\word" is "{\*\word" that lost its backslash: an optional destination, not text.
            if (m_pos == m_lastBrace + 1 && d[m_lastBrace] == '{' && m_pos + 1 < n && d[m_pos + 1] == '\\') {
                changeTop().starPending = true;
            } else {
                textByte(c);
            }
            ++m_pos;
            break;
        default:
            textByte(c);
            ++m_pos;
            break;
        }
        if (m_tooLong) {
            return RtfStatus::TooLong;
        }
        if (m_tooDeep) {
            return RtfStatus::TooDeep;
        }
    }
    if (!m_fragment && !m_part && !m_rootClosed) {
        m_incomplete = true; // truncated: the document's group never closed
    }
    flushText();
    // A picture or an object cut off is not shown: its data is not whole.
    if (top().dest == Dest::Picture && !m_incomplete) {
        finishPicture();
    }
    if (m_inObject && !m_incomplete) {
        finishObject();
    }
    if (m_incomplete && m_paragraphs.size() == 1 && m_paragraphs.back().runs.empty()) {
        return RtfStatus::Malformed; // nothing of the letter's text was read
    }
    // A table whose last cell was never closed still shows it.
    if (!m_paragraphs.back().runs.empty() && top().para.inTable) {
        endCell();
    }
    // A file's last paragraph mark ends its last paragraph; it does not open an empty one.
    if (!m_fragment && m_endedWithPar && m_paragraphs.size() > 1 && m_paragraphs.back().runs.empty() &&
        !m_paragraphs.back().inTable) {
        m_paragraphs.pop_back();
    } else {
        m_paragraphs.back().format = blockFormatIndex();
        m_paragraphs.back().markFormat = markFormatIndex();
    }
    return m_tooLong ? RtfStatus::TooLong : RtfStatus::Ok;
}

bool Reader::openGroup()
{
    Group &g = m_stack.back();
    if (g.starPending) {
        g.starPending = false; // "\*{" is not a destination mark
    }
    ++g.repeat;
    m_skip = 0;
    return !m_tooDeep;
}

// Returns false when the group closed was the document's own.
bool Reader::closeGroup()
{
    m_skip = 0;
    Group &g = m_stack.back();
    if (g.repeat > 0) {
        --g.repeat; // a group that changed nothing
        return true;
    }
    if (m_stack.size() <= 1) {
        return m_fragment || m_part; // a fragment's stray "}" is passed over
    }
    if (g.part >= 0) {
        PartSpan &span = m_partSpans[size_t(g.part)];
        span.end = m_pos - 1;
        if (span.footnote > 0) {
            closeNote(span);
        }
    }
    if (g.label) {
        closeLabel();
    }
    if (g.object) {
        finishObject();
    }
    if (g.field) {
        closeFieldGroup();
    }
    (this->*handlerOf(g.dest).close)(m_stack[m_stack.size() - 2].dest);
    m_stack.pop_back();
    return true;
}

RtfStatus Reader::controlWord()
{
    const char *d = m_data.constData();
    const qsizetype n = m_data.size();
    ++m_pos; // the backslash
    if (m_pos >= n) {
        return RtfStatus::Ok; // the input ends: a file's group is left open, and so incomplete
    }
    const uchar c = uchar(d[m_pos]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        const qsizetype start = m_pos;
        while (m_pos < n && ((d[m_pos] >= 'a' && d[m_pos] <= 'z') || (d[m_pos] >= 'A' && d[m_pos] <= 'Z'))) {
            ++m_pos;
        }
        const std::string_view word(d + start, size_t(std::min<qsizetype>(m_pos - start, 64)));
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        if (m_pos < n && d[m_pos] == '-' && m_pos + 1 < n && d[m_pos + 1] >= '0' && d[m_pos + 1] <= '9') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < n && d[m_pos] >= '0' && d[m_pos] <= '9') {
            hasParam = true;
            if (value < 100000000000LL) {
                value = value * 10 + (d[m_pos] - '0');
            }
            ++m_pos;
        }
        if (m_pos < n && d[m_pos] == ' ') {
            ++m_pos;
        }
        value = std::clamp<qint64>(negative ? -value : value, -2000000000LL, 2000000000LL);
        if (word == "bin" && hasParam) {
            // Raw bytes follow: they belong to a picture, or are passed over.
            const qsizetype count = std::clamp<qint64>(value, 0, n - m_pos);
            if (top().dest == Dest::Picture) {
                m_picture.data.append(d + m_pos, count);
            }
            m_pos += count;
            if (top().starPending) {
                changeTop().starPending = false;
            }
            return RtfStatus::Ok;
        }
        keyword(word, hasParam, int(value));
        return RtfStatus::Ok;
    }
    ++m_pos;
    switch (c) {
    case '\'': {
        auto hex = [](char h) {
            if (h >= '0' && h <= '9') {
                return h - '0';
            }
            if (h >= 'a' && h <= 'f') {
                return h - 'a' + 10;
            }
            if (h >= 'A' && h <= 'F') {
                return h - 'A' + 10;
            }
            return -1;
        };
        const int hi = m_pos < n ? hex(d[m_pos]) : -1;
        const int lo = m_pos + 1 < n ? hex(d[m_pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            if (m_pos + 1 >= n) {
                m_pos = n; // the input's end cut the escape off
            }
            return RtfStatus::Ok; // a damaged escape is passed over
        }
        m_pos += 2;
        if (m_skip > 0) {
            --m_skip;
            return RtfStatus::Ok;
        }
        (this->*handlerOf(top().dest).escaped)(uchar(hi * 16 + lo));
        return RtfStatus::Ok;
    }
    case '*': changeTop().starPending = true; return RtfStatus::Ok;
    case '\\':
    case '{':
    case '}': textByte(c); return RtfStatus::Ok;
    case '~':
        if (top().dest == Dest::Text && !consumeUnicodeSkip()) {
            appendChar(QChar(0x00A0));
        }
        return RtfStatus::Ok;
    case '_':
        if (top().dest == Dest::Text && !consumeUnicodeSkip()) {
            appendChar(QChar(0x2011));
        }
        return RtfStatus::Ok;
    case '-': // a soft hyphen: shown only where a line breaks at it
        if (top().dest == Dest::Text && !consumeUnicodeSkip()) {
            appendChar(QChar(0x00AD));
        }
        return RtfStatus::Ok;
    case '\r':
    case '\n': keyword("par", false, 0); return RtfStatus::Ok;
    default:
        consumeUnicodeSkip(); // "\|", "\:" and the like: nothing to show
        return RtfStatus::Ok;
    }
}

bool Reader::consumeUnicodeSkip()
{
    if (m_skip > 0) {
        --m_skip;
        return true;
    }
    return false;
}

void Reader::lose(const QString &part)
{
    if (!m_lost.contains(part)) {
        m_lost.append(part);
    }
}

// Destination keywords: what the group they open holds.
void Reader::openDestination(Kw kw)
{
    const Dest outer = top().dest;
    const bool inBody = outer == Dest::Text;
    auto set = [&](Dest dest) {
        if (top().dest != dest) {
            changeTop().dest = dest;
        }
    };
    switch (kw) {
    case Kw::FontTable:
        set(Dest::FontTable);
        m_fontNumber = -1;
        return;
    case Kw::ColorTable:
        set(Dest::ColorTable);
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case Kw::Pict:
        if (inBody || outer == Dest::ShapePicture) {
            set(Dest::Picture);
            m_picture = Picture{};
        } else {
            set(Dest::Skip);
        }
        return;
    case Kw::SkipDest: set(Dest::Skip); return;
    case Kw::TextDest: return;
    case Kw::Header:
    case Kw::Footer:
    case Kw::Footnote:
        // The part's text is read on its own once the whole file has read.
        if (inBody && !m_fragment && !m_part && m_partSpans.size() < 10000) {
            set(kw == Kw::Footnote ? Dest::Note : Dest::Skip);
            PartSpan span;
            span.destination = m_keyword;
            span.format = top().ch;
            span.format.tag = span.format.tagSerial = span.format.field = span.format.footnoteMark = 0;
            span.start = m_pos;
            span.laterSection = kw != Kw::Footnote && m_sections > 0;
            if (kw == Kw::Footnote) {
                span.footnote = footnoteMark();
                m_openNote = int(m_partSpans.size());
            }
            changeTop().part = int(m_partSpans.size());
            m_partSpans.push_back(span);
        } else {
            set(Dest::Skip);
            if (inBody) {
                lose(kw == Kw::Header ? u"headers"_s : kw == Kw::Footer ? u"footers"_s : u"footnotes"_s);
            }
        }
        return;
    case Kw::Info: set(inBody && !m_part ? Dest::Info : Dest::Skip); return;
    case Kw::InfoText:
        if (outer == Dest::Info) {
            set(Dest::InfoText);
            m_infoName = m_keyword;
            m_infoBytes.clear();
            m_infoValue.clear();
        } else {
            set(Dest::Skip);
        }
        return;
    case Kw::InfoTime:
        if (outer == Dest::Info) {
            set(Dest::InfoTime);
            m_infoName = m_keyword;
            m_infoTime = {};
        } else {
            set(Dest::Skip);
        }
        return;
    case Kw::Bookmark:
        if (inBody) {
            lose(u"bookmarks"_s);
        }
        set(Dest::Skip);
        return;
    case Kw::Annotation:
        if (inBody) {
            lose(u"comments"_s);
        }
        set(Dest::Skip);
        return;
    case Kw::TextBox:
        if (outer != Dest::Skip) {
            lose(u"text boxes"_s);
        }
        set(Dest::Skip);
        return;
    case Kw::DrawingObject:
        if (inBody) {
            lose(u"drawings"_s);
        }
        set(Dest::Skip);
        return;
    case Kw::Object:
        // Its own control words, class and data are kept with the picture its result shows.
        if (inBody && !m_inObject) {
            changeTop().object = true;
            m_inObject = true;
            m_object = Object{};
            m_objectPicture = m_pictures.size();
        }
        return;
    case Kw::ObjectClass: set(inBody && m_inObject ? Dest::ObjectClass : Dest::Skip); return;
    case Kw::ObjectData:
        if (inBody && m_inObject) {
            set(Dest::ObjectData);
        } else {
            if (inBody) {
                lose(u"embedded objects (their pictures are kept)"_s);
            }
            set(Dest::Skip);
        }
        return;
    case Kw::Field:
        if (inBody) {
            m_fieldInstruction.clear();
            m_fieldResultSeen = false;
            m_resultField = 0;
            changeTop().field = true;
        }
        return;
    case Kw::FieldInstruction: set(inBody ? Dest::FieldInstruction : Dest::Skip); return;
    case Kw::FieldResult:
        if (inBody) {
            m_fieldResultSeen = true;
            QString instruction = m_fieldInstruction.trimmed();
            m_fieldInstruction.clear();
            if (!instruction.isEmpty() && m_fields.size() < 1000000) {
                m_fields.push_back(std::move(instruction));
                changeTop().ch.field = int(m_fields.size());
                m_resultField = int(m_fields.size());
            }
        }
        return;
    case Kw::Shape:
        if (inBody) {
            m_shapeHasPicture = false;
            std::fill(std::begin(m_shapeBox), std::end(m_shapeBox), 0);
        }
        return;
    case Kw::ShapeInstruction: set(inBody ? Dest::ShapeInstruction : Dest::Skip); return;
    case Kw::ShapeName:
        if (outer == Dest::ShapeInstruction) {
            m_shapeName.clear();
            set(Dest::ShapeName);
        } else {
            set(Dest::Skip);
        }
        return;
    case Kw::ShapeValue:
        // A shape's picture (property "pib") is shown in its place in the text.
        set(outer == Dest::ShapeInstruction && m_shapeName == u"pib"_s ? Dest::ShapePicture : Dest::Skip);
        return;
    case Kw::ShapeResult: set(inBody && !m_shapeHasPicture ? Dest::Text : Dest::Skip); return;
    case Kw::NonShapePict: set(Dest::Skip); return;
    case Kw::ListText:
        if (inBody) {
            lose(listsNotKept());
            m_labelSeen = true;
            // A label that shows nothing (some word processors write the number only as the
            // paragraph's numbering) gives way to the label that numbering makes.
            if (m_paragraphChars == 0 && m_paragraphs.back().runs.empty()) {
                changeTop().label = true;
            }
        }
        return;
    case Kw::Pn:
        if (inBody) {
            lose(listsNotKept());
            m_numbering = Numbering{};
            m_numbering.kind = Numbering::Number;
            set(Dest::ListNumber);
        } else {
            set(Dest::Skip);
        }
        return;
    case Kw::PnTextBefore: set(outer == Dest::ListNumber ? Dest::ListTextBefore : Dest::Skip); return;
    case Kw::PnTextAfter: set(outer == Dest::ListNumber ? Dest::ListTextAfter : Dest::Skip); return;
    default: break;
    }
}

// The number of the footnote whose group comes now: the mark just read, or a new one.
int Reader::footnoteMark()
{
    flushText();
    if (m_markPending) {
        m_markPending = false;
        return m_footnotes;
    }
    // A footnote without an automatic mark before it gets one.
    const CharState saved = top().ch;
    changeTop().ch.vertical = 1;
    footnoteMarkRun(++m_footnotes, QString::number(m_footnoteCount + 1));
    changeTop().ch = saved;
    return m_footnotes;
}

// A footnote's mark, as a run of its own; its text is the mark's label until its footnote says
// whether it is an endnote.
void Reader::footnoteMarkRun(int footnote, const QString &text)
{
    flushText();
    CharState state = top().ch;
    state.footnoteMark = footnote;
    m_text = text;
    const CharState saved = top().ch;
    changeTop().ch = state;
    flushText();
    changeTop().ch = saved;
    m_markParagraph = m_paragraphs.size() - 1;
    m_markRun = m_paragraphs.back().runs.size() - 1; // none when the mark was hidden
}

// A field the letter gives no text for: a run of its own that shows `text` and keeps the field, so
// that a save writes it back.
void Reader::fieldRun(const QString &instruction, const QString &text)
{
    if (m_fields.size() >= 1000000) {
        return;
    }
    flushText();
    m_fields.push_back(instruction);
    CharState state = top().ch;
    state.field = int(m_fields.size());
    m_text = text;
    const CharState saved = top().ch;
    changeTop().ch = state;
    flushText();
    changeTop().ch = saved;
}

// A footnote's group ends: it is numbered among the footnotes or the endnotes, and its mark shows
// that number.
void Reader::closeNote(PartSpan &span)
{
    m_openNote = -1;
    span.label = span.endnote ? noteLabel(m_page.endnoteNumbering, ++m_endnoteCount)
                              : noteLabel(m_page.footnoteNumbering, ++m_footnoteCount);
    if (m_markParagraph < m_paragraphs.size() && m_markRun < m_paragraphs[m_markParagraph].runs.size()) {
        Run &mark = m_paragraphs[m_markParagraph].runs[m_markRun];
        if (mark.picture < 0 &&
            m_charFormats[size_t(mark.format)].intProperty(FootnoteMarkProperty) == span.footnote) {
            m_paragraphChars += span.label.size() - mark.text.size();
            mark.text = span.label;
        }
    }
}

// A footnote's group as the body passes over it: only whether it is an endnote counts.
void Reader::noteKeyword(const ControlWord &w)
{
    if (w.kw == Kw::FtnAlt && m_openNote >= 0) {
        m_partSpans[size_t(m_openNote)].endnote = true;
    }
}

// A list label at a paragraph's start ends: how many characters it took.
void Reader::closeLabel()
{
    flushText();
    m_labelChars = m_paragraphChars;
}

// ---- document properties ------------------------------------------------------------------------

// Text of a property: bytes of the document's code page, or \u characters.
void Reader::infoText(uchar byte)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if ((byte >= 0x20 || byte == '\t') && byte != 0x7F && m_infoBytes.size() < 4096) {
        m_infoBytes.append(char(byte));
    }
}

void Reader::flushInfoBytes()
{
    if (!m_infoBytes.isEmpty()) {
        QStringDecoder decoder(codecName(m_ansiCodepage).toLatin1().constData());
        m_infoValue += decoder.isValid() ? decoder.decode(m_infoBytes) : QString::fromLatin1(m_infoBytes);
        m_infoBytes.clear();
    }
}

void Reader::infoKeyword(const ControlWord &w)
{
    switch (w.kw) {
    case Kw::U: {
        flushInfoBytes();
        const int code = w.param < 0 ? w.param + 65536 : w.param;
        if (code > 0 && code <= 0xFFFF && isTextCharacter(char16_t(code)) && m_infoValue.size() < 4096) {
            m_infoValue += QChar(char16_t(code));
        }
        m_skip = top().unicodeSkip;
        return;
    }
    case Kw::Uc: changeTop().unicodeSkip = std::clamp(w.param, 0, 10); return;
    case Kw::Par:
    case Kw::Line: m_infoBytes.append(' '); return;
    default: return;
    }
}

void Reader::infoClose(Dest outer)
{
    if (outer == Dest::InfoText) {
        return; // a group inside the property
    }
    flushInfoBytes();
    m_infoValue.removeIf([](QChar c) { return !isTextCharacter(c.unicode()); });
    const QString value = m_infoValue.trimmed().left(4096);
    m_infoValue.clear();
    if (value.isEmpty() || m_info.texts.size() >= 64) {
        return;
    }
    for (auto &[name, text] : m_info.texts) {
        if (name == m_infoName) {
            text = value; // the last of a property given twice
            return;
        }
    }
    m_info.texts.emplace_back(m_infoName, value);
}

void Reader::infoTimeKeyword(const ControlWord &w)
{
    switch (w.kw) {
    case Kw::Yr: m_infoTime.year = std::clamp(w.param, 0, 9999); return;
    case Kw::Mo: m_infoTime.month = std::clamp(w.param, 0, 12); return;
    case Kw::Dy: m_infoTime.day = std::clamp(w.param, 0, 31); return;
    case Kw::Hr: m_infoTime.hour = std::clamp(w.param, 0, 23); return;
    case Kw::Min: m_infoTime.minute = std::clamp(w.param, 0, 59); return;
    default: return;
    }
}

// Only the time the letter was made is kept: the others would be untrue once it is saved again.
void Reader::infoTimeClose(Dest outer)
{
    if (outer != Dest::InfoTime && m_infoName == "creatim" && m_infoTime.year > 0) {
        m_info.created = m_infoTime;
    }
}

// ---- control words ----------------------------------------------------------------------------

void Reader::keyword(std::string_view word, bool hasParam, int param)
{
    m_keyword = QByteArray(word.data(), qsizetype(word.size()));
    const Keyword found = lookupKeyword(word);
    const bool star = top().starPending;
    if (star) {
        changeTop().starPending = false;
    }
    if (found.cls == KwClass::Unknown) {
        if (star) {
            changeTop().dest = Dest::Skip; // an optional destination we do not know
        } else if (top().object && top().dest == Dest::Text &&
                   (word.starts_with("obj") || word.starts_with("rslt")) && m_object.header.size() < 4096) {
            // An embedded object's own control words (\objemb, \objw, \rsltpict...), kept as they came.
            m_object.header += '\\' + m_keyword;
            if (hasParam) {
                m_object.header += QByteArray::number(param);
            }
        }
        if (top().dest == Dest::Text && m_skip > 0) {
            --m_skip;
        }
        return;
    }
    if (found.cls == KwClass::Destination) {
        flushText();
        openDestination(found.kw);
        return;
    }
    (this->*handlerOf(top().dest).keyword)(ControlWord{found.kw, found.cls, word, hasParam, param});
}

void Reader::textByte(uchar byte)
{
    (this->*handlerOf(top().dest).text)(byte);
}

// Each destination's handler. A destination added to Dest gets its entry here; the compiler
// names any that has none.
const Reader::Handler &Reader::handlerOf(Dest dest)
{
    static const Handler body{&Reader::bodyKeyword, &Reader::textBytes, &Reader::escapedBytes,
                              &Reader::noClose};
    static const Handler fontTable{&Reader::fontTableKeyword, &Reader::fontTableText,
                                   &Reader::fontTableEscaped, &Reader::fontTableClose};
    static const Handler colorTable{&Reader::colorTableKeyword, &Reader::colorTableText, &Reader::ignoreByte,
                                    &Reader::colorTableClose};
    static const Handler picture{&Reader::pictureKeyword, &Reader::pictureText, &Reader::ignoreByte,
                                 &Reader::pictureClose};
    static const Handler fieldInstruction{&Reader::fieldInstructionKeyword, &Reader::fieldInstructionText,
                                          &Reader::fieldInstructionText, &Reader::noClose};
    static const Handler shapeName{&Reader::ignoreKeyword, &Reader::shapeNameText, &Reader::shapeNameText,
                                   &Reader::noClose};
    static const Handler listNumber{&Reader::listNumberKeyword, &Reader::ignoreByte, &Reader::ignoreByte,
                                    &Reader::noClose};
    static const Handler listText{&Reader::listTextKeyword, &Reader::textBytes, &Reader::escapedBytes,
                                  &Reader::noClose};
    static const Handler note{&Reader::noteKeyword, &Reader::ignoreByte, &Reader::ignoreByte,
                              &Reader::noClose};
    static const Handler infoText{&Reader::infoKeyword, &Reader::infoText, &Reader::infoText,
                                  &Reader::infoClose};
    static const Handler infoTime{&Reader::infoTimeKeyword, &Reader::ignoreByte, &Reader::ignoreByte,
                                  &Reader::infoTimeClose};
    static const Handler objectClass{&Reader::ignoreKeyword, &Reader::objectClassText, &Reader::ignoreByte,
                                     &Reader::noClose};
    static const Handler objectData{&Reader::ignoreKeyword, &Reader::objectDataText, &Reader::ignoreByte,
                                    &Reader::noClose};
    static const Handler shapeInstruction{&Reader::shapeKeyword, &Reader::ignoreByte, &Reader::ignoreByte,
                                          &Reader::noClose};
    static const Handler ignored{&Reader::ignoreKeyword, &Reader::ignoreByte, &Reader::ignoreByte,
                                 &Reader::noClose};
    switch (dest) {
    case Dest::Text: return body;
    case Dest::FontTable: return fontTable;
    case Dest::ColorTable: return colorTable;
    case Dest::Picture: return picture;
    case Dest::FieldInstruction: return fieldInstruction;
    case Dest::ShapeName: return shapeName;
    case Dest::ListNumber: return listNumber;
    case Dest::ListTextBefore:
    case Dest::ListTextAfter: return listText;
    case Dest::Note: return note;
    case Dest::InfoText: return infoText;
    case Dest::InfoTime: return infoTime;
    case Dest::ObjectClass: return objectClass;
    case Dest::ObjectData: return objectData;
    case Dest::Info: // its properties open groups of their own
    case Dest::Skip:
    case Dest::ShapeInstruction: // its edges; its picture property is read in a group of its own
        return shapeInstruction;
    case Dest::ShapePicture: // its \pict opens the picture
        return ignored;
    }
    return ignored;
}

void Reader::ignoreKeyword(const ControlWord &) {}

void Reader::ignoreByte(uchar) {}

void Reader::noClose(Dest) {}

// ---- body text ------------------------------------------------------------------------------------

void Reader::bodyKeyword(const ControlWord &w)
{
    // The run so far keeps the format it was typed in.
    flushText();
    if (m_skip > 0 && w.kw != Kw::Par) {
        --m_skip;
        return;
    }
    switch (w.cls) {
    case KwClass::Document: documentKeyword(w); return;
    case KwClass::Break: breakKeyword(w); return;
    case KwClass::Special: specialCharacter(w); return;
    case KwClass::Row: rowKeyword(w); return;
    case KwClass::Paragraph: paragraphKeyword(w); return;
    case KwClass::Character: characterKeyword(w); return;
    default: return; // a keyword of another destination's
    }
}

void Reader::documentKeyword(const ControlWord &w)
{
    const int param = w.param;
    switch (w.kw) {
    case Kw::Deff: m_defaultFont = param; return;
    case Kw::AnsiCpg:
        if (param > 0) {
            m_ansiCodepage = param;
        }
        return;
    case Kw::Mac: m_ansiCodepage = 10000; return;
    case Kw::Pc: m_ansiCodepage = 437; return;
    case Kw::Pca: m_ansiCodepage = 850; return;
    case Kw::DefTab:
        if (param > 0) {
            m_page.defaultTab = std::min(param, MaxLength);
        }
        return;
    case Kw::FacingP: m_page.facingPages = w.on(); return;
    case Kw::FootnoteNumbering:
    case Kw::EndnoteNumbering: {
        // ftnnar, aftnnrlc, sftnnalc, ...: the numbering's kind follows "ftnn".
        const std::string_view kind = w.word.substr(w.word.find("ftnn") + 4);
        const NoteNumbering numbering = kind == "alc"   ? NoteNumbering::LowerAlpha
                                        : kind == "auc" ? NoteNumbering::UpperAlpha
                                        : kind == "rlc" ? NoteNumbering::LowerRoman
                                        : kind == "ruc" ? NoteNumbering::UpperRoman
                                        : kind == "chi" ? NoteNumbering::Symbols
                                                        : NoteNumbering::Arabic;
        (w.kw == Kw::FootnoteNumbering ? m_page.footnoteNumbering : m_page.endnoteNumbering) = numbering;
        return;
    }
    case Kw::Cols:
        if (param > 1) {
            lose(u"columns of text"_s);
        }
        return;
    default: break;
    }
    // The first section's properties are the letter's. A later section that starts a page of
    // another size or margins is not kept so: the whole letter has the first one's page.
    if (m_sections > 0) {
        if (pageValue(w.kw) != nullptr && *pageValue(w.kw) != pageParameter(w)) {
            lose(u"the page size and margins of later sections (the whole letter takes its first "
                 u"section's page)"_s);
        }
        if (w.kw == Kw::SbkNone && m_sectionBreak) {
            m_pageBreakPending = false; // the section goes on on the same page
        }
        return;
    }
    if (int *value = pageValue(w.kw)) {
        *value = pageParameter(w);
        return;
    }
    switch (w.kw) {
    case Kw::Sectd:
        m_page.headerY = m_page.footerY = 720;
        m_page.titlePage = false;
        return;
    case Kw::HeaderY: m_page.headerY = std::clamp(param, 0, MaxLength); return;
    case Kw::FooterY: m_page.footerY = std::clamp(param, 0, MaxLength); return;
    case Kw::TitlePg: m_page.titlePage = w.on(); return;
    default: return;
    }
}

// The page size or margin a document keyword sets (its paper or its first section's), or null.
int *Reader::pageValue(Kw kw)
{
    switch (kw) {
    case Kw::PaperW: return &m_page.paperWidth;
    case Kw::PaperH: return &m_page.paperHeight;
    case Kw::MargL: return &m_page.marginLeft;
    case Kw::MargT: return &m_page.marginTop;
    case Kw::MargR: return &m_marginRight;
    case Kw::MargB: return &m_marginBottom;
    default: return nullptr;
    }
}

// The value a page keyword gives: a paper's side is never empty.
int Reader::pageParameter(const ControlWord &w)
{
    const bool paper = w.kw == Kw::PaperW || w.kw == Kw::PaperH;
    if (paper && w.param <= 0) {
        return *pageValue(w.kw);
    }
    return std::clamp(w.param, 0, MaxLength);
}

void Reader::breakKeyword(const ControlWord &w)
{
    switch (w.kw) {
    case Kw::Sect:
        // A section's end ends the paragraph in progress (not one that a \par before it ended),
        // and the next section starts a new page unless it says it goes on (\sbknone).
        ++m_sections;
        flushText();
        if (!m_paragraphs.back().runs.empty() || top().para.inTable) {
            m_skip = 0;
            endParagraph();
        }
        m_pageBreakPending = true;
        m_sectionBreak = true;
        m_paraKeywordSeen = true;
        return;
    case Kw::Par:
        m_skip = 0;
        endParagraph();
        return;
    case Kw::Page: pageBreak(); return;
    case Kw::Line: appendChar(QChar::LineSeparator); return;
    case Kw::Tab:
    case Kw::NestCell: appendChar(u'\t'); return;
    case Kw::NestRow:
        if (top().para.nest > 1 || top().para.inTable) {
            endParagraph(); // a table inside a cell reads as one line per row
        }
        return;
    case Kw::Cell: endCell(); return;
    case Kw::Row: endRow(); return;
    default: return;
    }
}

void Reader::specialCharacter(const ControlWord &w)
{
    switch (w.kw) {
    case Kw::ChFtn:
        // A footnote's automatic mark, as a run of its own.
        if (m_part) {
            // Its own text starts with it.
            footnoteMarkRun(-1, m_noteLabel.isEmpty() ? QString::number(m_footnotes) : m_noteLabel);
            return;
        }
        footnoteMarkRun(++m_footnotes, QString::number(m_footnoteCount + 1));
        m_markPending = true;
        return;
    case Kw::ChPgn:
        if (top().dest == Dest::Text) {
            fieldRun(u"PAGE"_s, u"1"_s);
        }
        return;
    case Kw::EmDash: appendChar(QChar(0x2014)); return;
    case Kw::EnDash: appendChar(QChar(0x2013)); return;
    case Kw::Bullet: appendChar(QChar(0x2022)); return;
    case Kw::LQuote: appendChar(QChar(0x2018)); return;
    case Kw::RQuote: appendChar(QChar(0x2019)); return;
    case Kw::LDblQuote: appendChar(QChar(0x201C)); return;
    case Kw::RDblQuote: appendChar(QChar(0x201D)); return;
    case Kw::EmSpace: appendChar(QChar(0x2003)); return;
    case Kw::EnSpace: appendChar(QChar(0x2002)); return;
    case Kw::U: {
        int code = w.param;
        if (code < 0) {
            code += 65536;
        }
        if (code >= 0 && code <= 0xFFFF) {
            const auto font = m_fonts.find(top().ch.font < 0 ? m_defaultFont : top().ch.font);
            char16_t c = char16_t(code);
            // A symbol font's codes, as they are or moved to U+F0xx, stand for its pictures.
            if (font != m_fonts.end() && font->second.symbol != SymbolFont::None &&
                ((c >= 0xF020 && c <= 0xF0FF) || (c >= 0x20 && c <= 0xFF))) {
                c = symbolToUnicode(font->second.symbol, c);
            }
            if (c == 0x2029) {
                c = QChar::LineSeparator;
            }
            if (isTextCharacter(c) || c == QChar::LineSeparator) {
                appendChar(QChar(c));
            }
        }
        m_skip = top().unicodeSkip;
        return;
    }
    default: return;
    }
}

void Reader::rowKeyword(const ControlWord &w)
{
    const int param = w.param;
    switch (w.kw) {
    case Kw::Trowd:
        m_rowDef = RowDef{};
        m_cellDef = CellDef{};
        m_borderSide = -1;
        return;
    case Kw::TrLeft: m_rowDef.left = std::clamp(param, -MaxLength, MaxLength); return;
    case Kw::TrRh:
        if (param != 0) {
            lose(u"table row heights"_s);
        }
        return;
    case Kw::ParaBorder: m_borderSide = ParagraphBorder; return;
    case Kw::CellX:
        if (m_rowDef.cells.size() < 64) {
            m_cellDef.right = std::clamp(param, -MaxLength, 2 * MaxLength);
            m_rowDef.cells.push_back(m_cellDef);
        }
        m_cellDef = CellDef{};
        m_borderSide = -1;
        return;
    case Kw::ClMgf: m_cellDef.mergeFirst = true; return;
    case Kw::ClMrg: m_cellDef.mergeLeft = true; return;
    case Kw::ClVmgf: m_cellDef.vmergeFirst = true; return;
    case Kw::ClVmrg: m_cellDef.vmergeUp = true; return;
    case Kw::ClCbPat: m_cellDef.shading = std::max(0, param); return;
    // A border keyword names the side; the style, width and colour of its border follow.
    case Kw::ClBorderTop: m_borderSide = 0; return;
    case Kw::ClBorderLeft: m_borderSide = 1; return;
    case Kw::ClBorderBottom: m_borderSide = 2; return;
    case Kw::ClBorderRight: m_borderSide = 3; return;
    case Kw::OtherBorder: m_borderSide = -1; return;
    case Kw::BorderStyle: {
        const bool none = w.word == "brdrnone" || w.word == "brdrnil";
        if (m_borderSide >= 0) {
            m_cellDef.borders[m_borderSide].style =
                none ? QByteArray() : QByteArray(w.word.data(), qsizetype(w.word.size()));
        } else if (m_borderSide == ParagraphBorder && !none) {
            lose(u"paragraph borders"_s);
        }
        return;
    }
    case Kw::BorderWidth:
        if (m_borderSide >= 0) {
            m_cellDef.borders[m_borderSide].width = std::clamp(param, 0, 255);
        }
        return;
    case Kw::BorderColor:
        if (m_borderSide >= 0) {
            m_cellDef.borders[m_borderSide].color = std::max(0, param);
        }
        return;
    case Kw::TrGaph: m_rowDef.gap = std::clamp(param, 0, MaxLength); return;
    case Kw::TrPadding: m_rowDef.padding[paddingSide(w.word)] = std::clamp(param, 0, MaxLength); return;
    case Kw::ClPadding: m_cellDef.padding[paddingSide(w.word)] = std::clamp(param, 0, MaxLength); return;
    case Kw::PaddingUnit:
        (w.word.starts_with("cl") ? m_cellDef.paddingUnit : m_rowDef.paddingUnit)[paddingSide(w.word)] =
            param;
        return;
    case Kw::CellTextFlow:
        m_cellDef.textFlow =
            w.word == "cltxlrtb" ? QByteArray() : QByteArray(w.word.data(), qsizetype(w.word.size()));
        return;
    default: return;
    }
}

void Reader::paragraphKeyword(const ControlWord &w)
{
    const int param = w.param;
    ParaState &para = changeTop().para;
    // Whether the keyword sets the paragraph's own format (a fragment that sets none keeps the
    // format of the paragraph it goes into).
    bool format = true;
    switch (w.kw) {
    case Kw::Pard:
        para = ParaState{};
        m_numbering = Numbering{};
        break;
    case Kw::InTbl:
        para.inTable = true;
        format = false;
        break;
    case Kw::Itap:
        para.nest = std::clamp(param, 0, 1000);
        para.inTable = para.nest > 0;
        format = false;
        break;
    case Kw::PageBB: para.pageBreakBefore = w.on(); break;
    case Kw::RtlPar: para.rightToLeft = true; break;
    case Kw::LtrPar: para.rightToLeft = false; break;
    case Kw::Ql: para.align = 0; break;
    case Kw::Qr: para.align = 1; break;
    case Kw::Qc: para.align = 2; break;
    case Kw::Qj: para.align = 3; break;
    case Kw::Li: para.leftIndent = std::clamp(param, -MaxLength, MaxLength); break;
    case Kw::Ri: para.rightIndent = std::clamp(param, -MaxLength, MaxLength); break;
    case Kw::Fi: para.firstIndent = std::clamp(param, -MaxLength, MaxLength); break;
    case Kw::Sb: para.spaceBefore = std::clamp(param, 0, MaxLength); break;
    case Kw::Sa: para.spaceAfter = std::clamp(param, 0, MaxLength); break;
    case Kw::Sl: para.lineSpacing = std::clamp(param, -MaxLength, MaxLength); break;
    case Kw::SlMult: para.lineMultiple = w.on(); break;
    case Kw::CbPat: para.shading = std::max(0, param); break;
    case Kw::CfPat: para.shadingPattern = std::max(0, param); break;
    case Kw::Shading: para.shadingPercent = std::clamp(param, 0, 10000); break;
    case Kw::Tqc:
    case Kw::Tqr:
    case Kw::Tqdec:
    case Kw::Tb: // a bar, not a stop
        para.nextTabType = w.kw == Kw::Tqc     ? QTextOption::CenterTab
                           : w.kw == Kw::Tqr   ? QTextOption::RightTab
                           : w.kw == Kw::Tqdec ? QTextOption::DelimiterTab
                                               : QTextOption::LeftTab;
        format = false;
        break;
    case Kw::TabLeader:
        lose(u"tab leaders (the dots or lines before a tab's text)"_s);
        format = false;
        break;
    case Kw::Tx:
        if (para.tabs.size() < 256) {
            QTextOption::Tab tab;
            tab.position = std::clamp(param, 0, MaxLength);
            tab.type = para.nextTabType;
            if (tab.type == QTextOption::DelimiterTab) {
                tab.delimiter = u'.';
            }
            para.tabs.append(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        break;
    default: format = false; break;
    }
    m_paraKeywordSeen = m_paraKeywordSeen || format;
}

void Reader::characterKeyword(const ControlWord &w)
{
    const int param = w.param;
    const bool on = w.on();
    Group &g = changeTop();
    CharState &ch = g.ch;
    switch (w.kw) {
    case Kw::Plain: {
        const int tag = ch.tag;
        const int serial = ch.tagSerial;
        const int field = ch.field;
        ch = CharState{};
        if (!m_fragment) {
            ch.halfPoints = 24;
            ch.bold = ch.italic = ch.underline = ch.strike = ch.vertical = ch.caps = ch.outline = ch.shadow =
                0;
            ch.spacing = 0;
            ch.underlineColor = 0;
            ch.color = 0;
            ch.background = 0;
        }
        ch.tag = tag;
        ch.tagSerial = serial;
        ch.field = field;
        break;
    }
    case Kw::F: ch.font = param; break;
    case Kw::Fs:
        if (param > 0) {
            ch.halfPoints = std::min(param, 3276);
        }
        break;
    case Kw::B: ch.bold = on ? 1 : 0; break;
    case Kw::I: ch.italic = on ? 1 : 0; break;
    case Kw::Ul: ch.underline = on ? underlineKind(w.word) : 0; break;
    case Kw::UlNone: ch.underline = 0; break;
    case Kw::UlColor: ch.underlineColor = std::max(0, param); break;
    case Kw::Strike: ch.strike = on ? 1 : 0; break;
    case Kw::StrikeDouble: ch.strike = qint8(on ? 2 : ch.strike == 2 ? 0 : ch.strike); break;
    case Kw::Outline: ch.outline = on ? 1 : 0; break;
    case Kw::Shadow: ch.shadow = on ? 1 : 0; break;
    case Kw::Expand: ch.spacing = std::clamp(param, -MaxLength / 5, MaxLength / 5) * 5; break;
    case Kw::ExpandTwips: ch.spacing = std::clamp(param, -MaxLength, MaxLength); break;
    case Kw::Lang: ch.language = std::clamp(param, 0, 0xFFFF); break;
    case Kw::LangFe: ch.eastAsianLanguage = std::clamp(param, 0, 0xFFFF); break;
    case Kw::ALang: ch.complexLanguage = std::clamp(param, 0, 0xFFFF); break;
    case Kw::Super:
        ch.vertical = on ? 1 : 0;
        ch.raise = ch.raiseSize = 0;
        break;
    case Kw::Sub:
        ch.vertical = on ? 2 : 0;
        ch.raise = ch.raiseSize = 0;
        break;
    case Kw::NoSuperSub:
        ch.vertical = 0;
        ch.raise = ch.raiseSize = 0;
        break;
    case Kw::Up:
    case Kw::Dn: {
        // Raised or lowered by so many half points (6 when it does not say), at the size that
        // \updnprop gave just before, else at its own.
        const int by = std::clamp(w.hasParam ? param : 6, 0, 3276);
        ch.vertical = 0;
        ch.raise = w.kw == Kw::Up ? by : -by;
        ch.raiseSize = by != 0 && m_raiseSize != 10000 ? m_raiseSize : 0;
        m_raiseSize = 0;
        break;
    }
    case Kw::UpDnProp: m_raiseSize = std::clamp(param, 0, 10000); break;
    case Kw::SmallCaps: ch.caps = qint8(on ? 1 : ch.caps == 1 ? 0 : ch.caps); break;
    case Kw::Caps: ch.caps = qint8(on ? 2 : ch.caps == 2 ? 0 : ch.caps); break;
    case Kw::Cf: ch.color = std::max(0, param); break;
    case Kw::Highlight:
    case Kw::Cb: ch.background = std::max(0, param); break;
    case Kw::V: ch.hidden = on; break;
    case Kw::Uc: g.unicodeSkip = std::clamp(param, 0, 10); break;
    // \af names the font of the text of the kind named before it: the font of left-to-right text
    // of the code page's two halves is the run's font; the run keeps the fonts of its East Asian
    // and of its right-to-left text beside it.
    case Kw::LoCh:
    case Kw::HiCh: g.associated = 0; break;
    case Kw::DbCh: g.associated = 1; break;
    case Kw::RtlCh: g.associated = 2; break;
    case Kw::LtrCh:
        if (g.associated == 2) {
            g.associated = 0;
        }
        break;
    case Kw::AssocFont:
        (g.associated == 0 ? ch.font : g.associated == 1 ? ch.eastAsianFont : ch.complexFont) = param;
        break;
    case Kw::AtxNt:
        if (param > 0) {
            ch.tag = param;
            ch.tagSerial = newTagSerial();
        } else {
            ch.tag = 0;
            ch.tagSerial = 0;
        }
        break;
    default: break;
    }
}

// Text bytes of the body and of a list label's text: ASCII as it is, other bytes decoded in the
// code page of the font in force.
void Reader::textBytes(uchar byte)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (byte < 0x80 && m_bytes.isEmpty() && top().dest == Dest::Text && codepage() != SymbolCodepage) {
        if ((byte >= 0x20 && byte != 0x7F) || byte == '\t') {
            m_text.append(QLatin1Char(char(byte)));
            m_endedWithPar = false;
        }
        return;
    }
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
        return; // control bytes are not text
    }
    const int cp = codepage();
    if (!m_bytes.isEmpty() && cp != m_bytesCodepage) {
        flushBytes();
    }
    if (byte < 0x80 && !isMultiByte(cp) && cp != SymbolCodepage) {
        flushBytes();
        if (top().dest == Dest::Text) {
            m_text.append(QLatin1Char(char(byte)));
        } else {
            (top().dest == Dest::ListTextBefore ? m_numbering.before : m_numbering.after) +=
                QLatin1Char(char(byte));
        }
        return;
    }
    m_bytesCodepage = cp;
    m_bytes.append(char(byte));
}

// A byte written as \'hh: always a byte of the font's code page.
void Reader::escapedBytes(uchar byte)
{
    const int cp = codepage();
    if (!m_bytes.isEmpty() && cp != m_bytesCodepage) {
        flushBytes();
    }
    m_bytesCodepage = cp;
    m_bytes.append(char(byte));
}

// ---- font table -----------------------------------------------------------------------------------

void Reader::fontTableKeyword(const ControlWord &w)
{
    int param = w.param;
    switch (w.kw) {
    case Kw::F:
        commitFont();
        m_fontNumber = param;
        m_fontBytes.clear();
        m_fontName.clear();
        m_fontCodepage = 0;
        break;
    case Kw::FCharset: m_fontCodepage = codepageOfCharset(param); break;
    case Kw::Cpg:
        if (param > 0) {
            m_fontCodepage = param;
        }
        break;
    case Kw::U:
        flushFontBytes();
        if (param < 0) {
            param += 65536;
        }
        if (param > 0 && param <= 0xFFFF && isTextCharacter(char16_t(param))) {
            m_fontName += QChar(char16_t(param));
        }
        m_skip = top().unicodeSkip;
        break;
    case Kw::Uc: changeTop().unicodeSkip = std::clamp(param, 0, 10); break;
    default: break;
    }
}

void Reader::fontTableText(uchar byte)
{
    if (byte == ';') {
        commitFont();
    } else if (m_skip > 0) {
        --m_skip;
    } else if (m_fontBytes.size() + m_fontName.size() < 1024) {
        m_fontBytes.append(char(byte));
    }
}

void Reader::fontTableEscaped(uchar byte)
{
    m_fontBytes.append(char(byte));
}

// Each font's group ends its entry, and so does the table's.
void Reader::fontTableClose(Dest)
{
    commitFont();
}

// ---- colour table ---------------------------------------------------------------------------------

void Reader::colorTableKeyword(const ControlWord &w)
{
    switch (w.kw) {
    case Kw::Red: m_red = std::clamp(w.param, 0, 255); break;
    case Kw::Green: m_green = std::clamp(w.param, 0, 255); break;
    case Kw::Blue: m_blue = std::clamp(w.param, 0, 255); break;
    default: break;
    }
}

void Reader::colorTableText(uchar byte)
{
    if (byte == ';' && m_colors.size() < size_t(MaxRtfColors)) {
        if (m_red < 0 && m_green < 0 && m_blue < 0) {
            m_colors.push_back(0); // automatic
        } else {
            m_colors.push_back(qRgb(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue)));
        }
        m_red = m_green = m_blue = -1;
    }
}

// A last colour without its ";" still counts.
void Reader::colorTableClose(Dest outer)
{
    if (outer != Dest::ColorTable && m_red >= 0 && m_colors.size() < size_t(MaxRtfColors)) {
        m_colors.push_back(qRgb(m_red, m_green < 0 ? 0 : m_green, m_blue < 0 ? 0 : m_blue));
        m_red = m_green = m_blue = -1;
    }
}

// ---- pictures ---------------------------------------------------------------------------------------

void Reader::pictureKeyword(const ControlWord &w)
{
    const int param = w.param;
    if (w.kw != Kw::Bin && m_picture.header.size() < 4096) {
        m_picture.header += '\\' + QByteArray(w.word.data(), qsizetype(w.word.size()));
        if (w.hasParam) {
            m_picture.header += QByteArray::number(param);
        }
    }
    switch (w.kw) {
    case Kw::PngBlip: m_picture.kind = Picture::Png; break;
    case Kw::JpegBlip: m_picture.kind = Picture::Jpeg; break;
    case Kw::OtherBlip:
        m_picture.kind = Picture::Other;
        m_picture.otherName = QByteArray(w.word.data(), qsizetype(w.word.size()));
        break;
    case Kw::PicW: m_picture.picw = std::clamp(param, 0, 1000000); break;
    case Kw::PicH: m_picture.pich = std::clamp(param, 0, 1000000); break;
    case Kw::PicWGoal: m_picture.goalw = std::clamp(param, 0, MaxLength); break;
    case Kw::PicHGoal: m_picture.goalh = std::clamp(param, 0, MaxLength); break;
    case Kw::PicScaleX: m_picture.scalex = param; break;
    case Kw::PicScaleY: m_picture.scaley = param; break;
    default: break;
    }
}

// A picture's data as hexadecimal digits; anything else between them is passed over.
void Reader::pictureText(uchar byte)
{
    appendHexDigit(m_picture.data, m_picture.nibble, byte);
}

void Reader::pictureClose(Dest outer)
{
    if (outer == Dest::ShapePicture && m_picture.goalw <= 0 && m_picture.goalh <= 0) {
        // A shape's picture that gives only its pixels is as large as the shape.
        m_picture.goalw = std::clamp(m_shapeBox[2] - m_shapeBox[0], 0, MaxLength);
        m_picture.goalh = std::clamp(m_shapeBox[3] - m_shapeBox[1], 0, MaxLength);
    }
    if (outer != Dest::Picture) {
        finishPicture();
    }
}

// Where a shape's edges stand (left, top, right, bottom), twips.
void Reader::shapeKeyword(const ControlWord &w)
{
    if (w.kw == Kw::ShapeBound) {
        const std::string_view side = w.word.substr(3);
        const int index = side == "left" ? 0 : side == "top" ? 1 : side == "right" ? 2 : 3;
        m_shapeBox[index] = std::clamp(w.param, -MaxLength, MaxLength);
    }
}

// ---- embedded objects ------------------------------------------------------------------------------

void Reader::objectClassText(uchar byte)
{
    // A class is a name of letters, digits, dots, dashes and underscores.
    if ((std::isalnum(byte) || byte == '.' || byte == '_' || byte == '-') &&
        m_object.className.size() < 256) {
        m_object.className += char(byte);
    }
}

// An object's data as hexadecimal digits; anything else between them is passed over.
void Reader::objectDataText(uchar byte)
{
    appendHexDigit(m_object.data, m_object.nibble, byte);
}

// The object's group closed: its data goes with the first picture its result showed. An object
// that showed no picture keeps only what its result showed.
void Reader::finishObject()
{
    m_inObject = false;
    Object object = std::move(m_object);
    m_object = Object{};
    if (object.data.isEmpty()) {
        return;
    }
    if (m_objectPicture >= m_pictures.size()) {
        lose(u"embedded objects (their pictures are kept)"_s);
        return;
    }
    object.nibble = -1;
    m_objects.push_back(std::move(object));
    m_pictures[m_objectPicture].object = int(m_objects.size()) - 1;
}

// ---- fields and shapes -------------------------------------------------------------------------------

namespace {

// The text a MACROBUTTON field shows: what follows the macro's name ("MACROBUTTON None Recipient's
// name" shows "Recipient's name"); empty for any other field.
QString macroButtonText(const QString &instruction)
{
    static const QRegularExpression macroButton(u"^\\s*MACROBUTTON\\s+\\S+\\s+(.*\\S)\\s*$"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = macroButton.match(instruction);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// A field whose result shows nothing (none is stored, or an empty one) still stands in the letter,
// as other word processors show it: a page number (PAGE, NUMPAGES, ...) as the page's number, which
// each printed page fills in, a MACROBUTTON (another word processor's placeholder) as its display
// text. Any other such field is named as not kept; a SHAPE field's result is its shape, named on
// its own.
void Reader::closeFieldGroup()
{
    // Its result showed something, or a field inside it did (fields are numbered in reading order).
    const bool shown = m_resultField > 0 && m_shownField >= m_resultField;
    const QString instruction =
        m_resultField > 0 ? m_fields[size_t(m_resultField - 1)] : m_fieldInstruction.trimmed();
    m_resultField = 0;
    m_fieldInstruction.clear();
    if (shown || instruction.isEmpty()) {
        return;
    }
    if (pageFieldKind(instruction) != 0) {
        fieldRun(instruction, u"1"_s);
        return;
    }
    const QString display = macroButtonText(instruction);
    if (!display.isEmpty()) {
        fieldRun(instruction, display);
        return;
    }
    if (!instruction.startsWith(u"SHAPE"_s, Qt::CaseInsensitive)) {
        lose(u"fields that show no text"_s);
    }
}

void Reader::fieldInstructionKeyword(const ControlWord &w)
{
    if (w.kw == Kw::U) {
        textByte('?');
    }
}

void Reader::fieldInstructionText(uchar byte)
{
    if (m_fieldInstruction.size() < 4096 && byte >= 0x20) {
        m_fieldInstruction += QLatin1Char(char(byte));
    }
}

void Reader::shapeNameText(uchar byte)
{
    if (m_shapeName.size() < 64 && byte > 0x20) {
        m_shapeName += QLatin1Char(char(byte));
    }
}

// ---- old-style numbering -------------------------------------------------------------------------------

void Reader::listNumberKeyword(const ControlWord &w)
{
    switch (w.kw) {
    case Kw::PnLvlBlt: m_numbering.kind = Numbering::Bullet; break;
    case Kw::PnLvlBody:
    case Kw::PnLvl: m_numbering.kind = Numbering::Number; break;
    case Kw::PnLvlCont: m_numbering.kind = Numbering::Continue; break;
    case Kw::PnDec: m_numbering.style = 0; break;
    case Kw::PnUcRm: m_numbering.style = 1; break;
    case Kw::PnLcRm: m_numbering.style = 2; break;
    case Kw::PnUcLtr: m_numbering.style = 3; break;
    case Kw::PnLcLtr: m_numbering.style = 4; break;
    case Kw::PnStart: m_numbering.start = std::clamp(w.param, 0, 1000000); break;
    case Kw::PnF: m_numbering.font = w.param; break;
    default: break;
    }
}

// The text before or after a number (\pntxtb, \pntxta): its characters as \u codes.
void Reader::listTextKeyword(const ControlWord &w)
{
    if (w.kw != Kw::U) {
        return;
    }
    flushBytes();
    int param = w.param;
    if (param < 0) {
        param += 65536;
    }
    if (param > 0 && param <= 0xFFFF) {
        const FontEntry *font = nullptr;
        if (const auto it = m_fonts.find(m_numbering.font); it != m_fonts.end()) {
            font = &it->second;
        }
        const char16_t c = font && font->symbol != SymbolFont::None
                               ? symbolToUnicode(font->symbol, unsigned(param))
                               : char16_t(param);
        if (isTextCharacter(c)) {
            (top().dest == Dest::ListTextBefore ? m_numbering.before : m_numbering.after) += QChar(c);
        }
    }
    m_skip = top().unicodeSkip;
}

void Reader::appendChar(QChar c)
{
    flushBytes();
    m_text.append(c);
    m_endedWithPar = false;
}

int Reader::codepage() const
{
    const int fontNumber =
        top().dest == Dest::Text ? (top().ch.font < 0 ? m_defaultFont : top().ch.font) : m_numbering.font;
    if (fontNumber == m_cachedFont && m_fonts.size() == m_cachedFontCount && m_ansiCodepage == m_cachedAnsi) {
        return m_cachedCodepage;
    }
    m_cachedFont = fontNumber;
    m_cachedFontCount = m_fonts.size();
    m_cachedAnsi = m_ansiCodepage;
    m_cachedCodepage = codepageOfFont(fontNumber);
    return m_cachedCodepage;
}

int Reader::codepageOfFont(int fontNumber) const
{
    const auto it = m_fonts.find(fontNumber);
    if (it != m_fonts.end()) {
        if (it->second.symbol != SymbolFont::None) {
            return SymbolCodepage;
        }
        if (it->second.codepage != 0) {
            return it->second.codepage;
        }
    }
    return m_ansiCodepage > 0 ? m_ansiCodepage : 1252;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty()) {
        return;
    }
    QString decoded;
    if (m_bytesCodepage == SymbolCodepage) {
        const int fontNumber =
            top().dest == Dest::Text ? (top().ch.font < 0 ? m_defaultFont : top().ch.font) : m_numbering.font;
        const auto it = m_fonts.find(fontNumber);
        const SymbolFont font = it != m_fonts.end() ? it->second.symbol : SymbolFont::Symbol;
        for (const char b : std::as_const(m_bytes)) {
            decoded += QChar(symbolToUnicode(font == SymbolFont::None ? SymbolFont::Symbol : font, uchar(b)));
        }
    } else {
        auto it = m_decoders.find(m_bytesCodepage);
        if (it == m_decoders.end()) {
            QStringDecoder decoder(codecName(m_bytesCodepage).toLatin1().constData());
            if (!decoder.isValid()) {
                decoder = QStringDecoder("windows-1252");
            }
            it = m_decoders.emplace(m_bytesCodepage, std::move(decoder)).first;
        }
        it->second.resetState();
        decoded = it->second.decode(m_bytes);
    }
    m_bytes.clear();
    decoded.removeIf([](QChar c) { return !isTextCharacter(c.unicode()); });
    switch (top().dest) {
    case Dest::ListTextBefore: m_numbering.before += decoded; return;
    case Dest::ListTextAfter: m_numbering.after += decoded; return;
    default: break;
    }
    m_text.append(decoded);
    m_endedWithPar = false;
}

// Ends the text run in progress: it takes the character format in force now (every keyword that
// changes the format flushes first).
void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty()) {
        return;
    }
    if (top().ch.hidden) {
        // Hidden text has no place in the document.
        if (!m_text.trimmed().isEmpty()) {
            lose(u"hidden text"_s);
        }
    } else {
        const int format = charFormatIndex(top().ch);
        QStringView rest(m_text);
        while (!rest.isEmpty() && !m_tooLong) {
            // The layout takes a paragraph whole, at a cost that grows faster than its length: a
            // paragraph stops at MaxParagraphChars characters.
            qsizetype room = MaxParagraphChars - m_paragraphChars;
            if (room <= 0) {
                splitParagraph();
                continue;
            }
            qsizetype take = std::min(room, rest.size());
            if (take < rest.size()) {
                const qsizetype space = rest.first(take).lastIndexOf(u' ');
                if (space > take - 1000 && space > 0) {
                    take = space + 1; // at a word's end
                }
            }
            auto &runs = m_paragraphs.back().runs;
            if (!runs.empty() && runs.back().picture < 0 && runs.back().format == format) {
                runs.back().text += rest.first(take);
            } else {
                if (++m_runCount > size_t(MaxRtfRuns)) {
                    m_tooLong = true;
                }
                runs.push_back(Run{rest.first(take).toString(), format, -1});
            }
            m_paragraphChars += take;
            rest = rest.sliced(take);
        }
        if (top().ch.field > 0) {
            m_shownField = top().ch.field;
        }
    }
    m_text.clear();
}

void Reader::splitParagraph()
{
    m_labelChars = -1;
    lose(u"paragraphs too long to show whole (each is split into shorter ones)"_s);
    Paragraph &paragraph = m_paragraphs.back();
    paragraph.format = blockFormatIndex();
    paragraph.markFormat = markFormatIndex();
    paragraph.inTable = top().para.inTable;
    if (m_paragraphs.size() > size_t(MaxRtfParagraphs)) {
        m_tooLong = true;
        return;
    }
    m_paragraphs.emplace_back();
    m_paragraphChars = 0;
}

// Removes the first `chars` characters of a paragraph when they are blanks and tabs only: a list
// label that shows nothing.
bool dropBlankLabel(Paragraph &paragraph, qsizetype chars)
{
    qsizetype seen = 0;
    for (size_t r = 0; r < paragraph.runs.size() && seen < chars; ++r) {
        const Run &run = paragraph.runs[r];
        if (run.picture >= 0) {
            return false;
        }
        const QStringView text = QStringView(run.text).first(std::min(run.text.size(), chars - seen));
        for (const QChar c : text) {
            if (c != u' ' && c != u'\t' && c != QChar(0x00A0)) {
                return false;
            }
        }
        seen += text.size();
    }
    // Whole runs go; the last one may keep what follows the label.
    qsizetype remove = chars;
    size_t whole = 0;
    while (remove > 0 && whole < paragraph.runs.size() && paragraph.runs[whole].picture < 0 &&
           paragraph.runs[whole].text.size() <= remove) {
        remove -= paragraph.runs[whole].text.size();
        ++whole;
    }
    paragraph.runs.erase(paragraph.runs.begin(), paragraph.runs.begin() + qsizetype(whole));
    if (remove > 0 && !paragraph.runs.empty()) {
        paragraph.runs.front().text.remove(0, remove);
    }
    return true;
}

QString Reader::labelText(const Numbering &numbering, int number) const
{
    QString label = numbering.before;
    if (numbering.kind == Numbering::Number) {
        switch (numbering.style) {
        case 1: label += romanNumber(number).toUpper(); break;
        case 2: label += romanNumber(number); break;
        case 3: label += letterNumber(number).toUpper(); break;
        case 4: label += letterNumber(number); break;
        default: label += QString::number(number); break;
        }
    }
    label += numbering.after;
    return label;
}

// A paragraph numbered the old way without the label written out gets its label made here.
void Reader::addNumberLabel(Paragraph &paragraph)
{
    const Numbering &numbering = m_numbering;
    const bool numbered = numbering.kind == Numbering::Number;
    if (numbered) {
        m_number = m_lastWasNumbered ? m_number + 1 : numbering.start;
    }
    m_lastWasNumbered = numbered || numbering.kind == Numbering::Continue;
    if (m_labelSeen || (numbering.kind != Numbering::Bullet && !numbered)) {
        return;
    }
    CharState state = top().ch;
    state.tag = 0;
    state.tagSerial = 0;
    state.field = 0;
    if (numbering.font >= 0 && m_fonts.count(numbering.font) != 0 &&
        m_fonts.at(numbering.font).symbol == SymbolFont::None) {
        state.font = numbering.font;
    }
    QString label = labelText(numbering, m_number);
    if (label.isEmpty()) {
        label = QChar(0x2022);
    }
    paragraph.runs.insert(paragraph.runs.begin(), Run{label + u'\t', charFormatIndex(state), -1});
}

void Reader::endParagraph()
{
    flushText();
    Paragraph &paragraph = m_paragraphs.back();
    if (m_labelChars >= 0 &&
        (m_numbering.kind == Numbering::Number || m_numbering.kind == Numbering::Bullet) &&
        dropBlankLabel(paragraph, m_labelChars)) {
        m_paragraphChars -= m_labelChars;
        m_labelSeen = false;
    }
    m_labelChars = -1;
    if (m_numbering.kind != Numbering::None) {
        addNumberLabel(paragraph);
    } else {
        m_lastWasNumbered = false;
    }
    m_labelSeen = false;
    m_markPending = false;
    m_sectionBreak = false;
    paragraph.format = blockFormatIndex();
    paragraph.markFormat = markFormatIndex();
    paragraph.inTable = top().para.inTable;
    if (m_paragraphs.size() > size_t(MaxRtfParagraphs)) {
        m_tooLong = true;
        return;
    }
    m_paragraphs.emplace_back();
    m_paragraphChars = 0;
    // A merge field never runs over a paragraph mark.
    if (top().ch.tag != 0) {
        CharState &ch = changeTop().ch;
        ch.tag = 0;
        ch.tagSerial = 0;
    }
    m_endedWithPar = true;
}

// A page break ends the paragraph in progress; the next one starts on a new page.
void Reader::pageBreak()
{
    flushText();
    const Paragraph &current = m_paragraphs.back();
    if (!current.runs.empty() || top().para.inTable) {
        endParagraph();
    }
    m_pageBreakPending = true;
    m_paraKeywordSeen = true;
    m_endedWithPar = false;
}

void Reader::endCell()
{
    flushText();
    if (!top().para.inTable) {
        changeTop().para.inTable = true;
    }
    endParagraph();
    if (m_paragraphs.size() >= 2) {
        m_paragraphs[m_paragraphs.size() - 2].cellEnd = true;
    }
    m_endedWithPar = false;
}

void Reader::endRow()
{
    flushText();
    // The paragraph in progress holds nothing but the row's end; the row belongs to the last
    // paragraph of its last cell.
    Paragraph &current = m_paragraphs.back();
    if (!current.runs.empty()) {
        endCell();
    }
    if (m_paragraphs.size() >= 2 && m_paragraphs[m_paragraphs.size() - 2].inTable &&
        m_paragraphs[m_paragraphs.size() - 2].rowEnd < 0) {
        m_rows.push_back(m_rowDef);
        m_paragraphs[m_paragraphs.size() - 2].rowEnd = int(m_rows.size()) - 1;
    }
    // What follows the row is outside the table unless it says otherwise.
    if (top().para.inTable) {
        changeTop().para.inTable = false;
    }
    m_endedWithPar = true;
}

void Reader::finishPicture()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture{};
    if (picture.kind == Picture::None || picture.data.isEmpty()) {
        return;
    }
    if (m_pictures.size() >= 100000) {
        return;
    }
    m_pictures.push_back(std::move(picture));
    // The picture takes the character format around it (its group's parent).
    size_t outer = m_stack.size() - 1;
    while (outer > 0 && m_stack[outer].dest != Dest::Text) {
        --outer;
    }
    m_paragraphs.back().runs.push_back(
        Run{{}, charFormatIndex(m_stack[outer].ch), int(m_pictures.size()) - 1});
    if (m_stack[outer].ch.field > 0) {
        m_shownField = m_stack[outer].ch.field;
    }
    if (++m_runCount > size_t(MaxRtfRuns)) {
        m_tooLong = true;
    }
    m_shapeHasPicture = true;
    m_endedWithPar = false;
}

void Reader::flushFontBytes()
{
    if (m_fontBytes.isEmpty()) {
        return;
    }
    const int cp = m_fontCodepage != 0 && m_fontCodepage != SymbolCodepage ? m_fontCodepage : m_ansiCodepage;
    QStringDecoder decoder(codecName(cp).toLatin1().constData());
    QString name = decoder.isValid() ? decoder.decode(m_fontBytes) : QString::fromLatin1(m_fontBytes);
    name.removeIf([](QChar c) { return !isTextCharacter(c.unicode()) || c == u'\t'; });
    m_fontName += name;
    m_fontBytes.clear();
}

void Reader::commitFont()
{
    if (m_fontNumber < 0) {
        m_fontBytes.clear();
        m_fontName.clear();
        return;
    }
    flushFontBytes();
    QString name = m_fontName.trimmed();
    if (name.endsWith(u';')) {
        name.chop(1);
    }
    if (!name.isEmpty() && m_fonts.size() < 4096) {
        FontEntry entry;
        entry.name = name.left(128);
        entry.codepage = m_fontCodepage;
        entry.symbol = symbolFontOf(entry.name);
        if (entry.symbol == SymbolFont::None && m_fontCodepage == SymbolCodepage) {
            entry.codepage = 0; // a picture font we do not know: its codes read as text
        }
        m_fonts[m_fontNumber] = entry;
        m_cachedFont = -2;
    }
    m_fontBytes.clear();
    m_fontName.clear();
    m_fontNumber = -1;
}

int Reader::charFormatIndex(const CharState &state)
{
    const auto found = m_charFormatIndex.find(state);
    if (found != m_charFormatIndex.end()) {
        return found->second;
    }
    QTextCharFormat format = m_base;
    const int fontNumber = state.font >= 0 ? state.font : (m_fragment ? -1 : m_defaultFont);
    if (fontNumber >= 0) {
        // A symbol font's codes are read as the Unicode characters they picture, which any text
        // font shows; the symbol font itself would show them as nothing.
        auto it = m_fonts.find(fontNumber);
        if (it != m_fonts.end() && it->second.symbol == SymbolFont::None) {
            FontEntry &font = it->second;
            if (font.shown.isEmpty()) {
                font.shown = shownFontFamily(font.name);
            }
            format.setFontFamilies(QStringList{font.shown});
            if (font.shown != font.name) {
                format.setProperty(LetterFontNameProperty, QStringList{font.name, font.shown});
            } else {
                format.clearProperty(LetterFontNameProperty);
            }
        }
    }
    // Raised or lowered text keeps its size unless \updnprop gave it another.
    const int halfPoints = state.raise != 0 && state.raiseSize > 0 && state.halfPoints > 0
                               ? std::max(1, int(std::lround(state.halfPoints * state.raiseSize / 10000.0)))
                               : state.halfPoints;
    if (halfPoints > 0) {
        format.setFontPointSize(halfPoints / 2.0);
    }
    if (state.bold >= 0) {
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    }
    if (state.italic >= 0) {
        format.setFontItalic(state.italic != 0);
    }
    if (state.underline > 0) {
        // A kind the layout has no line for shows as its nearest line and keeps its name.
        const QString kind = QString::fromUtf16(UnderlineKinds[state.underline - 1]);
        format.setUnderlineStyle(underlineLook(kind));
        if (state.underline > 1) {
            format.setProperty(UnderlineKindProperty, kind);
        } else {
            format.clearProperty(UnderlineKindProperty);
        }
    } else if (state.underline == 0) {
        format.setUnderlineStyle(QTextCharFormat::NoUnderline);
        format.clearProperty(UnderlineKindProperty);
    }
    if (state.strike >= 0) {
        format.setFontStrikeOut(state.strike != 0);
        if (state.strike == 2) {
            format.setProperty(DoubleStrikeProperty, true);
        } else {
            format.clearProperty(DoubleStrikeProperty);
        }
    }
    for (const auto &[flag, property] :
         {std::pair{state.outline, OutlineProperty}, {state.shadow, ShadowProperty}}) {
        if (flag > 0) {
            format.setProperty(property, true);
        } else if (flag == 0) {
            format.clearProperty(property);
        }
    }
    if (state.spacing != CharState::NoSpacing) {
        if (state.spacing != 0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(twipsToUnits(state.spacing));
        } else {
            format.clearProperty(QTextFormat::FontLetterSpacingType);
            format.clearProperty(QTextFormat::FontLetterSpacing);
        }
    }
    for (const auto &[font, property] :
         {std::pair{state.eastAsianFont, EastAsianFontProperty}, {state.complexFont, ComplexFontProperty}}) {
        if (const auto it = m_fonts.find(font); font >= 0 && it != m_fonts.end()) {
            format.setProperty(property, it->second.name);
        }
    }
    for (const auto &[language, property] : {std::pair{state.language, LanguageProperty},
                                             {state.eastAsianLanguage, EastAsianLanguageProperty},
                                             {state.complexLanguage, ComplexLanguageProperty}}) {
        if (language >= 0) {
            format.setProperty(property, language);
        }
    }
    if (state.vertical >= 0) {
        format.setVerticalAlignment(state.vertical == 1   ? QTextCharFormat::AlignSuperScript
                                    : state.vertical == 2 ? QTextCharFormat::AlignSubScript
                                                          : QTextCharFormat::AlignNormal);
    }
    if (state.raise != 0) {
        // The raise is kept as a part of the text's own size (baselineOffsetForRaise).
        const double size = halfPoints > 0               ? halfPoints
                            : m_base.fontPointSize() > 0 ? m_base.fontPointSize() * 2
                                                         : 24;
        format.setVerticalAlignment(QTextCharFormat::AlignNormal);
        format.setBaselineOffset(baselineOffsetForRaise(state.raise, size));
    } else if (state.vertical >= 0) {
        format.clearProperty(QTextFormat::TextBaselineOffset);
    }
    if (state.caps > 0) {
        format.setFontCapitalization(state.caps == 1 ? QFont::SmallCaps : QFont::AllUppercase);
    } else if (state.caps == 0) {
        format.clearProperty(QTextFormat::FontCapitalization); // as typed: a format the lighter
    }
    auto colorAt = [&](int index) {
        return size_t(index) < m_colors.size() && m_colors[size_t(index)] != 0
                   ? QColor(m_colors[size_t(index)])
                   : QColor();
    };
    if (state.underlineColor >= 0) {
        const QColor color = colorAt(state.underlineColor);
        if (color.isValid()) {
            format.setUnderlineColor(color);
        } else {
            format.clearProperty(QTextFormat::TextUnderlineColor);
        }
    }
    if (state.color >= 0) {
        const QColor color = colorAt(state.color);
        if (color.isValid()) {
            format.setForeground(color);
        } else {
            format.clearForeground();
        }
    }
    if (state.background >= 0) {
        const QColor color = state.background > 0 ? colorAt(state.background) : QColor();
        if (color.isValid()) {
            format.setBackground(color);
        } else {
            format.clearBackground();
        }
    }
    if (state.tag > 0) {
        format.setProperty(TagNumberProperty, state.tag);
        format.setProperty(TagSerialProperty, state.tagSerial);
    } else {
        format.clearProperty(TagNumberProperty);
        format.clearProperty(TagSerialProperty);
    }
    if (state.field > 0) {
        const QString &instruction = m_fields[size_t(state.field - 1)];
        format.setProperty(FieldInstructionProperty, instruction);
        format.setProperty(FieldSerialProperty, state.field);
        // A hyperlink's target: HYPERLINK "url", or HYPERLINK \l "place" inside the letter.
        if (instruction.startsWith(u"HYPERLINK"_s, Qt::CaseInsensitive)) {
            const qsizetype open = instruction.indexOf(u'"');
            const qsizetype close = open >= 0 ? instruction.indexOf(u'"', open + 1) : -1;
            QString target = open >= 0 && close > open ? instruction.mid(open + 1, close - open - 1)
                                                       : instruction.mid(9).trimmed().section(u' ', 0, 0);
            if (instruction.contains(u"\\l"_s) && !target.startsWith(u'#')) {
                target.prepend(u'#');
            }
            format.setAnchor(true);
            format.setAnchorHref(target);
        }
    } else {
        format.clearProperty(FieldInstructionProperty);
        format.clearProperty(FieldSerialProperty);
    }
    if (state.footnoteMark != 0) {
        format.setProperty(FootnoteMarkProperty, state.footnoteMark);
    } else {
        format.clearProperty(FootnoteMarkProperty);
    }
    const int index = int(m_charFormats.size());
    m_charFormats.push_back(format);
    m_charFormatIndex.emplace(state, index);
    return index;
}

// The character format of the paragraph mark: the format in force where it stands, without the
// merge field, the field or the footnote mark around it. An empty paragraph shows in it.
int Reader::markFormatIndex()
{
    CharState state = top().ch;
    state.tag = state.tagSerial = state.field = state.footnoteMark = 0;
    state.hidden = false;
    return charFormatIndex(state);
}

int Reader::blockFormatIndex()
{
    if (!m_pageBreakPending) {
        return blockFormatIndex(top().para);
    }
    // The paragraph after a page break starts the new page, whatever its own properties say.
    ParaState state = top().para;
    state.pageBreakBefore = true;
    m_pageBreakPending = false;
    return blockFormatIndex(state);
}

int Reader::blockFormatIndex(const ParaState &state)
{
    size_t hash = std::hash<int>()(state.align) ^ (std::hash<int>()(state.leftIndent) << 1) ^
                  (std::hash<int>()(state.rightIndent) << 2) ^ (std::hash<int>()(state.firstIndent) << 3) ^
                  (std::hash<int>()(state.spaceBefore) << 4) ^ (std::hash<int>()(state.spaceAfter) << 5) ^
                  (size_t(state.pageBreakBefore) << 6) ^ (size_t(state.tabs.size()) << 7) ^
                  (std::hash<int>()(state.lineSpacing) << 9) ^ (size_t(state.lineMultiple) << 8) ^
                  (std::hash<int>()(state.shading) << 11) ^ (size_t(state.rightToLeft) << 10);
    for (const QTextOption::Tab &tab : state.tabs) {
        hash = hash * 31 + size_t(tab.position) * 4 + size_t(tab.type);
    }
    const auto [from, to] = m_blockFormatIndex.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        if (m_blockFormats[size_t(it->second)].first.sameFormat(state)) {
            return it->second;
        }
    }
    QTextBlockFormat format;
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                               Qt::AlignJustify};
    format.setAlignment(alignments[state.align]);
    format.setLeftMargin(twipsToUnits(state.leftIndent));
    format.setRightMargin(twipsToUnits(state.rightIndent));
    format.setTextIndent(twipsToUnits(state.firstIndent));
    if (state.spaceBefore > 0) {
        format.setTopMargin(twipsToUnits(state.spaceBefore));
    }
    if (state.spaceAfter > 0) {
        format.setBottomMargin(twipsToUnits(state.spaceAfter));
    }
    if (state.pageBreakBefore) {
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    }
    if (state.rightToLeft) {
        // Left and right mean the page's sides, as in a left-to-right paragraph.
        format.setLayoutDirection(Qt::RightToLeft);
        format.setAlignment(alignments[state.align] | Qt::AlignAbsolute);
    }
    if (state.lineSpacing > 0 && state.lineMultiple) {
        format.setLineHeight(state.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    } else if (state.lineSpacing > 0) {
        format.setLineHeight(twipsToUnits(state.lineSpacing), QTextBlockFormat::MinimumHeight);
    } else if (state.lineSpacing < 0) {
        format.setLineHeight(twipsToUnits(-state.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (const QColor shading = shadingColor(state); shading.isValid()) {
        format.setBackground(shading);
    }
    setTabStops(format, state.tabs, m_page.defaultTab);
    const int index = int(m_blockFormats.size());
    m_blockFormats.emplace_back(state, format);
    m_blockFormatIndex.emplace(hash, index);
    return index;
}

// A paragraph's shading: its background colour, with as much of its pattern's colour over it as
// \shading says. Invalid when it has none.
QColor Reader::shadingColor(const ParaState &state) const
{
    auto colorAt = [&](int index, QColor automatic) {
        return index > 0 && size_t(index) < m_colors.size() && m_colors[size_t(index)] != 0
                   ? QColor(m_colors[size_t(index)])
                   : automatic;
    };
    const QColor background = colorAt(state.shading, QColor());
    if (state.shadingPercent <= 0) {
        return background;
    }
    const QColor base = background.isValid() ? background : QColor(Qt::white);
    const QColor pattern = colorAt(state.shadingPattern, QColor(Qt::black));
    const double part = state.shadingPercent / 10000.0;
    auto mix = [&](int from, int to) { return int(std::lround(from + (to - from) * part)); };
    return QColor(mix(base.red(), pattern.red()), mix(base.green(), pattern.green()),
                  mix(base.blue(), pattern.blue()));
}

// A framed box with a picture sign, shown for a picture we cannot draw.
QImage Reader::placeholder(int width, int height) const
{
    // The box is drawn small and scaled to the picture's size by the layout.
    const double scale = std::min(1.0, 160.0 / std::max(width, height));
    const int w = std::max(8, int(width * scale));
    const int h = std::max(8, int(height * scale));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(244, 244, 244));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawRect(0, 0, w - 1, h - 1);
    // A small landscape: a sun and two hills.
    const int s = std::min(w, h) / 3;
    const QPoint centre(w / 2, h / 2);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.drawRect(centre.x() - s, centre.y() - s * 3 / 4, 2 * s, s * 3 / 2);
    painter.drawEllipse(QPoint(centre.x() + s / 2, centre.y() - s / 3), s / 6 + 1, s / 6 + 1);
    painter.drawLine(centre.x() - s, centre.y() + s * 3 / 4, centre.x() - s / 3, centre.y());
    painter.drawLine(centre.x() - s / 3, centre.y(), centre.x() + s / 3, centre.y() + s / 2);
    painter.drawLine(centre.x() + s / 3, centre.y() + s / 2, centre.x() + s, centre.y() + s / 6);
    return image;
}

// Where a paragraph's words longer than MaxWordChars get a break opportunity: positions in its
// text (a picture counts one character), in order.
std::vector<qsizetype> overlongWordBreaks(const Paragraph &para)
{
    qsizetype length = 0;
    for (const Run &run : para.runs) {
        length += run.picture < 0 ? run.text.size() : 1;
    }
    if (length <= MaxWordChars) {
        return {};
    }
    QString text;
    text.reserve(length);
    for (const Run &run : para.runs) {
        text += run.picture < 0 ? run.text : QString(QChar(QChar::ObjectReplacementCharacter));
    }
    std::vector<qsizetype> breaks;
    // The same break opportunities the layout finds.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype wordStart = 0;
    while (wordStart < length) {
        qsizetype wordEnd = finder.toNextBoundary();
        if (wordEnd < 0) {
            wordEnd = length;
        }
        for (qsizetype at = wordStart + MaxWordChars; at < wordEnd; at += MaxWordChars) {
            // Never inside a character made of two code units, nor before a combining mark.
            while (at < wordEnd && (text[at].isLowSurrogate() || text[at].isMark())) {
                ++at;
            }
            if (at < wordEnd) {
                breaks.push_back(at);
            }
        }
        wordStart = wordEnd;
    }
    return breaks;
}

void Reader::insertRuns(QTextCursor &cursor, const Paragraph &para)
{
    QTextDocument *document = cursor.document();
    const std::vector<qsizetype> breaks = overlongWordBreaks(para);
    auto nextBreak = breaks.begin();
    qsizetype position = 0; // in the paragraph's text as read
    for (const Run &run : para.runs) {
        const QTextCharFormat &format = m_charFormats[size_t(run.format)];
        if (run.picture < 0) {
            const qsizetype end = position + run.text.size();
            if (nextBreak == breaks.end() || *nextBreak >= end) {
                cursor.insertText(run.text, format);
            } else {
                // Each break is a character of its own format, which marks it as the layout's.
                QTextCharFormat breakFormat = format;
                breakFormat.setProperty(LayoutBreakProperty, true);
                qsizetype from = position;
                for (; nextBreak != breaks.end() && *nextBreak < end; ++nextBreak) {
                    cursor.insertText(run.text.sliced(from - position, *nextBreak - from), format);
                    cursor.insertText(QString(QChar(LayoutBreakCharacter)), breakFormat);
                    from = *nextBreak;
                }
                cursor.insertText(run.text.sliced(from - position), format);
            }
            position = end;
            continue;
        }
        ++position;
        const Picture &picture = m_pictures[size_t(run.picture)];
        QTextImageFormat image;
        image.merge(format);
        image.clearProperty(FieldInstructionProperty);
        image.clearProperty(FieldSerialProperty);
        if (picture.object >= 0) {
            const Object &object = m_objects[size_t(picture.object)];
            const QString data = u"varnol-object:%1"_s.arg(newTagSerial());
            document->addResource(QTextDocument::UserResource, QUrl(data), object.data);
            image.setProperty(ObjectDataProperty, data);
            image.setProperty(ObjectClassProperty, QString::fromLatin1(object.className));
            image.setProperty(ObjectHeaderProperty, object.header);
        }
        const QString name = u"varnol-picture:%1"_s.arg(newTagSerial());
        image.setName(name);
        double width = picture.goalw > 0 ? picture.goalw : 0;
        double height = picture.goalh > 0 ? picture.goalh : 0;
        if (picture.kind == Picture::Other) {
            if (width <= 0 || height <= 0) {
                // Metafiles give their size in hundredths of a millimetre, bitmaps in pixels.
                const bool metafile = !picture.otherName.endsWith("bitmap");
                width = metafile ? picture.picw * 1440.0 / 2540 : picture.picw * TwipsPerUnit;
                height = metafile ? picture.pich * 1440.0 / 2540 : picture.pich * TwipsPerUnit;
            }
            if (width <= 0 || height <= 0) {
                width = height = 1440;
            }
            width = std::min(width, double(MaxLength));
            height = std::min(height, double(MaxLength));
            const QString raw = u"varnol-raw:%1"_s.arg(newTagSerial());
            document->addResource(QTextDocument::UserResource, QUrl(raw), picture.data);
            document->addResource(QTextDocument::ImageResource, QUrl(name),
                                  placeholder(int(width / TwipsPerUnit), int(height / TwipsPerUnit)));
            image.setProperty(RawPictureProperty, raw);
            image.setProperty(RawPictureHeaderProperty, picture.header);
            image.setWidth(twipsToUnits(width));
            image.setHeight(twipsToUnits(height));
            cursor.insertImage(image);
            continue;
        }
        document->addResource(QTextDocument::ImageResource, QUrl(name), picture.data);
        if (width <= 0 || height <= 0) {
            // Without a goal size the picture shows at its own size in pixels at 96 per inch.
            const QImage img = QImage::fromData(picture.data);
            width = img.width() * TwipsPerUnit;
            height = img.height() * TwipsPerUnit;
        }
        width *= std::clamp(picture.scalex, 1, 1000) / 100.0;
        height *= std::clamp(picture.scaley, 1, 1000) / 100.0;
        if (width > 0 && height > 0) {
            image.setWidth(twipsToUnits(width));
            image.setHeight(twipsToUnits(height));
        }
        cursor.insertImage(image);
    }
}

// Puts a paragraph at the cursor: into the block the cursor is in when that block is new, else
// into a block of its own.
void Reader::insertParagraph(QTextCursor &cursor, const Paragraph &para, bool freshBlock)
{
    const QTextBlockFormat &blockFormat = m_blockFormats[size_t(para.format)].second;
    // An empty paragraph takes the format of its own mark.
    const QTextCharFormat &firstFormat = !para.runs.empty() ? m_charFormats[size_t(para.runs.front().format)]
                                         : para.markFormat >= 0 ? m_charFormats[size_t(para.markFormat)]
                                                                : m_base;
    const bool keepCaretParagraph = m_fragment && !m_paraKeywordSeen;
    if (!freshBlock) {
        if (keepCaretParagraph) {
            cursor.insertBlock();
        } else {
            cursor.insertBlock(blockFormat, firstFormat);
        }
    } else if (!keepCaretParagraph) {
        cursor.setBlockFormat(blockFormat);
        if (cursor.atBlockStart() && cursor.atBlockEnd()) {
            cursor.setBlockCharFormat(firstFormat);
        }
    }
    insertRuns(cursor, para);
    // A long paragraph keeps its text shaped once it is laid out: the layout shapes it whole, and
    // placing the caret or drawing a line would otherwise shape it whole again.
    if (cursor.block().length() > MaxWordChars * 4) {
        cursor.block().layout()->setCacheEnabled(true);
    }
}

// A cell's borders and the direction of its text, as the cell's format keeps them.
void Reader::applyCellBorders(QTextTableCellFormat &format, const CellDef &cell) const
{
    QStringList styles;
    for (int side = 0; side < 4; ++side) {
        const CellDef::Border &border = cell.borders[side];
        styles.append(QString::fromLatin1(border.style));
        if (border.style.isEmpty()) {
            continue;
        }
        const BorderLook look = borderLook(border.style);
        // A border without a width is a thin line.
        const double width = twipsToUnits(border.width > 0 ? border.width : 10) * look.widthFactor;
        const QColor color = size_t(border.color) < m_colors.size() && m_colors[size_t(border.color)] != 0
                                 ? QColor(m_colors[size_t(border.color)])
                                 : QColor();
        format.setProperty(CellSides[side].width, width);
        format.setProperty(CellSides[side].style, int(look.style));
        if (color.isValid()) {
            format.setProperty(CellSides[side].brush, QBrush(color));
        }
    }
    if (!styles.join(QString()).isEmpty()) {
        format.setProperty(CellBorderStylesProperty, styles);
    }
    if (!cell.textFlow.isEmpty()) {
        format.setProperty(CellTextFlowProperty, QString::fromLatin1(cell.textFlow));
    }
}

// A cell's padding where the letter gives it, in twips, on the cell or on its row (\trgaph for
// the left and right); elsewhere, and where it is the table's, the table's.
void Reader::applyCellPadding(QTextTableCellFormat &format, const RowDef &row, const CellDef &cell) const
{
    for (int side = 0; side < 4; ++side) {
        int twips = cell.paddingTwips(side);
        if (twips < 0) {
            twips = row.paddingTwips(side);
        }
        if (twips < 0 && (side == 1 || side == 3)) {
            twips = row.gap;
        }
        if (twips < 0 || twips == TablePadding) {
            continue;
        }
        const double units = twipsToUnits(twips);
        switch (side) {
        case 0: format.setTopPadding(units); break;
        case 1: format.setLeftPadding(units); break;
        case 2: format.setBottomPadding(units); break;
        default: format.setRightPadding(units); break;
        }
    }
}

// Builds the table whose first paragraph is `first`; returns the index of the paragraph after it.
size_t Reader::insertTable(QTextCursor &cursor, size_t first)
{
    // The table's rows: each a list of cells, each cell a range of paragraphs.
    struct CellRange {
        size_t from;
        size_t to; // one past the last paragraph
    };
    struct RowCells {
        std::vector<CellRange> cells;
        const RowDef *def = nullptr;
    };
    std::vector<RowCells> rows;
    size_t p = first;
    RowCells row;
    size_t cellStart = p;
    while (p < m_paragraphs.size() && m_paragraphs[p].inTable) {
        const Paragraph &para = m_paragraphs[p];
        ++p;
        if (para.cellEnd || para.rowEnd >= 0) {
            if (para.cellEnd) {
                row.cells.push_back({cellStart, p});
            }
            cellStart = p;
        }
        if (para.rowEnd >= 0) {
            row.def = &m_rows[size_t(para.rowEnd)];
            if (!row.cells.empty()) {
                rows.push_back(std::move(row));
            }
            row = RowCells{};
        }
    }
    if (cellStart < p) {
        row.cells.push_back({cellStart, p});
    }
    if (!row.cells.empty()) {
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        return p;
    }

    // Columns: every cell boundary of every row.
    std::vector<int> bounds;
    int left = rows.front().def ? rows.front().def->left : 0;
    for (RowCells &r : rows) {
        if (r.def) {
            left = std::min(left, r.def->left);
        }
    }
    bounds.push_back(left);
    const RowDef empty;
    for (RowCells &r : rows) {
        const RowDef &def = r.def ? *r.def : empty;
        int last = left;
        for (size_t c = 0; c < r.cells.size(); ++c) {
            const int right = c < def.cells.size() ? std::max(def.cells[c].right, last + 15) : last + 1440;
            bounds.push_back(right);
            last = right;
        }
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    const int columns = std::clamp(int(bounds.size()) - 1, 1, 64);
    auto columnOf = [&](int x) {
        const auto it = std::lower_bound(bounds.begin(), bounds.end(), x);
        return std::clamp(int(it - bounds.begin()), 0, columns);
    };

    QTextTableFormat tableFormat;
    tableFormat.setCellPadding(twipsToUnits(TablePadding));
    tableFormat.setCellSpacing(0);
    tableFormat.setLeftMargin(twipsToUnits(std::max(0, left)));
    if (left < 0) {
        tableFormat.setProperty(TableRowLeftProperty, left);
    }
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c) {
        widths.append(QTextLength(
            QTextLength::FixedLength,
            twipsToUnits(bounds[size_t(std::min(c + 1, int(bounds.size()) - 1))] - bounds[size_t(c)])));
    }
    tableFormat.setColumnWidthConstraints(widths);
    // Each cell has borders of its own; neighbours' borders are drawn as one line.
    tableFormat.setBorder(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    tableFormat.setBorderCollapse(true);

    QTextTable *table = cursor.insertTable(int(rows.size()), columns, tableFormat);
    struct Merge {
        int row, column, rows, columns;
    };
    std::vector<Merge> merges;
    std::vector<int> openVertical(size_t(columns), -1); // index into merges of a vertical merge going on
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowDef &def = rows[r].def ? *rows[r].def : empty;
        int last = left;
        int previousColumn = -1;
        for (size_t c = 0; c < rows[r].cells.size(); ++c) {
            const CellRange &range = rows[r].cells[c];
            const CellDef cellDef = c < def.cells.size() ? def.cells[c] : CellDef{};
            const int right = c < def.cells.size() ? std::max(cellDef.right, last + 15) : last + 1440;
            const int from = std::min(columnOf(last), columns - 1);
            const int to = std::max(from + 1, columnOf(right));
            last = right;
            if (cellDef.mergeLeft && previousColumn >= 0 && !merges.empty() && merges.back().row == int(r)) {
                merges.back().columns = to - merges.back().column; // joins the cell on its left
                continue;
            }
            if (cellDef.vmergeUp && openVertical[size_t(from)] >= 0) {
                Merge &m = merges[size_t(openVertical[size_t(from)])];
                m.rows = int(r) - m.row + 1;
                continue;
            }
            merges.push_back({int(r), from, 1, to - from});
            openVertical[size_t(from)] = cellDef.vmergeFirst ? int(merges.size()) - 1 : -1;
            previousColumn = from;
            QTextTableCell cell = table->cellAt(int(r), from);
            QTextCursor inCell = cell.firstCursorPosition();
            for (size_t q = range.from; q < range.to; ++q) {
                insertParagraph(inCell, m_paragraphs[q], q == range.from);
            }
            // The cell's shading and borders go on after its text: the first paragraph's format
            // is the cell's.
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            if (cellDef.shading > 0 && size_t(cellDef.shading) < m_colors.size() &&
                m_colors[size_t(cellDef.shading)] != 0) {
                cellFormat.setBackground(QColor(m_colors[size_t(cellDef.shading)]));
            }
            applyCellBorders(cellFormat, cellDef);
            applyCellPadding(cellFormat, def, cellDef);
            cell.setFormat(cellFormat);
        }
    }
    // Merges last: each one makes the table count its cells again.
    constexpr size_t MaxMerges = 4096;
    size_t done = 0;
    for (const Merge &m : merges) {
        if ((m.rows > 1 || m.columns > 1) && done++ < MaxMerges) {
            table->mergeCells(m.row, m.column, m.rows, std::min(m.columns, columns - m.column));
        }
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    return p;
}

void Reader::startAsPart(const Reader &owner, const PartSpan &span)
{
    m_part = true;
    m_fonts = owner.m_fonts;
    m_colors = owner.m_colors;
    m_defaultFont = owner.m_defaultFont;
    m_ansiCodepage = owner.m_ansiCodepage;
    m_page.defaultTab = owner.m_page.defaultTab;
    m_footnotes = span.footnote;
    m_noteLabel = span.label;
    Group root;
    root.ch = span.format;
    m_stack.push_back(root);
}

std::vector<RtfPart> Reader::readParts()
{
    std::vector<RtfPart> parts;
    std::vector<QByteArrayView> firstSection; // the texts of the first section's headers and footers
    for (const PartSpan &span : m_partSpans) {
        if (span.end < span.start) {
            continue;
        }
        const QByteArrayView text = QByteArrayView(m_data).sliced(span.start, span.end - span.start);
        if (span.laterSection) {
            // The letter has the headers and footers of its first section; a later section that
            // repeats them loses nothing.
            if (std::find(firstSection.begin(), firstSection.end(), text) == firstSection.end()) {
                lose(u"the headers and footers of later sections"_s);
            }
            continue;
        }
        if (span.footnote == 0) {
            firstSection.push_back(text);
        }
        const QByteArray partData = text.toByteArray();
        Reader reader(partData, false, m_base);
        reader.startAsPart(*this, span);
        if (reader.parse() != RtfStatus::Ok) {
            lose(span.footnote > 0 ? u"footnotes"_s : u"headers or footers"_s);
            continue;
        }
        RtfPart part;
        part.destination = span.destination;
        part.footnote = span.footnote;
        part.endnote = span.endnote;
        part.content = std::make_shared<QTextDocument>();
        part.content->setUndoRedoEnabled(false);
        QTextCursor cursor(part.content.get());
        reader.apply(cursor);
        for (const QString &lost : reader.partsNotKept()) {
            lose(lost);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

void Reader::apply(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Tables are built into an empty place (a whole file's load); read into the middle of a
    // paragraph, each cell reads as a paragraph.
    const bool tables = !m_fragment && cursor.atBlockStart() && cursor.atBlockEnd();
    bool fresh = true;
    for (size_t p = 0; p < m_paragraphs.size();) {
        const Paragraph &para = m_paragraphs[p];
        if (para.inTable && tables) {
            // A table goes after the paragraph the cursor is in, or in place of an empty one at
            // the start; the cursor then stands in the new paragraph after it.
            p = insertTable(cursor, p);
            fresh = true;
            continue;
        }
        insertParagraph(cursor, para, fresh);
        fresh = false;
        ++p;
    }
    cursor.endEditBlock();
}

} // namespace

RtfReadResult readRtf(const QByteArray &data, QTextCursor &cursor, bool fragment,
                      const QTextCharFormat &baseFormat)
{
    RtfReadResult result;
    Reader reader(data, fragment, baseFormat);
    result.status = reader.parse();
    if (result.status == RtfStatus::Ok) {
        reader.apply(cursor);
        result.pageSetup = reader.pageSetup();
        result.parts = reader.readParts();
        result.info = reader.info();
        result.partsNotKept = reader.partsNotKept();
        result.incomplete = reader.incomplete();
    }
    return result;
}

QString rtfStatusText(RtfStatus status)
{
    switch (status) {
    case RtfStatus::Ok: return {};
    case RtfStatus::NotRtf: return u"The file is not rich text."_s;
    case RtfStatus::Malformed: return u"The rich text is damaged or incomplete."_s;
    case RtfStatus::TooDeep: return u"The rich text is nested too deeply."_s;
    case RtfStatus::TooLarge: return u"The file is too large."_s;
    case RtfStatus::TooLong:
        return u"The letter is too long: it has more than %1 paragraphs or %2 runs of formatted text."_s
            .arg(MaxRtfParagraphs)
            .arg(MaxRtfRuns);
    }
    return {};
}

} // namespace richtext
