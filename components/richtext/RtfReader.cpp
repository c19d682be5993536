#include "components/richtext/RtfReader.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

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
    int bold = -1;
    int italic = -1;
    int underline = -1;
    int color = -1; // colour table index; 0 = automatic
    bool hidden = false;
    int tag = 0;
    int tagSerial = 0;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool operator==(const ParaState &other) const
    {
        return align == other.align && leftIndent == other.leftIndent && rightIndent == other.rightIndent &&
               firstIndent == other.firstIndent && spaceBefore == other.spaceBefore &&
               spaceAfter == other.spaceAfter && tabs == other.tabs;
    }
};

enum class Dest { Text, FontTable, ColorTable, Picture, Skip };

// Lengths beyond 22 inches are damage, not layout.
constexpr int MaxLength = 31680;

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int unicodeSkip = 1;
    bool starPending = false; // "\*" seen: the next control word names an optional destination
};

enum class Kw {
    Unknown,
    // destinations
    FontTable,
    ColorTable,
    Pict,
    SkipDest,
    TextDest,
    // document
    Deff,
    AnsiCpg,
    DefTab,
    PaperW,
    PaperH,
    MargL,
    MargR,
    MargT,
    MargB,
    // fonts
    FCharset,
    Cpg,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Bin,
    // paragraph
    Par,
    Line,
    Tab,
    Cell,
    Pard,
    Ql,
    Qr,
    Qc,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tqc,
    Tqr,
    Tqdec,
    Tb,
    // character
    Plain,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Cf,
    V,
    U,
    Uc,
    Red,
    Green,
    Blue,
    // merge fields
    AtxNt,
    // special characters
    EmDash,
    EnDash,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    EmSpace,
    EnSpace,
};

