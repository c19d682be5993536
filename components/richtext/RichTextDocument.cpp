/*
 * Helpers for a rich-text document held in a QTextDocument: converting between layout pixels and
 * twips, mapping RTF border and underline keywords to the layout's nearest styles, producing note
 * labels, extracting plain text, deriving tab positions and finding merge fields. Tab stops are
 * stored in twips under TabStopsProperty by setTabStops, and updateLayoutTabs rebuilds the
 * layout's own tab positions from them, so it must run again whenever the indents or default tab
 * distance change. shownFontFamily keeps a process-wide cache behind a mutex, and newTagSerial
 * keeps a process-wide atomic counter. Merge fields are runs whose character formats share both a
 * tag number and a serial, and tagAt and nextTag read them fragment by fragment within one
 * paragraph.
 */
#include "components/richtext/RichTextDocument.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace richtext {

QString letterFontName(const QTextCharFormat &format)
{
    const QStringList families = format.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? QString() : families.front();
    const QStringList named = format.property(LetterFontNameProperty).toStringList();
    // The letter's name wins only while the run still shows the substitute it was stored with:
    // {"Foo", "Arial"} on an Arial run gives "Foo", but once the run is set in Times it gives
    // "Times".
    return named.size() == 2 && named[1] == family ? named[0] : family;
}

QString shownFontFamily(const QString &name)
{
    // Looking a name up asks the system's font matching, once per name and process.
    static QMutex mutex;
    // Keyed by the requested name; the value is the family to show, which is the name itself when
    // no substitution applies.
    static QHash<QString, QString> shown;
    const QMutexLocker lock(&mutex);
    const auto found = shown.constFind(name);
    if (found != shown.cend()) {
        return *found;
    }
    QString family = name;
    // The system's fonts are known only to a program with a window system (not to a tool that
    // reads letters without one).
    const bool windowing = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    // Without a GUI application, or when the family exists, the name is returned unchanged and
    // cached that way.
    if (windowing && !name.isEmpty() && !QFontDatabase::hasFamily(name)) {
        QFont font(name);
        family = QFontInfo(font).family();
        // Font matching can report an empty family; fall back to the requested name rather than
        // show nothing.
        if (family.isEmpty()) {
            family = name;
        }
    }
    // The cache stops growing at 65536 entries; later names are still resolved, but again on every
    // call.
    if (shown.size() < 65536) {
        shown.insert(name, family);
    }
    return family;
}

int unitsToTwips(double units)
{
    // One unit is 15 twips, rounded to the nearest twip: 48 units give 720 twips, half an inch.
    return int(std::lround(units * TwipsPerUnit));
}

QString romanNumber(int n)
{
    static const std::pair<int, const char *> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    // Out-of-range input is pinned, so 0 gives "i" and 5000 gives "mmmcmxcix"; greedy subtraction
    // over the table then builds the numeral, e.g. 14 gives "x" then "iv".
    n = std::clamp(n, 1, 3999);
    for (const auto &[value, text] : parts) {
        while (n >= value) {
            out += QLatin1StringView(text);
            n -= value;
        }
    }
    return out;
}

QString letterNumber(int n)
{
    n = std::clamp(n, 1, 100000);
    QString out;
    while (n > 0) {
        // Bijective base 26 with no zero digit: 28 becomes 27, giving 'b' and then 1, which
        // becomes 0 and gives 'a', so the result is "ab"; 27 gives "aa".
        --n;
        out.prepend(QChar(u'a' + n % 26));
        n /= 26;
    }
    return out;
}

BorderLook borderLook(const QByteArray &rtfStyle)
{
    using S = QTextFrameFormat::BorderStyle;
    // Every RTF double-line variant, including the thick-thin combinations matched by prefix,
    // shows as a double border three times the width.
    if (rtfStyle == "brdrdb" || rtfStyle == "brdrtriple" || rtfStyle == "brdrwavydb" ||
        rtfStyle.startsWith("brdrtnth") || rtfStyle.startsWith("brdrthtn")) {
        return {S::BorderStyle_Double, 3};
    }
    if (rtfStyle == "brdrth") {
        return {S::BorderStyle_Solid, 2};
    }
    static const std::pair<const char *, S> styles[] = {
        {"brdrdot", S::BorderStyle_Dotted},        {"brdrdash", S::BorderStyle_Dashed},
        {"brdrdashsm", S::BorderStyle_Dashed},     {"brdrdashd", S::BorderStyle_DotDash},
        {"brdrdashdd", S::BorderStyle_DotDotDash}, {"brdrinset", S::BorderStyle_Inset},
        {"brdroutset", S::BorderStyle_Outset},     {"brdrengrave", S::BorderStyle_Groove},
        {"brdremboss", S::BorderStyle_Ridge},
    };
    for (const auto &[name, style] : styles) {
        if (rtfStyle == name) {
            return {style, 1};
        }
    }
    // Unknown keywords, "brdrs" among them, show as a single solid line.
    return {S::BorderStyle_Solid, 1};
}

