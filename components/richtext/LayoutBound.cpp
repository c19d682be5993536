#include "components/richtext/LayoutBound.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

// A line of text is at most this many times its size tall (ascent, descent and leading of any
// font the system may choose). A character of the alphabets below U+0800 (Latin, Greek, Cyrillic,
// Hebrew, Arabic, ...) is at most NarrowAdvance times its size wide, any other at most
// WideAdvance (ideographs are one size wide, a three-em dash three); a tab at most a line.
constexpr double LineFactor = 3.0;
constexpr double NarrowAdvance = 1.25;
constexpr double WideAdvance = 4.0;
// The size of text whose format gives none, in points (the document's default is smaller).
constexpr double DefaultPoints = 12.0;
// An object shown without a size of its own (an icon) is at most this tall.
constexpr double ObjectHeight = 256.0;
constexpr double PixelsPerPage = 11.0 * 96.0;

// What a paragraph measures stands for this many times its height, for what the measure cannot
// foresee of the layout (shaping that joins or widens characters, fonts put in for characters a
// font lacks at other heights). Ordinary letters measure within 2 % of their layout.
constexpr double MeasureMargin = 1.25;
// The size at which a font's metrics are read; a run of any other size scales them.
constexpr double ReferencePixels = 200.0;

// A font's metrics at ReferencePixels, and the advances of the characters asked for.
struct Face {
    explicit Face(const QFont &font) : metrics(font) {}
    QFontMetricsF metrics;
    QHash<char32_t, double> advances;
    // The advance of `c`, or a negative number when the font lacks it.
    double advance(char32_t c)
    {
        const auto it = advances.constFind(c);
        if (it != advances.constEnd()) {
            return *it;
        }
        const double value =
            metrics.inFontUcs4(c) ? metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) : -1.0;
        advances.insert(c, value);
        return value;
    }
};

// What tells a run's font apart from another's at the same size: its family, weight and slant.
using FontKey = std::tuple<QString, int, bool>;

FontKey fontKeyOf(const QTextCharFormat &format, const QFont &documentFont)
{
    QString family;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        family = format.fontFamilies().toStringList().value(0);
    }
    if (family.isEmpty()) {
        family = documentFont.families().value(0, documentFont.family());
    }
    const int weight =
        format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : int(documentFont.weight());
    const bool italic =
        format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : documentFont.italic();
    return {family, weight, italic};
}

// The faces of one measure, one for each family and style however many sizes the letter gives it.
class Faces {
public:
    explicit Faces(const QFont &documentFont) : m_documentFont(documentFont) {}
    Face &of(int formatIndex, const QTextCharFormat &format)
    {
        if (Face *face = m_byFormat.value(formatIndex)) {
            return *face;
        }
        std::unique_ptr<Face> &face = m_byKey[fontKeyOf(format, m_documentFont)];
        if (!face) {
            QFont font = format.font().resolve(m_documentFont);
            font.setPixelSize(int(ReferencePixels));
            font.setLetterSpacing(QFont::PercentageSpacing, 100);
            font.setWordSpacing(0);
            font.setStretch(QFont::Unstretched);
            font.setCapitalization(QFont::MixedCase);
            face = std::make_unique<Face>(font);
        }
        m_byFormat.insert(formatIndex, face.get());
        return *face;
    }

private:
    QFont m_documentFont;
    std::map<FontKey, std::unique_ptr<Face>> m_byKey;
    QHash<int, Face *> m_byFormat;
};

struct Bounds {
    double dpi;
    double width;
    SizeChange resized;
    const ParagraphChange *paragraphs;
    Faces *faces;
    // The measure alone: neither bounded nor given its margin.
    bool measureOnly = false;
};

// A paragraph's format, as the change the bound is asked about leaves it.
QTextBlockFormat blockFormatOf(const QTextBlock &block, const Bounds &bounds)
{
    QTextBlockFormat format = block.blockFormat();
    const ParagraphChange &change = *bounds.paragraphs;
    if (change.change && block.position() + block.length() > change.start && block.position() <= change.end) {
        change.change(format);
    }
    return format;
}