const std::unordered_map<std::string_view, Kw> &keywords()
{
    static const std::unordered_map<std::string_view, Kw> table = {
        {"fonttbl", Kw::FontTable},
        {"colortbl", Kw::ColorTable},
        {"pict", Kw::Pict},
        // Destinations whose content is not body text.
        {"stylesheet", Kw::SkipDest},
        {"info", Kw::SkipDest},
        {"header", Kw::SkipDest},
        {"headerl", Kw::SkipDest},
        {"headerr", Kw::SkipDest},
        {"headerf", Kw::SkipDest},
        {"footer", Kw::SkipDest},
        {"footerl", Kw::SkipDest},
        {"footerr", Kw::SkipDest},
        {"footerf", Kw::SkipDest},
        {"footnote", Kw::SkipDest},
        {"annotation", Kw::SkipDest},
        {"fldinst", Kw::SkipDest},
        {"nonshppict", Kw::SkipDest},
        {"shpinst", Kw::SkipDest},
        {"xe", Kw::SkipDest},
        {"tc", Kw::SkipDest},
        {"txe", Kw::SkipDest},
        {"rxe", Kw::SkipDest},
        {"filetbl", Kw::SkipDest},
        {"revtbl", Kw::SkipDest},
        {"listtable", Kw::SkipDest},
        {"listoverridetable", Kw::SkipDest},
        {"rsidtbl", Kw::SkipDest},
        {"author", Kw::SkipDest},
        {"operator", Kw::SkipDest},
        {"title", Kw::SkipDest},
        {"subject", Kw::SkipDest},
        {"keywords", Kw::SkipDest},
        {"comment", Kw::SkipDest},
        {"doccomm", Kw::SkipDest},
        {"ftnsep", Kw::SkipDest},
        {"ftnsepc", Kw::SkipDest},
        {"ftncn", Kw::SkipDest},
        {"aftnsep", Kw::SkipDest},
        {"aftnsepc", Kw::SkipDest},
        {"aftncn", Kw::SkipDest},
        {"objdata", Kw::SkipDest},
        {"objclass", Kw::SkipDest},
        {"template", Kw::SkipDest},
        {"private", Kw::SkipDest},
        // Destinations whose content is read as text.
        {"shppict", Kw::TextDest},
        {"fldrslt", Kw::TextDest},
        {"shprslt", Kw::TextDest},
        {"result", Kw::TextDest},
        {"field", Kw::TextDest},
        {"object", Kw::TextDest},
        {"shp", Kw::TextDest},
        {"deff", Kw::Deff},
        {"ansicpg", Kw::AnsiCpg},
        {"deftab", Kw::DefTab},
        {"paperw", Kw::PaperW},
        {"paperh", Kw::PaperH},
        {"margl", Kw::MargL},
        {"margr", Kw::MargR},
        {"margt", Kw::MargT},
        {"margb", Kw::MargB},
        {"pgwsxn", Kw::PaperW},
        {"pghsxn", Kw::PaperH},
        {"marglsxn", Kw::MargL},
        {"margrsxn", Kw::MargR},
        {"margtsxn", Kw::MargT},
        {"margbsxn", Kw::MargB},
        {"fcharset", Kw::FCharset},
        {"cpg", Kw::Cpg},
        {"pngblip", Kw::PngBlip},
        {"jpegblip", Kw::JpegBlip},
        {"wmetafile", Kw::OtherBlip},
        {"emfblip", Kw::OtherBlip},
        {"macpict", Kw::OtherBlip},
        {"dibitmap", Kw::OtherBlip},
        {"wbitmap", Kw::OtherBlip},
        {"pmmetafile", Kw::OtherBlip},
        {"picw", Kw::PicW},
        {"pich", Kw::PicH},
        {"picwgoal", Kw::PicWGoal},
        {"pichgoal", Kw::PicHGoal},
        {"picscalex", Kw::PicScaleX},
        {"picscaley", Kw::PicScaleY},
        {"bin", Kw::Bin},
        {"par", Kw::Par},
        {"sect", Kw::Par},
        {"page", Kw::Par},
        {"row", Kw::Par},
        {"line", Kw::Line},
        {"tab", Kw::Tab},
        {"cell", Kw::Cell},
        {"nestcell", Kw::Cell},
        {"pard", Kw::Pard},
        {"ql", Kw::Ql},
        {"qr", Kw::Qr},
        {"qc", Kw::Qc},
        {"qj", Kw::Qj},
        {"li", Kw::Li},
        {"lin", Kw::Li},
        {"ri", Kw::Ri},
        {"rin", Kw::Ri},
        {"fi", Kw::Fi},
        {"sb", Kw::Sb},
        {"sa", Kw::Sa},
        {"tx", Kw::Tx},
        {"tqc", Kw::Tqc},
        {"tqr", Kw::Tqr},
        {"tqdec", Kw::Tqdec},
        {"tb", Kw::Tb},
        {"plain", Kw::Plain},
        {"f", Kw::F},
        {"fs", Kw::Fs},
        {"b", Kw::B},
        {"i", Kw::I},
        {"ul", Kw::Ul},
        {"uld", Kw::Ul},
        {"uldb", Kw::Ul},
        {"uldash", Kw::Ul},
        {"uldashd", Kw::Ul},
        {"uldashdd", Kw::Ul},
        {"ulth", Kw::Ul},
        {"ulw", Kw::Ul},
        {"ulwave", Kw::Ul},
        {"ulnone", Kw::UlNone},
        {"cf", Kw::Cf},
        {"v", Kw::V},
        {"u", Kw::U},
        {"uc", Kw::Uc},
        {"red", Kw::Red},
        {"green", Kw::Green},
        {"blue", Kw::Blue},
        {"ATXnt", Kw::AtxNt},
        {"emdash", Kw::EmDash},
        {"endash", Kw::EnDash},
        {"bullet", Kw::Bullet},
        {"lquote", Kw::LQuote},
        {"rquote", Kw::RQuote},
        {"ldblquote", Kw::LDblQuote},
        {"rdblquote", Kw::RDblQuote},
        {"emspace", Kw::EmSpace},
        {"enspace", Kw::EnSpace},
    };
    return table;
}

int codepageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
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
    case 255: return 437;
    default: return 0; // the document's code page
    }
}

bool isMultiByte(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}

QString codecName(int codepage)
{
    switch (codepage) {
    case 932: return u"Shift_JIS"_s;
    case 936: return u"GBK"_s;
    case 949: return u"windows-949"_s;
    case 950: return u"Big5"_s;
    case 10000: return u"macintosh"_s;
    case 437: return u"IBM437"_s;
    case 850: return u"IBM850"_s;
    default: return u"windows-%1"_s.arg(codepage);
    }
}

struct FontEntry {
    QString name;
    int codepage = 0;
};

struct Picture {
    QByteArray data;
    bool supported = false;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int nibble = -1;
};

struct Run {
    QString text;
    int format = 0;
    int picture = -1; // index into pictures, or -1 for text
};