QTextCharFormat::UnderlineStyle underlineLook(const QString &rtfKind)
{
    // Thick and long lines are drawn as their thin and short kin.
    if (rtfKind.contains(u"wave"_s)) {
        return QTextCharFormat::WaveUnderline;
    }
    if (rtfKind.endsWith(u"dashdd"_s)) {
        return QTextCharFormat::DashDotDotLine;
    }
    if (rtfKind.endsWith(u"dashd"_s)) {
        return QTextCharFormat::DashDotLine;
    }
    // The two exact dash-dot endings must be tested before this broad match, or "uldashd" and
    // "uldashdd" would become plain dashes.
    if (rtfKind.contains(u"dash"_s)) {
        return QTextCharFormat::DashUnderline;
    }
    if (rtfKind == u"uld"_s || rtfKind == u"ulthd"_s) {
        return QTextCharFormat::DotLine;
    }
    return QTextCharFormat::SingleUnderline; // "ul", "uldb", "ulth", "ulw"
}

QByteArray rtfBorderStyle(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_None: return {};
    case QTextFrameFormat::BorderStyle_Dotted: return "brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed: return "brdrdash";
    case QTextFrameFormat::BorderStyle_DotDash: return "brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash: return "brdrdashdd";
    case QTextFrameFormat::BorderStyle_Double: return "brdrdb";
    case QTextFrameFormat::BorderStyle_Inset: return "brdrinset";
    case QTextFrameFormat::BorderStyle_Outset: return "brdroutset";
    case QTextFrameFormat::BorderStyle_Groove: return "brdrengrave";
    case QTextFrameFormat::BorderStyle_Ridge: return "brdremboss";
    case QTextFrameFormat::BorderStyle_Solid: break;
    }
    // Solid, and any value outside the listed styles, is written as a single line.
    return "brdrs";
}

QString noteLabel(NoteNumbering numbering, int n)
{
    switch (numbering) {
    case NoteNumbering::Arabic: break;
    case NoteNumbering::LowerAlpha: return letterNumber(n);
    case NoteNumbering::UpperAlpha: return letterNumber(n).toUpper();
    case NoteNumbering::LowerRoman: return romanNumber(n);
    case NoteNumbering::UpperRoman: return romanNumber(n).toUpper();
    case NoteNumbering::Symbols: {
        // *, †, ‡, §, then doubled: **, ††, ...
        static const char16_t symbols[] = {u'*', 0x2020, 0x2021, 0x00A7};
        // Each group of four repeats the symbol once more: n = 6 gives index 1 and count 2, so
        // "††"; the upper bound caps a label at 100 characters.
        n = std::clamp(n, 1, 400);
        return QString(qsizetype((n - 1) / 4 + 1), QChar(symbols[(n - 1) % 4]));
    }
    }
    return QString::number(n);
}

int pageFieldKind(const QString &instruction)
{
    // Only the first word counts, case-insensitively, so " page \* MERGEFORMAT" yields 1.
    const QString name = instruction.trimmed().section(u' ', 0, 0).toUpper();
    if (name == u"PAGE"_s) {
        return 1;
    }
    return name == u"NUMPAGES"_s || name == u"SECTIONPAGES"_s ? 2 : 0;
}

