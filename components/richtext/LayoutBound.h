#pragma once

class QTextDocument;
class QTextBlockFormat;
class QString;

#include <QtGlobal>

#include <functional>
#include <initializer_list>

namespace richtext {

// The screen's layout of a letter's text stands at most this many pixels tall (some 7,900 pages
// of 11 inches); a taller letter cannot be shown.
constexpr double MaxShownHeight = 8388607.0;
// A letter is refused once the bound below passes this height: the bound is generous, and the
// margin keeps rounding in the layout clear of the limit.
constexpr double MaxLetterHeight = 8000000.0;

// A bound of the height, in pixels, that the layout of `document` wrapped at `width` pixels can
// reach. First an upper bound found in one pass over its paragraphs and runs without loading a
// font, which serves every letter it does not put too tall. A paragraph has
// no more lines than characters (and one), nor more than twice its widest advance over the width
// and one, nor more than one when its text is no wider than the width, and a line for every line
// break: of two lines in a row that no line break ends, the first and the second's first word
// together are wider than the width. A line is no taller than a multiple of the largest size in its
// paragraph, as its line height and its pictures allow; a table's row is as tall as its tallest cell.
// Of a letter that bound puts too tall, each paragraph outside a table is then measured with
// its fonts' own metrics (each family and style read once, at one size, and scaled, however many
// sizes the letter gives it, ascents and descents rounded up to whole pixels), broken into lines
// as the layout breaks them, tabs reaching to their stops, and counted a quarter taller again.
// `resized`: the bound as if the text from `start` to `end` were put into `points` (larger only).
struct SizeChange {
    int start = 0;
    int end = 0;
    double points = 0;
};
// `paragraphs`: as if the paragraphs from the one holding `start` to the one holding `end` had
// their formats changed by `change` (indents, tabs).
struct ParagraphChange {
    int start = 0;
    int end = -1;
    std::function<void(QTextBlockFormat &)> change;
};
double layoutHeightBound(const QTextDocument &document, double width, const SizeChange &resized = {},
                         const ParagraphChange &paragraphs = {});

// The height of `document` wrapped at `width` pixels as the measure above finds it, without its
// margin (tables as the bound finds them).
double measuredLayoutHeight(const QTextDocument &document, double width);

// Whether a letter of that bound can be shown.
inline bool fitsTheScreen(double heightBound)
{
    return heightBound <= MaxLetterHeight;
}

// The message for a letter that cannot be shown, with its height in pages as far as the bound says.
QString tooTallText(double heightBound);

// The screen loads a font for every family, style and whole-pixel size a letter shows, and each
// new font costs the toolkit's font cache more the more fonts it holds already: 2,000 take some
// three quarters of a second, 5,000 five seconds, 20,000 minutes. A letter is shown with at most
// this many.
constexpr int MaxShownFonts = 2000;

// How many fonts the screen shows `documents` in, all together.
int shownFontCount(std::initializer_list<const QTextDocument *> documents);

// The message for a letter of `count` fonts, more than MaxShownFonts.
QString tooManyFontsText(int count);

// The screen lays out a table whole, every time the letter's width or wrapping changes, at some
// tenths of a millisecond a cell, and a letter shown in the editor is laid out more than once
// when it opens: 64 columns of 1,000 rows take half a minute. A letter's tables hold at most
// this many cells, together.
constexpr int MaxShownTableCells = 10000;

// How many table cells `documents` hold, all together (each part of a merged cell counted).
qint64 shownTableCellCount(std::initializer_list<const QTextDocument *> documents);

// The message for a letter of `count` table cells, more than MaxShownTableCells.
QString tooManyTableCellsText(qint64 count);

} // namespace richtext