struct Paragraph {
    int format = 0;
    std::vector<Run> runs;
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

private:
    Group &top() { return m_stack.back(); }
    void openGroup();
    bool closeGroup();
    RtfStatus controlWord();
    void keyword(std::string_view word, bool hasParam, int param);
    void textByte(uchar byte);
    void appendChar(QChar c);
    void appendText(const QString &text);
    void flushBytes();
    void flushText();
    void endParagraph();
    void finishPicture();
    void commitFont();
    int codepage();
    int charFormatIndex();
    int blockFormatIndex();
    bool consumeUnicodeSkip();

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_fragment;
    QTextCharFormat m_base;
    std::vector<Group> m_stack;
    bool m_rootClosed = false;

    // Document properties.
    PageSetup m_page;
    int m_defaultFont = 0;
    int m_ansiCodepage = 1252;
    int m_marginRight = 1800; // RTF's defaults
    int m_marginBottom = 1440;
    std::map<int, FontEntry> m_fonts;
    std::vector<QColor> m_colors; // index 0: automatic (invalid colour)
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_fontNumber = -1;
    QByteArray m_fontName;
    int m_fontCodepage = 0;

    // Text in progress.
    QString m_text;
    QByteArray m_bytes;
    int m_bytesCodepage = 0;
    int m_skip = 0; // characters still to skip after \uN
    std::map<int, QStringDecoder> m_decoders;
    Picture m_picture;
    bool m_paraKeywordSeen = false;

    // The result.
    std::vector<Paragraph> m_paragraphs{1};
    std::vector<Picture> m_pictures;
    std::vector<std::pair<CharState, QTextCharFormat>> m_charFormats;
    std::vector<std::pair<ParaState, QTextBlockFormat>> m_blockFormats;
    int m_lastCharFormat = -1;
    bool m_endedWithPar = false;
};

RtfStatus Reader::parse()
{
    if (m_data.size() > MaxRtfSize) {
        return RtfStatus::TooLarge;
    }
    const qsizetype n = m_data.size();
    if (m_fragment) {
        m_stack.push_back(Group{});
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
        initial.bold = initial.italic = initial.underline = 0;
        initial.color = 0;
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
            if (int(m_stack.size()) >= MaxRtfDepth) {
                return RtfStatus::TooDeep;
            }
            flushText();
            openGroup();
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
        default:
            textByte(c);
            ++m_pos;
            break;
        }
    }
    if (!m_fragment && !m_rootClosed) {
        return RtfStatus::Malformed; // truncated: the document's group never closed
    }
    flushText();
    if (top().dest == Dest::Picture) {
        finishPicture();
    }
    // A file's last paragraph mark ends its last paragraph; it does not open an empty one.
    if (!m_fragment && m_endedWithPar && m_paragraphs.size() > 1 && m_paragraphs.back().runs.empty()) {
        m_paragraphs.pop_back();
    } else {
        m_paragraphs.back().format = blockFormatIndex();
    }
    return RtfStatus::Ok;
}

void Reader::openGroup()
{
    Group g = top();
    g.starPending = false;
    m_stack.push_back(std::move(g));
    m_skip = 0;
}

// Returns false when the group closed was the document's own.
bool Reader::closeGroup()
{
    m_skip = 0;
    if (m_stack.size() <= 1) {
        return m_fragment; // a fragment's stray "}" is passed over
    }
    const Dest closing = top().dest;
    const Dest outer = m_stack[m_stack.size() - 2].dest;
    if (closing == Dest::Picture && outer != Dest::Picture) {
        finishPicture();
    }
    if (closing == Dest::FontTable) {
        commitFont();
    }
    if (closing == Dest::ColorTable && outer != Dest::ColorTable && m_red >= 0) {
        m_colors.emplace_back(m_red, m_green < 0 ? 0 : m_green, m_blue < 0 ? 0 : m_blue);
        m_red = m_green = m_blue = -1;
    }
    m_stack.pop_back();
    return true;
}