namespace {

// Plain text of the document's own text from `start` (its characters in document order, each
// paragraph mark, table cell start and table end marked by a character of its own): the marks become
// CR LF, a line break a vertical tab, and pictures and the layout's breaks nothing.
QString plainFromRaw(const QTextDocument &document, QStringView raw, int start)
{
    // The layout's breaks, where the text has any: the positions of the characters that carry one.
    std::vector<int> breaks;
    // Break positions are collected only when the text holds a zero-width space at all; one
    // without LayoutBreakProperty belongs to the letter and is kept.
    if (raw.contains(QChar(LayoutBreakCharacter))) {
        const int end = start + int(raw.size());
        for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().hasProperty(LayoutBreakProperty)) {
                    continue;
                }
                const QString text = fragment.text();
                for (int i = 0; i < text.size(); ++i) {
                    const int position = fragment.position() + i;
                    if (text[i] == QChar(LayoutBreakCharacter) && position >= start && position < end) {
                        // Fragments are visited in document order, so the offsets relative to
                        // `start` come out ascending, which the single forward pass below relies
                        // on.
                        breaks.push_back(position - start);
                    }
                }
            }
        }
    }
    // The iterator advances with `i`, so each break is matched exactly once and skipped without a
    // search.
    auto nextBreak = breaks.begin();
    QString text;
    text.reserve(raw.size() + raw.size() / 16 + 16);
    for (int i = 0; i < int(raw.size()); ++i) {
        if (nextBreak != breaks.end() && *nextBreak == i) {
            ++nextBreak;
            continue;
        }
        const QChar c = raw[i];
        switch (c.unicode()) {
        case 0x2029: // a paragraph mark
        case 0xFDD0: // a table cell's start
        case 0xFDD1: // a table's end
            text += u"\r\n"_s;
            break;
        case 0x2028: text += QChar(11); break;
        case 0xFFFC: break;
        default: text += c; break;
        }
    }
    return text;
}

} // namespace

QString plainText(const QTextCursor &range)
{
    const QTextDocument *document = range.document();
    if (!document || !range.hasSelection()) {
        return {};
    }
    const QString raw = document->toRawText();
    // Both ends are clamped to the raw text, and the end never precedes the start, so the slice
    // below stays in bounds.
    const int start = std::clamp(range.selectionStart(), 0, int(raw.size()));
    const int end = std::clamp(range.selectionEnd(), start, int(raw.size()));
    return plainFromRaw(*document, QStringView(raw).sliced(start, end - start), start);
}

QString plainText(const QTextDocument &document)
{
    const QString raw = document.toRawText();
    return plainFromRaw(document, raw, 0);
}

QList<QTextOption::Tab> tabStops(const QTextBlockFormat &format)
{
    QList<QTextOption::Tab> stops;
    // Stops stored by setTabStops are returned as stored; an empty stored list means the layout's
    // positions are derived and yields no stops.
    if (format.hasProperty(TabStopsProperty)) {
        const QList<QVariant> stored = format.property(TabStopsProperty).toList();
        for (const QVariant &v : stored) {
            stops.append(v.value<QTextOption::Tab>());
        }
        return stops;
    }
    // Tabs set without us (a paste from another program) are measured from the first line's start.
    const double lineStart = format.leftMargin() + format.textIndent();
    // Layout positions are pixels from the line's start: with left margin 48 and indent -24, a tab
    // at 24 becomes 48 pixels, or 720 twips from the left edge.
    for (QTextOption::Tab tab : format.tabPositions()) {
        tab.position = unitsToTwips(tab.position + lineStart);
        stops.append(tab);
    }
    std::sort(stops.begin(), stops.end(),
              [](const auto &a, const auto &b) { return a.position < b.position; });
    return stops;
}

void setTabStops(QTextBlockFormat &format, const QList<QTextOption::Tab> &twips, int defaultTab)
{
    QList<QTextOption::Tab> sorted = twips;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return a.position < b.position; });
    QList<QVariant> stored;
    stored.reserve(sorted.size());
    for (const QTextOption::Tab &tab : sorted) {
        stored.append(QVariant::fromValue(tab));
    }
    format.setProperty(TabStopsProperty, stored);
    updateLayoutTabs(format, defaultTab);
}