double pixelsOf(const QTextCharFormat &format, double dpi)
{
    double points = DefaultPoints;
    if (format.hasProperty(QTextFormat::FontPixelSize)) {
        return std::max(1.0, double(format.intProperty(QTextFormat::FontPixelSize)));
    }
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        points = std::max(points, format.doubleProperty(QTextFormat::FontPointSize));
    }
    double pixels = points * dpi / 72.0;
    // Raised or lowered text moves its line's top or bottom by its offset.
    pixels *= 1.0 + std::abs(format.doubleProperty(QTextFormat::TextBaselineOffset)) / 100.0;
    return pixels;
}

// A picture's size as the layout shows it: its own, or its image's; an object without either is
// taken as ObjectHeight square.
QSizeF pictureSize(const QTextDocument &document, const QTextImageFormat &image)
{
    QSizeF size(ObjectHeight, ObjectHeight);
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
    if (resource.canConvert<QImage>() && !resource.value<QImage>().isNull()) {
        size = resource.value<QImage>().size();
    } else if (resource.canConvert<QPixmap>() && !resource.value<QPixmap>().isNull()) {
        size = resource.value<QPixmap>().size();
    }
    if (image.width() > 0) {
        size.setWidth(image.width());
    }
    if (image.height() > 0) {
        size.setHeight(image.height());
    }
    return size;
}

// The widest the text of a fragment in `pixels` can stand on one line; `breaks` counts its line
// breaks.
double textAdvance(const QString &text, double pixels, double width, const QTextCharFormat &format,
                   double &breaks)
{
    double narrow = 0;
    double wide = 0;
    double tabs = 0;
    for (const QChar c : text) {
        if (c == QChar::LineSeparator) {
            ++breaks;
        } else if (c == u'\t') {
            ++tabs;
        } else if (c.unicode() < 0x800) {
            ++narrow;
        } else {
            ++wide;
        }
    }
    double em = pixels * std::max(1.0, format.fontStretch() / 100.0);
    double spacing = std::abs(format.fontWordSpacing());
    if (format.hasProperty(QTextFormat::FontLetterSpacing)) {
        if (format.fontLetterSpacingType() == QFont::PercentageSpacing) {
            em *= std::max(1.0, format.fontLetterSpacing() / 100.0);
        } else {
            spacing += std::abs(format.fontLetterSpacing());
        }
    }
    return narrow * (em * NarrowAdvance + spacing) + wide * (em * WideAdvance + spacing) +
           tabs * (width + spacing);
}

// The screen's dots per inch, as the layout turns points into pixels (96 at least).
double screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return std::max(96.0, screen ? screen->logicalDotsPerInchY() : 96.0);
}

// The size of a run's text in pixels, as the layout shows it.
double runPixels(const QTextCharFormat &format, const QFont &documentFont, double dpi)
{
    double pixels = 0;
    if (format.hasProperty(QTextFormat::FontPixelSize)) {
        pixels = format.intProperty(QTextFormat::FontPixelSize);
    } else if (format.hasProperty(QTextFormat::FontPointSize)) {
        pixels = format.doubleProperty(QTextFormat::FontPointSize) * dpi / 72.0;
    } else if (documentFont.pixelSize() > 0) {
        pixels = documentFont.pixelSize();
    } else {
        pixels = documentFont.pointSizeF() * dpi / 72.0;
    }
    pixels = std::max(1.0, pixels);
    pixels *= 1.0 + std::abs(format.doubleProperty(QTextFormat::TextBaselineOffset)) / 100.0;
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript ||
        format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
        pixels *= 1.5;
    }
    return pixels;
}