RtfStatus Reader::controlWord()
{
    const char *d = m_data.constData();
    const qsizetype n = m_data.size();
    ++m_pos; // the backslash
    if (m_pos >= n) {
        return m_fragment ? RtfStatus::Ok : RtfStatus::Malformed;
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
            top().starPending = false;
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
            if (m_pos + 1 >= n && !m_fragment) {
                return RtfStatus::Malformed;
            }
            return RtfStatus::Ok; // a damaged escape is passed over
        }
        m_pos += 2;
        if (m_skip > 0) {
            --m_skip;
            return RtfStatus::Ok;
        }
        const Dest dest = top().dest;
        if (dest == Dest::Text) {
            const int cp = codepage();
            if (!m_bytes.isEmpty() && cp != m_bytesCodepage) {
                flushBytes();
            }
            m_bytesCodepage = cp;
            m_bytes.append(char(hi * 16 + lo));
        } else if (dest == Dest::FontTable) {
            m_fontName.append(char(hi * 16 + lo));
        }
        return RtfStatus::Ok;
    }
    case '*': top().starPending = true; return RtfStatus::Ok;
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
    case '\r':
    case '\n': keyword("par", false, 0); return RtfStatus::Ok;
    default:
        consumeUnicodeSkip(); // "\-", "\|", "\:" and the like: nothing to show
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