void updateLayoutTabs(QTextBlockFormat &format, int defaultTab)
{
    const QList<QTextOption::Tab> stops = tabStops(format);
    const int left = unitsToTwips(format.leftMargin());
    const int lineStart = left + unitsToTwips(format.textIndent());
    QList<QTextOption::Tab> layout;
    auto add = [&](double absolute, QTextOption::TabType type, QChar delimiter) {
        QTextOption::Tab tab;
        tab.position = twipsToUnits(absolute - lineStart);
        tab.type = type;
        tab.delimiter = delimiter;
        layout.append(tab);
    };
    // A hanging indent has a stop at the left indent unless a stop of its own comes before it.
    QList<QTextOption::Tab> absolute;
    // Only stops beyond the first line's start can be reached; `stopBeforeLeft` records whether
    // one of them sits in the hanging region before the left indent.
    bool stopBeforeLeft = false;
    for (const QTextOption::Tab &tab : stops) {
        if (tab.position > lineStart) {
            absolute.append(tab);
            stopBeforeLeft = stopBeforeLeft || tab.position < left;
        }
    }
    // With left 720 and indent -720 the line starts at 0; given only a stop at 1440, a stop at 720
    // is added, so the layout gets 48 and 96 pixels.
    if (lineStart < left && !stopBeforeLeft) {
        absolute.prepend(QTextOption::Tab(left, QTextOption::LeftTab));
    }
    double last = lineStart;
    for (const QTextOption::Tab &tab : absolute) {
        // Positions must strictly increase, so duplicates and anything at or before the previous
        // stop are dropped.
        if (tab.position > last) {
            add(tab.position, tab.type, tab.delimiter);
            last = tab.position;
        }
    }
    // The default stops count from the text's left edge; the layout counts them from the line's
    // start, so where the two differ they are given as stops of their own.
    if (defaultTab > 0 && lineStart % defaultTab != 0) {
        constexpr int MaxDefaultStops = 64;
        // The first default stop is the next multiple of the tab distance past the last explicit
        // stop: with line start 360, distance 720 and no stops, stops follow at 720, 1440, ..., at
        // 360, 1080, ... pixels-equivalent from the line start.
        double next = (std::floor(last / defaultTab) + 1) * defaultTab;
        // At most 64 default stops are added, none beyond 31680 twips.
        for (int i = 0; i < MaxDefaultStops && next <= 31680; ++i, next += defaultTab) {
            add(next, QTextOption::LeftTab, {});
        }
    }
    // Clearing rather than setting an empty list leaves the format without a TabPositions property
    // at all.
    if (layout.isEmpty()) {
        format.clearProperty(QTextFormat::TabPositions);
    } else {
        format.setTabPositions(layout);
    }
    // Stored stops say that the layout's tabs are derived, even when there are none of the
    // letter's own.
    if (stops.isEmpty() && layout.isEmpty()) {
        format.clearProperty(TabStopsProperty);
    } else if (!format.hasProperty(TabStopsProperty)) {
        format.setProperty(TabStopsProperty, QList<QVariant>{});
    }
}

int newTagSerial()
{
    // Shared by every thread; the first serial handed out is 1, so a serial of 0 marks a format
    // that never got one.
    static std::atomic<int> serial{0};
    return ++serial;
}

namespace {

struct TagOf {
    int number = 0;
    int serial = 0;
};

TagOf tagOf(const QTextCharFormat &format)
{
    // Missing properties read as 0, so a number of 0 means the run is no merge field.
    return {format.intProperty(TagNumberProperty), format.intProperty(TagSerialProperty)};
}

// The fragment of `block` holding document position `position`, or an invalid one.
QTextFragment fragmentAt(const QTextBlock &block, int position)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) {
            return f;
        }
    }
    return {};
}

} // namespace

TagRange tagAt(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid()) {
        return {};
    }
    const QTextFragment here = fragmentAt(block, position);
    if (!here.isValid()) {
        return {};
    }
    const TagOf tag = tagOf(here.charFormat());
    if (tag.number <= 0) {
        return {};
    }
    // A field lies inside one paragraph: widen over neighbouring fragments of the same field.
    TagRange range{here.position(), here.position() + here.length(), tag.number};
    bool inField = false;
    // The scan runs over the whole paragraph, restarting the range at each run of the same number
    // and serial, so the run holding `position` wins over an earlier, separate run of that field.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const TagOf t = tagOf(f.charFormat());
        const bool same = t.number == tag.number && t.serial == tag.serial;
        if (same && !inField) {
            range.start = f.position();
            inField = true;
        }
        if (same) {
            range.end = f.position() + f.length();
        }
        // A differing fragment after `position` ends the field that holds it; one before
        // `position` ends an earlier run, so tracking resets.
        if (!same && inField) {
            if (f.position() > position) {
                break;
            }
            inField = false;
        }
    }
    return range;
}

TagRange nextTag(const QTextDocument &document, int position)
{
    for (QTextBlock block = document.findBlock(std::max(0, position)); block.isValid();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Fragments ending at or before `position` cannot hold a field starting there; the
            // block found may begin earlier.
            if (f.position() + f.length() <= position) {
                continue;
            }
            const TagOf tag = tagOf(f.charFormat());
            if (tag.number <= 0) {
                continue;
            }
            // A field that began before `position` yields a range starting earlier and is passed
            // over, for each of its fragments, until a field starting at or after `position` is
            // found.
            const TagRange range = tagAt(document, f.position());
            if (range.start >= position) {
                return range;
            }
        }
    }
    return {};
}

} // namespace richtext