// A character as the measure places it: how wide it is, and how far its line must reach above
// and below the baseline for it.
struct Placed {
    double advance = 0;
    double ascent = 0;
    double descent = 0;
    bool tab = false; // its advance depends on where it stands
};

// How tall a line is whose characters reach `ascent` above and `descent` below its baseline.
double lineHeightOf(const QTextBlockFormat &format, double ascent, double descent)
{
    const double line = ascent + descent;
    if (!format.hasProperty(QTextFormat::LineHeight)) {
        return line;
    }
    const double value = format.lineHeight();
    return format.lineHeightType() == QTextBlockFormat::ProportionalHeight
               ? line * std::max(1.0, value / 100.0)
               : line + std::abs(value);
}

// The characters of `block` with their advances and heights, from each run's font read once at
// ReferencePixels and scaled to the run's size; a character its font lacks counts as wide and as
// tall as the bound takes any character to be.
std::vector<Placed> placeCharacters(const QTextDocument &document, const QTextBlock &block,
                                    const Bounds &bounds, double available)
{
    const QString text = block.text();
    std::vector<Placed> placed(size_t(text.size()));
    const QFont documentFont = document.defaultFont();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        double pixels = runPixels(format, documentFont, bounds.dpi);
        if (fragment.position() < bounds.resized.end &&
            fragment.position() + fragment.length() > bounds.resized.start) {
            pixels = std::max(pixels, bounds.resized.points * bounds.dpi / 72.0);
        }
        const double scale = pixels / ReferencePixels;
        Face &face = bounds.faces->of(fragment.charFormatIndex(), format);
        // The screen's fonts round their ascent and descent up to whole pixels.
        const double ascent = std::ceil(face.metrics.ascent() * scale);
        const double descent =
            std::ceil((face.metrics.descent() + std::max(0.0, face.metrics.leading())) * scale);
        const double stretch = format.hasProperty(QTextFormat::FontStretch) && format.fontStretch() > 0
                                   ? format.fontStretch() / 100.0
                                   : 1.0;
        double spacingFactor = 1.0;
        double spacing = 0;
        if (format.hasProperty(QTextFormat::FontLetterSpacing)) {
            if (format.fontLetterSpacingType() == QFont::PercentageSpacing) {
                spacingFactor = std::max(0.0, format.fontLetterSpacing() / 100.0);
            } else {
                spacing = format.fontLetterSpacing();
            }
        }
        const double wordSpacing = format.fontWordSpacing();
        const bool upper = format.hasProperty(QTextFormat::FontCapitalization) &&
                           format.fontCapitalization() != QFont::MixedCase;
        const int begin = fragment.position() - block.position();
        const int end = std::min(int(text.size()), begin + fragment.length());
        for (int i = std::max(0, begin); i < end; ++i) {
            Placed &p = placed[size_t(i)];
            const QChar c = text[i];
            if (c.isLowSurrogate()) {
                continue; // placed with its high surrogate
            }
            if (c == QChar::ObjectReplacementCharacter) {
                QSizeF size(std::max(ObjectHeight, available), ObjectHeight);
                if (format.isImageFormat()) {
                    size = pictureSize(document, format.toImageFormat());
                }
                p = Placed{size.width(), size.height(), 0};
                continue;
            }
            if (c == u'\t') {
                p = Placed{0, ascent, descent, true};
                continue;
            }
            if (c == QChar::LineSeparator) {
                p = Placed{0, ascent, descent};
                continue;
            }
            char32_t code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, text[i + 1]);
            }
            double advance = face.advance(code);
            if (advance >= 0 && upper) {
                advance = std::max(advance, face.advance(QChar::toUpper(code)));
            }
            if (advance < 0) {
                const double wide = code < 0x800 ? NarrowAdvance : WideAdvance;
                p = Placed{pixels * wide * stretch + std::abs(spacing), pixels * LineFactor, 0};
                continue;
            }
            advance = advance * scale * stretch * spacingFactor + spacing;
            if (c == u' ') {
                advance += wordSpacing;
            }
            p = Placed{std::max(0.0, advance), ascent, descent};
        }
    }
    return placed;
}