void Reader::keyword(std::string_view word, bool hasParam, int param)
{
    const auto found = keywords().find(word);
    const Kw kw = found == keywords().end() ? Kw::Unknown : found->second;
    Group &g = top();
    const bool star = g.starPending;
    g.starPending = false;

    // Destinations.
    switch (kw) {
    case Kw::FontTable:
        g.dest = Dest::FontTable;
        m_fontNumber = -1;
        return;
    case Kw::ColorTable:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case Kw::Pict:
        if (g.dest == Dest::Text) {
            g.dest = Dest::Picture;
            m_picture = Picture{};
        } else {
            g.dest = Dest::Skip;
        }
        return;
    case Kw::SkipDest: g.dest = Dest::Skip; return;
    case Kw::TextDest: return;
    case Kw::Unknown:
        if (star) {
            g.dest = Dest::Skip; // an optional destination we do not know
        }
        if (g.dest == Dest::Text && m_skip > 0) {
            --m_skip;
        }
        return;
    default: break;
    }

    switch (g.dest) {
    case Dest::Skip: return;
    case Dest::FontTable:
        switch (kw) {
        case Kw::F:
            commitFont();
            m_fontNumber = param;
            m_fontName.clear();
            m_fontCodepage = 0;
            break;
        case Kw::FCharset: m_fontCodepage = codepageOfCharset(param); break;
        case Kw::Cpg: m_fontCodepage = param; break;
        default: break;
        }
        return;
    case Dest::ColorTable:
        switch (kw) {
        case Kw::Red: m_red = std::clamp(param, 0, 255); break;
        case Kw::Green: m_green = std::clamp(param, 0, 255); break;
        case Kw::Blue: m_blue = std::clamp(param, 0, 255); break;
        default: break;
        }
        return;
    case Dest::Picture:
        switch (kw) {
        case Kw::PngBlip:
        case Kw::JpegBlip: m_picture.supported = true; break;
        case Kw::OtherBlip: m_picture.supported = false; break;
        case Kw::PicW: m_picture.picw = param; break;
        case Kw::PicH: m_picture.pich = param; break;
        case Kw::PicWGoal: m_picture.goalw = std::clamp(param, 0, MaxLength); break;
        case Kw::PicHGoal: m_picture.goalh = std::clamp(param, 0, MaxLength); break;
        case Kw::PicScaleX: m_picture.scalex = param; break;
        case Kw::PicScaleY: m_picture.scaley = param; break;
        default: break;
        }
        return;
    case Dest::Text: break;
    }

    // Body text. The run so far keeps the format it was typed in.
    flushText();
    if (m_skip > 0 && kw != Kw::Par) {
        --m_skip;
        return;
    }
    ParaState &para = g.para;
    CharState &ch = g.ch;
    const bool on = !hasParam || param != 0;
    switch (kw) {
    case Kw::Deff: m_defaultFont = param; break;
    case Kw::AnsiCpg: m_ansiCodepage = param; break;
    case Kw::DefTab:
        if (param > 0) {
            m_page.defaultTab = std::min(param, MaxLength);
        }
        break;
    case Kw::PaperW:
        if (param > 0) {
            m_page.paperWidth = std::min(param, MaxLength);
        }
        break;
    case Kw::PaperH:
        if (param > 0) {
            m_page.paperHeight = std::min(param, MaxLength);
        }
        break;
    case Kw::MargL: m_page.marginLeft = std::clamp(param, 0, MaxLength); break;
    case Kw::MargT: m_page.marginTop = std::clamp(param, 0, MaxLength); break;
    case Kw::MargR: m_marginRight = std::clamp(param, 0, MaxLength); break;
    case Kw::MargB: m_marginBottom = std::clamp(param, 0, MaxLength); break;
    case Kw::Par:
        m_skip = 0;
        endParagraph();
        break;
    case Kw::Line: appendChar(QChar::LineSeparator); break;
    case Kw::Tab:
    case Kw::Cell: appendChar(u'\t'); break;
    case Kw::Pard:
        para = ParaState{};
        m_paraKeywordSeen = true;
        break;
    case Kw::Ql:
        para.align = 0;
        m_paraKeywordSeen = true;
        break;
    case Kw::Qr:
        para.align = 1;
        m_paraKeywordSeen = true;
        break;
    case Kw::Qc:
        para.align = 2;
        m_paraKeywordSeen = true;
        break;
    case Kw::Qj:
        para.align = 3;
        m_paraKeywordSeen = true;
        break;
    case Kw::Li:
        para.leftIndent = std::clamp(param, -MaxLength, MaxLength);
        m_paraKeywordSeen = true;
        break;
    case Kw::Ri:
        para.rightIndent = std::clamp(param, -MaxLength, MaxLength);
        m_paraKeywordSeen = true;
        break;
    case Kw::Fi:
        para.firstIndent = std::clamp(param, -MaxLength, MaxLength);
        m_paraKeywordSeen = true;
        break;
    case Kw::Sb:
        para.spaceBefore = std::clamp(param, 0, MaxLength);
        m_paraKeywordSeen = true;
        break;
    case Kw::Sa:
        para.spaceAfter = std::clamp(param, 0, MaxLength);
        m_paraKeywordSeen = true;
        break;
    case Kw::Tqc: para.nextTabType = QTextOption::CenterTab; break;
    case Kw::Tqr: para.nextTabType = QTextOption::RightTab; break;
    case Kw::Tqdec: para.nextTabType = QTextOption::DelimiterTab; break;
    case Kw::Tb: para.nextTabType = QTextOption::LeftTab; break;
    case Kw::Tx:
        if (para.tabs.size() < 256) {
            QTextOption::Tab tab;
            tab.position = twipsToUnits(std::clamp(param, 0, MaxLength));
            tab.type = para.nextTabType;
            if (tab.type == QTextOption::DelimiterTab) {
                tab.delimiter = u'.';
            }
            para.tabs.append(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        m_paraKeywordSeen = true;
        break;
    case Kw::Plain: {
        const int tag = ch.tag;
        const int serial = ch.tagSerial;
        ch = CharState{};
        if (!m_fragment) {
            ch.halfPoints = 24;
            ch.bold = ch.italic = ch.underline = 0;
            ch.color = 0;
        }
        ch.tag = tag;
        ch.tagSerial = serial;
        break;
    }
    case Kw::F: ch.font = param; break;
    case Kw::Fs:
        if (param > 0) {
            ch.halfPoints = std::min(param, 3276);
        }
        break;
    case Kw::B: ch.bold = on; break;
    case Kw::I: ch.italic = on; break;
    case Kw::Ul: ch.underline = on; break;
    case Kw::UlNone: ch.underline = 0; break;
    case Kw::Cf: ch.color = std::max(0, param); break;
    case Kw::V: ch.hidden = on; break;
    case Kw::Uc: g.unicodeSkip = std::clamp(param, 0, 10); break;
    case Kw::U: {
        int code = param;
        if (code < 0) {
            code += 65536;
        }
        if (code >= 0 && code <= 0xFFFF) {
            appendChar(QChar(char16_t(code)));
        }
        m_skip = g.unicodeSkip;
        break;
    }
    case Kw::AtxNt:
        if (param > 0) {
            ch.tag = param;
            ch.tagSerial = newTagSerial();
        } else {
            ch.tag = 0;
            ch.tagSerial = 0;
        }
        break;
    case Kw::EmDash: appendChar(QChar(0x2014)); break;
    case Kw::EnDash: appendChar(QChar(0x2013)); break;
    case Kw::Bullet: appendChar(QChar(0x2022)); break;
    case Kw::LQuote: appendChar(QChar(0x2018)); break;
    case Kw::RQuote: appendChar(QChar(0x2019)); break;
    case Kw::LDblQuote: appendChar(QChar(0x201C)); break;
    case Kw::RDblQuote: appendChar(QChar(0x201D)); break;
    case Kw::EmSpace: appendChar(QChar(0x2003)); break;
    case Kw::EnSpace: appendChar(QChar(0x2002)); break;
    default: break;
    }
}

void Reader::textByte(uchar byte)
{
    Group &g = top();
    switch (g.dest) {
    case Dest::Text:
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (byte < 0x80 && m_bytes.isEmpty()) {
            if (byte >= 0x20 || byte == '\t') {
                m_text.append(QLatin1Char(char(byte)));
                m_endedWithPar = false;
            }
            return;
        }
        {
            const int cp = codepage();
            if (!m_bytes.isEmpty() && cp != m_bytesCodepage) {
                flushBytes();
            }
            if (byte < 0x80 && !isMultiByte(cp)) {
                flushBytes();
                m_text.append(QLatin1Char(char(byte)));
                return;
            }
            m_bytesCodepage = cp;
            m_bytes.append(char(byte));
        }
        return;
    case Dest::FontTable:
        if (byte == ';') {
            commitFont();
        } else {
            m_fontName.append(char(byte));
        }
        return;
    case Dest::ColorTable:
        if (byte == ';') {
            if (m_red < 0 && m_green < 0 && m_blue < 0) {
                m_colors.emplace_back(); // automatic
            } else {
                m_colors.emplace_back(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue));
            }
            m_red = m_green = m_blue = -1;
        }
        return;
    case Dest::Picture: {
        int v = -1;
        if (byte >= '0' && byte <= '9') {
            v = byte - '0';
        } else if (byte >= 'a' && byte <= 'f') {
            v = byte - 'a' + 10;
        } else if (byte >= 'A' && byte <= 'F') {
            v = byte - 'A' + 10;
        }
        if (v >= 0) {
            if (m_picture.nibble < 0) {
                m_picture.nibble = v;
            } else {
                m_picture.data.append(char(m_picture.nibble * 16 + v));
                m_picture.nibble = -1;
            }
        }
        return;
    }
    case Dest::Skip: return;
    }
}

void Reader::appendChar(QChar c)
{
    flushBytes();
    m_text.append(c);
    m_endedWithPar = false;
}

int Reader::codepage()
{
    const int font = top().ch.font < 0 ? m_defaultFont : top().ch.font;
    const auto it = m_fonts.find(font);
    if (it != m_fonts.end() && it->second.codepage != 0) {
        return it->second.codepage;
    }
    return m_ansiCodepage > 0 ? m_ansiCodepage : 1252;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty()) {
        return;
    }
    auto it = m_decoders.find(m_bytesCodepage);
    if (it == m_decoders.end()) {
        QStringDecoder decoder(codecName(m_bytesCodepage).toLatin1().constData());
        if (!decoder.isValid()) {
            decoder = QStringDecoder("windows-1252");
        }
        it = m_decoders.emplace(m_bytesCodepage, std::move(decoder)).first;
    }
    it->second.resetState();
    m_text.append(it->second.decode(m_bytes));
    m_bytes.clear();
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
    if (!top().ch.hidden) {
        const int format = charFormatIndex();
        auto &runs = m_paragraphs.back().runs;
        if (!runs.empty() && runs.back().picture < 0 && runs.back().format == format) {
            runs.back().text += m_text;
        } else {
            runs.push_back(Run{m_text, format, -1});
        }
    }
    m_text.clear();
}

