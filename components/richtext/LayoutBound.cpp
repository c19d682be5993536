#include "components/richtext/LayoutBound.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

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

struct Bounds {
    double dpi;
    double width;
    SizeChange resized;
};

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

double blockBound(const QTextDocument &document, const QTextBlock &block, const Bounds &bounds, bool inCell)
{
    const QTextBlockFormat format = block.blockFormat();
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
    double line = largest * LineFactor;
    if (format.hasProperty(QTextFormat::LineHeight)) {
        const double value = format.lineHeight();
        line = format.lineHeightType() == QTextBlockFormat::ProportionalHeight
                   ? line * std::max(1.0, value / 100.0)
                   : line + std::abs(value);
    }
    return lines * line + pictures + std::abs(format.topMargin()) + std::abs(format.bottomMargin());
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

double layoutHeightBound(const QTextDocument &document, double width, const SizeChange &resized)
{
    double dpi = 96.0;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        dpi = std::max(dpi, screen->logicalDotsPerInchY());
    }
    const QTextFrame *root = document.rootFrame();
    return frameBound(document, *root, Bounds{dpi, width, resized}, false) + 2 * document.documentMargin();
}

QString tooTallText(double heightBound)
{
    return u"The letter is too tall to show: a letter can stand at most some %1 pages of 11 inches, and "
           u"this one's text could stand up to some %2."_s.arg(qint64(MaxLetterHeight / PixelsPerPage))
               .arg(qint64(std::ceil(heightBound / PixelsPerPage)));
}

} // namespace richtext