// The height of `block` laid out in lines at `width`: its characters as placeCharacters places
// them, broken into lines where the text may break, as the layout breaks them (a word wider than
// a line anywhere within it), spaces at a line's end hanging past it.
double measuredHeight(const QTextDocument &document, const QTextBlock &block, const Bounds &bounds)
{
    const QTextBlockFormat format = blockFormatOf(block, bounds);
    const QTextCharFormat blockChar = block.charFormat();
    const double blockScale = runPixels(blockChar, document.defaultFont(), bounds.dpi) / ReferencePixels;
    const Face &blockFace = bounds.faces->of(block.charFormatIndex(), blockChar);
    const double emptyAscent = std::ceil(blockFace.metrics.ascent() * blockScale);
    const double emptyDescent =
        std::ceil((blockFace.metrics.descent() + std::max(0.0, blockFace.metrics.leading())) * blockScale);
    if (block.length() <= 1) {
        return lineHeightOf(format, emptyAscent, emptyDescent); // an empty paragraph: one line
    }
    const double available =
        bounds.width - format.leftMargin() - format.rightMargin() - format.indent() * 40.0;
    const std::vector<Placed> placed = placeCharacters(document, block, bounds, available);
    const QString text = block.text();
    const QList<QTextOption::Tab> stops = format.tabPositions();
    const double defaultStop = std::max(1.0, document.defaultTextOption().tabStopDistance());

    double height = 0;
    double room = available - format.textIndent();
    double used = 0;
    // How far the tab at `i` reaches: to the next stop past where it stands, the text after it
    // ending at a right stop and centred on a centre stop.
    const auto tabAdvance = [&](int i) {
        const double x = used + (available - room);
        double stop = std::ceil((x + 1) / defaultStop) * defaultStop;
        QTextOption::TabType type = QTextOption::LeftTab;
        for (const QTextOption::Tab &tab : stops) {
            if (tab.position > x) {
                stop = tab.position;
                type = tab.type;
                break;
            }
        }
        double after = 0;
        for (int k = i + 1; k < text.size() && text[k] != u'\t' && text[k] != QChar::LineSeparator; ++k) {
            after += placed[size_t(k)].advance;
        }
        const double shift = type == QTextOption::RightTab    ? after
                             : type == QTextOption::CenterTab ? after / 2
                                                              : 0.0;
        return std::max(0.0, stop - x - shift);
    };
    double ascent = 0;
    double descent = 0;
    bool empty = true;
    const auto endLine = [&] {
        height +=
            empty ? lineHeightOf(format, emptyAscent, emptyDescent) : lineHeightOf(format, ascent, descent);
        room = available;
        used = ascent = descent = 0;
        empty = true;
    };
    const auto add = [&](const Placed &p) {
        used += p.advance;
        ascent = std::max(ascent, p.ascent);
        descent = std::max(descent, p.descent);
        empty = false;
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int start = 0;
    while (start < text.size()) {
        breaks.setPosition(start);
        int end = int(breaks.toNextBoundary());
        if (end <= start || end > text.size()) {
            end = int(text.size());
        }
        // The word's width without the spaces it ends with, which may hang past the line.
        int visible = end;
        while (visible > start && text[visible - 1].isSpace() && text[visible - 1] != QChar::LineSeparator) {
            --visible;
        }
        double wordWidth = 0;
        for (int i = start; i < visible; ++i) {
            wordWidth += placed[size_t(i)].advance;
        }
        if (!empty && used + wordWidth > room) {
            endLine();
        }
        for (int i = start; i < end; ++i) {
            Placed p = placed[size_t(i)];
            if (wordWidth > room && !empty && i < visible && used + p.advance > room) {
                endLine(); // a word wider than a line is broken anywhere
            }
            if (p.tab) {
                p.advance = tabAdvance(i);
            }
            add(p);
            if (text[i] == QChar::LineSeparator) {
                endLine();
            }
        }
        start = end;
    }
    if (!empty || height == 0 || text.endsWith(QChar::LineSeparator)) {
        endLine();
    }
    return height;
}

double blockBound(const QTextDocument &document, const QTextBlock &block, const Bounds &bounds, bool inCell)
{
    const QTextBlockFormat format = blockFormatOf(block, bounds);
    double largest = pixelsOf(block.charFormat(), bounds.dpi);
    double advance = 0;
    double pictures = 0;
    double characters = 0;
    double breaks = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat charFormat = fragment.charFormat();
        double pixels = pixelsOf(charFormat, bounds.dpi);
        if (fragment.position() < bounds.resized.end &&
            fragment.position() + fragment.length() > bounds.resized.start) {
            QTextCharFormat resized = charFormat;
            resized.setFontPointSize(bounds.resized.points);
            pixels = std::max(pixels, pixelsOf(resized, bounds.dpi));
        }
        largest = std::max(largest, pixels);
        characters += fragment.length();
        if (charFormat.isImageFormat()) {
            const QSizeF size = pictureSize(document, charFormat.toImageFormat());
            pictures += fragment.length() * size.height();
            advance += fragment.length() * size.width();
        } else if (charFormat.objectType() != QTextFormat::NoObject) {
            pictures += fragment.length() * ObjectHeight;
            advance += fragment.length() * std::max(ObjectHeight, bounds.width);
        } else {
            advance += textAdvance(fragment.text(), pixels, bounds.width, charFormat, breaks);
        }
    }
    double lines = characters + 1;
    const double width = bounds.width - format.leftMargin() - format.rightMargin() -
                         std::abs(format.textIndent()) - 2 * std::abs(format.indent()) * 40;
    if (!inCell && width >= 1) {
        // Text as wide as the line at most stands on one line, unless broken.
        lines = std::min(lines, (advance <= width ? 1 : 2 * advance / width + 1) + breaks);
    }
    const double line = lineHeightOf(format, largest * LineFactor, 0);
    const double margins = std::abs(format.topMargin()) + std::abs(format.bottomMargin());
    const double bound = lines * line + pictures + margins;
    if (inCell || !bounds.faces || bounds.width < 1) {
        return bound;
    }
    // Measured, a letter of lines in very large type (an initial, a poster) is shown as long as
    // the screen can hold it, however far the bound's worst case reaches.
    const double measured = measuredHeight(document, block, bounds);
    if (bounds.measureOnly) {
        return measured + margins;
    }
    return std::min(bound, measured * MeasureMargin + margins);
}