void Reader::endParagraph()
{
    flushText();
    m_paragraphs.back().format = blockFormatIndex();
    m_paragraphs.emplace_back();
    // A merge field never runs over a paragraph mark.
    top().ch.tag = 0;
    top().ch.tagSerial = 0;
    m_endedWithPar = true;
}

void Reader::finishPicture()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture{};
    if (!picture.supported || picture.data.isEmpty()) {
        return;
    }
    m_pictures.push_back(std::move(picture));
    // The picture takes the character format around it (its group's parent).
    const Group saved = m_stack.back();
    if (m_stack.size() > 1) {
        m_stack.back() = m_stack[m_stack.size() - 2];
    }
    m_paragraphs.back().runs.push_back(Run{{}, charFormatIndex(), int(m_pictures.size()) - 1});
    m_stack.back() = saved;
    m_endedWithPar = false;
}

void Reader::commitFont()
{
    if (m_fontNumber < 0) {
        m_fontName.clear();
        return;
    }
    QByteArray name = m_fontName.trimmed();
    if (name.endsWith(';')) {
        name.chop(1);
    }
    if (!name.isEmpty() && m_fonts.size() < 4096) {
        FontEntry entry;
        entry.name = QString::fromLatin1(name);
        if (entry.name.size() > 128) {
            entry.name.truncate(128);
        }
        entry.codepage = m_fontCodepage;
        m_fonts[m_fontNumber] = entry;
    }
    m_fontName.clear();
    m_fontNumber = -1;
}