double frameBound(const QTextDocument &document, const QTextFrame &frame, const Bounds &bounds, bool inCell);

double framePadding(const QTextFrame &frame)
{
    const QTextFrameFormat format = frame.frameFormat();
    return 2 * (std::abs(format.margin()) + std::abs(format.padding()) + std::abs(format.border())) +
           std::abs(format.topMargin()) + std::abs(format.bottomMargin());
}

double tableBound(const QTextDocument &document, const QTextTable &table, const Bounds &bounds)
{
    const QTextTableFormat format = table.format();
    const double cellSpace = std::abs(format.cellSpacing()) + 2 * std::abs(format.cellPadding()) +
                             2 * std::abs(format.border()) + 2;
    double height = framePadding(table);
    for (int row = 0; row < table.rows(); ++row) {
        double tallest = 0;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (!cell.isValid() || cell.row() != row || cell.column() != column) {
                continue; // a part of a merged cell, counted where it starts
            }
            const QTextCharFormat cellFormat = cell.format();
            double cellHeight = 0;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame *inner = it.currentFrame()) {
                    cellHeight += frameBound(document, *inner, bounds, true);
                } else {
                    cellHeight += blockBound(document, it.currentBlock(), bounds, true);
                }
            }
            const QTextTableCellFormat padding = cellFormat.toTableCellFormat();
            cellHeight += std::abs(padding.topPadding()) + std::abs(padding.bottomPadding()) +
                          std::abs(padding.topBorder()) + std::abs(padding.bottomBorder());
            tallest = std::max(tallest, cellHeight);
        }
        height += tallest + cellSpace;
    }
    return height;
}

double frameBound(const QTextDocument &document, const QTextFrame &frame, const Bounds &bounds, bool inCell)
{
    if (const auto *table = qobject_cast<const QTextTable *>(&frame)) {
        return tableBound(document, *table, bounds);
    }
    double height = framePadding(frame);
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *inner = it.currentFrame()) {
            height += frameBound(document, *inner, bounds, inCell);
        } else {
            height += blockBound(document, it.currentBlock(), bounds, inCell);
        }
    }
    return height;
}

} // namespace

double layoutHeightBound(const QTextDocument &document, double width, const SizeChange &resized,
                         const ParagraphChange &paragraphs)
{
    const double dpi = screenDpi();
    const QTextFrame *root = document.rootFrame();
    const double margin = 2 * document.documentMargin();
    const double bound =
        frameBound(document, *root, Bounds{dpi, width, resized, &paragraphs, nullptr}, false) + margin;
    if (bound <= MaxLetterHeight) {
        return bound;
    }
    // Too tall by the bound alone: its paragraphs are measured.
    Faces faces(document.defaultFont());
    return frameBound(document, *root, Bounds{dpi, width, resized, &paragraphs, &faces}, false) + margin;
}

double measuredLayoutHeight(const QTextDocument &document, double width)
{
    const ParagraphChange unchanged;
    Faces faces(document.defaultFont());
    return frameBound(document, *document.rootFrame(),
                      Bounds{screenDpi(), width, {}, &unchanged, &faces, true}, false) +
           2 * document.documentMargin();
}

int shownFontCount(std::initializer_list<const QTextDocument *> documents)
{
    const double dpi = screenDpi();
    std::set<std::pair<FontKey, int>> fonts;
    for (const QTextDocument *document : documents) {
        const QFont documentFont = document->defaultFont();
        const QList<QTextFormat> formats = document->allFormats();
        for (const QTextFormat &format : formats) {
            if (!format.isCharFormat() || format.isImageFormat()) {
                continue;
            }
            const QTextCharFormat charFormat = format.toCharFormat();
            const int pixels = int(std::lround(runPixels(charFormat, documentFont, dpi)));
            fonts.emplace(fontKeyOf(charFormat, documentFont), pixels);
        }
    }
    return int(std::min<size_t>(fonts.size(), size_t(std::numeric_limits<int>::max())));
}

QString tooManyFontsText(int count)
{
    return u"The letter uses too many fonts and sizes to show: a letter can show at most %1 different ones, "
           u"and this one has %2."_s.arg(MaxShownFonts)
               .arg(count);
}

qint64 shownTableCellCount(std::initializer_list<const QTextDocument *> documents)
{
    qint64 cells = 0;
    for (const QTextDocument *document : documents) {
        const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
        for (const QTextFrame *frame : frames) {
            if (const auto *table = qobject_cast<const QTextTable *>(frame)) {
                cells += qint64(table->rows()) * table->columns();
            }
        }
    }
    return cells;
}

QString tooManyTableCellsText(qint64 count)
{
    return u"The letter's tables are too large to show: a letter can show at most %1 table cells, and this "
           u"one has %2."_s.arg(MaxShownTableCells)
               .arg(count);
}

QString tooTallText(double heightBound)
{
    return u"The letter is too tall to show: a letter can stand at most some %1 pages of 11 inches, and "
           u"this one's text could stand up to some %2."_s.arg(qint64(MaxLetterHeight / PixelsPerPage))
               .arg(qint64(std::ceil(heightBound / PixelsPerPage)));
}

} // namespace richtext