int Reader::charFormatIndex()
{
    const CharState &state = top().ch;
    if (m_lastCharFormat >= 0 && m_charFormats[size_t(m_lastCharFormat)].first == state) {
        return m_lastCharFormat;
    }
    for (size_t i = 0; i < m_charFormats.size(); ++i) {
        if (m_charFormats[i].first == state) {
            m_lastCharFormat = int(i);
            return m_lastCharFormat;
        }
    }
    QTextCharFormat format = m_base;
    const int fontNumber = state.font >= 0 ? state.font : (m_fragment ? -1 : m_defaultFont);
    if (fontNumber >= 0) {
        const auto it = m_fonts.find(fontNumber);
        if (it != m_fonts.end()) {
            format.setFontFamilies(QStringList{it->second.name});
        }
    }
    if (state.halfPoints > 0) {
        format.setFontPointSize(state.halfPoints / 2.0);
    }
    if (state.bold >= 0) {
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    }
    if (state.italic >= 0) {
        format.setFontItalic(state.italic != 0);
    }
    if (state.underline >= 0) {
        format.setFontUnderline(state.underline != 0);
    }
    if (state.color >= 0) {
        const QColor color = size_t(state.color) < m_colors.size() ? m_colors[size_t(state.color)] : QColor();
        if (color.isValid()) {
            format.setForeground(color);
        } else {
            format.clearForeground();
        }
    }
    if (state.tag > 0) {
        format.setProperty(TagNumberProperty, state.tag);
        format.setProperty(TagSerialProperty, state.tagSerial);
    } else {
        format.clearProperty(TagNumberProperty);
        format.clearProperty(TagSerialProperty);
    }
    m_charFormats.emplace_back(state, format);
    m_lastCharFormat = int(m_charFormats.size()) - 1;
    return m_lastCharFormat;
}

int Reader::blockFormatIndex()
{
    const ParaState &state = top().para;
    for (size_t i = 0; i < m_blockFormats.size(); ++i) {
        if (m_blockFormats[i].first == state) {
            return int(i);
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
    if (!state.tabs.isEmpty()) {
        format.setTabPositions(state.tabs);
    }
    m_blockFormats.emplace_back(state, format);
    return int(m_blockFormats.size()) - 1;
}

void Reader::apply(QTextCursor &cursor)
{
    QTextDocument *document = cursor.document();
    const bool keepCaretParagraph = m_fragment && !m_paraKeywordSeen;
    std::vector<QUrl> pictureNames(m_pictures.size());
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        pictureNames[i] = QUrl(u"varnol-picture:%1"_s.arg(newTagSerial()));
        document->addResource(QTextDocument::ImageResource, pictureNames[i], m_pictures[i].data);
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (size_t p = 0; p < m_paragraphs.size(); ++p) {
        const Paragraph &para = m_paragraphs[p];
        const QTextBlockFormat &blockFormat = m_blockFormats[size_t(para.format)].second;
        const QTextCharFormat &firstFormat =
            para.runs.empty() ? m_charFormats.empty() ? m_base : m_charFormats.back().second
                              : m_charFormats[size_t(para.runs.front().format)].second;
        if (p > 0) {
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
        for (const Run &run : para.runs) {
            const QTextCharFormat &format = m_charFormats[size_t(run.format)].second;
            if (run.picture < 0) {
                cursor.insertText(run.text, format);
                continue;
            }
            const Picture &picture = m_pictures[size_t(run.picture)];
            QTextImageFormat image;
            image.merge(format);
            image.setName(pictureNames[size_t(run.picture)].toString());
            double width = picture.goalw > 0 ? picture.goalw : 0;
            double height = picture.goalh > 0 ? picture.goalh : 0;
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
    }
    return {};
}

} // namespace richtext
