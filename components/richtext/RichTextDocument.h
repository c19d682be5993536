#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextOption>

class QTextDocument;
class QTextCursor;

namespace richtext {

// Lengths inside a QTextDocument are pixels at 96 per inch; the control's members and the RTF
// files count twips (1440 per inch).
constexpr double TwipsPerUnit = 15.0;
inline double twipsToUnits(double twips)
{
    return twips / TwipsPerUnit;
}
int unitsToTwips(double units);

// Text raised or lowered by so many half points (RTF's \up and \dn) keeps its size and is shown
// with the document's baseline offset, a percent of the text's size in half points; the two
// convert back exactly.
inline double baselineOffsetForRaise(int halfPoints, double sizeInHalfPoints)
{
    return halfPoints * 100.0 / sizeInHalfPoints;
}
inline int raiseForBaselineOffset(double offset, double sizeInHalfPoints)
{
    return int(offset * sizeInHalfPoints / 100.0 + (offset < 0 ? -0.5 : 0.5));
}

// Character-format properties of a merge field: its number, and a serial that tells two adjacent
// fields of the same number apart.
constexpr int TagNumberProperty = QTextFormat::UserProperty + 1;
constexpr int TagSerialProperty = QTextFormat::UserProperty + 2;

// A field of another word processor (a hyperlink, a date, a page number) on the runs of its shown
// text: its instruction as written ("HYPERLINK \"https://example.com\""), and a serial that tells two
// adjacent fields apart. A save writes the field back around its text.
constexpr int FieldInstructionProperty = QTextFormat::UserProperty + 3;
constexpr int FieldSerialProperty = QTextFormat::UserProperty + 4;
// The page-number field an instruction names: 1 for the page's number (PAGE), 2 for the number of
// pages (NUMPAGES, SECTIONPAGES), 0 for any other field.
int pageFieldKind(const QString &instruction);

// A picture we cannot draw (a Windows or OS/2 metafile, a Mac picture, a device-independent
// bitmap) shows as a framed placeholder. Its bytes are a QTextDocument::UserResource under the name
// this property holds, and its picture keywords as they came (\wmetafile8\picw..\pichgoal..) are
// kept beside them, so that a save writes the picture back unchanged.
constexpr int RawPictureProperty = QTextFormat::UserProperty + 5;
constexpr int RawPictureHeaderProperty = QTextFormat::UserProperty + 6;

// A paragraph's tab stops as a letter stores them: positions in twips from the text's left edge
// (the left margin), not from the paragraph's indent. The layout's own tab positions
// (QTextBlockFormat::tabPositions, measured from where each line starts) are derived from them.
constexpr int TabStopsProperty = QTextFormat::UserProperty + 7;

// A footnote's mark (its automatic number): the number of its footnote (RtfPart::footnote), or -1
// for the mark a footnote's own text begins with.
constexpr int FootnoteMarkProperty = QTextFormat::UserProperty + 8;

// A table cell's borders as a letter gives them, for each side (top, left, bottom, right): the RTF
// keyword of its style ("brdrs", "brdrdb", "brdrth", ...), or empty where the cell's format alone
// says it. The cell's format carries the border's width, colour and nearest style for the layout.
constexpr int CellBorderStylesProperty = QTextFormat::UserProperty + 9;
// How the layout draws a border of an RTF style ("brdrs", "brdrdb", ...): its nearest style, and
// its line as many times as wide as the border's width (a double line three times, a thick one
// twice). `rtfBorderStyle` is the style written for a border the layout alone describes.
struct BorderLook {
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
    double widthFactor = 1;
};
BorderLook borderLook(const QByteArray &rtfStyle);
// The format properties of a table cell's border on each side, in the order top, left, bottom, right.
struct CellSideProperties {
    int width;
    int style;
    int brush;
};
constexpr CellSideProperties CellSides[4] = {
    {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
     QTextFormat::TableCellTopBorderBrush},
    {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
     QTextFormat::TableCellLeftBorderBrush},
    {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
};
QByteArray rtfBorderStyle(QTextFrameFormat::BorderStyle style);

// The direction of a table cell's text as a letter gives it ("cltxbtlr": bottom to top,
// "cltxtbrl": top to bottom, ...); kept and written back, shown left to right.
constexpr int CellTextFlowProperty = QTextFormat::UserProperty + 10;

// An embedded object (a file embedded in the letter, or another program's object in a letter
// written elsewhere) on the picture that shows it: its data as the letter stores it, a
// QTextDocument::UserResource under the name ObjectDataProperty holds; its class ("Package");
// and its control words as they came (\objemb\objw..\objh..). It is inert data, never opened
// or run; a save writes it back around its picture (see EmbeddedObject.h).
constexpr int ObjectDataProperty = QTextFormat::UserProperty + 11;
constexpr int ObjectClassProperty = QTextFormat::UserProperty + 12;
constexpr int ObjectHeaderProperty = QTextFormat::UserProperty + 13;

// A font the letter names that the system does not have shows in the family the system puts in its
// place, and the run keeps the name and that family ({name, family}) in this property: every
// name without a font of its own then shares its substitute's fonts, so that a letter of many
// such names and sizes loads as few fonts as it shows. `letterFontName` is the name a save writes
// and the font box shows: the letter's own while the run is still in its substitute family.
constexpr int LetterFontNameProperty = QTextFormat::UserProperty + 14;
QString letterFontName(const QTextCharFormat &format);
// The family that shows the font named `name`: the name itself when the system has that family.
QString shownFontFamily(const QString &name);

// An invisible break opportunity (U+200B) the reader puts into a word too long for the layout to
// break cheaply (see RtfReader): it belongs to the layout, not to the letter, so the plain text
// and the writer pass over the characters that carry it.
constexpr int LayoutBreakProperty = QTextFormat::UserProperty + 20;
constexpr char16_t LayoutBreakCharacter = 0x200B;

// A run's underline of a kind the layout has no line for (double, thick, words only, ...): the RTF
// keyword of its kind ("uldb", "ulth", "ulw", "uld", "ulwave", ...), kept beside the nearest line the
// layout draws (`underlineLook`), so that a save writes the kind the letter gave. Absent: the
// layout's own line says the kind.
constexpr int UnderlineKindProperty = QTextFormat::UserProperty + 21;
QTextCharFormat::UnderlineStyle underlineLook(const QString &rtfKind);
// Text struck through twice (\striked1); the layout strikes it once.
constexpr int DoubleStrikeProperty = QTextFormat::UserProperty + 22;
// Outlined (\outl) and shadowed (\shad) text: kept and written back, shown as plain text.
constexpr int OutlineProperty = QTextFormat::UserProperty + 23;
constexpr int ShadowProperty = QTextFormat::UserProperty + 24;
// The fonts a run's East Asian text (\dbch\af) and right-to-left text (\rtlch\af) are set in, by
// the names the letter gives them; the layout shows every character in the run's own font, as the
// system substitutes for it where that font lacks the character.
constexpr int EastAsianFontProperty = QTextFormat::UserProperty + 25;
constexpr int ComplexFontProperty = QTextFormat::UserProperty + 26;
// The languages a run is in (Windows language numbers, as \lang, \langfe and \alang give them).
constexpr int LanguageProperty = QTextFormat::UserProperty + 27;
constexpr int EastAsianLanguageProperty = QTextFormat::UserProperty + 28;
constexpr int ComplexLanguageProperty = QTextFormat::UserProperty + 29;

// A table whose rows a letter puts left of the text's edge (\trleft below 0: LibreOffice puts
// them there by the cells' room, so that the cells' text lines up with the text around the
// table): the rows' left edge in twips, on the table's format. The layout starts the table at the
// text's edge; a save writes the rows where the letter put them.
constexpr int TableRowLeftProperty = QTextFormat::UserProperty + 30;

// A number as lower-case Roman numerals ("xiv", 1 to 3999) or letters ("a" .. "z", "aa", ...).
QString romanNumber(int n);
QString letterNumber(int n);

// How footnotes or endnotes are numbered.
enum class NoteNumbering { Arabic, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Symbols };
// The label of the n-th note (from 1): "3", "c", "iii", "*"...
QString noteLabel(NoteNumbering numbering, int n);

// The page setup a document carries (RTF \paperw \paperh \margl \margr \margt \margb \deftab),
// with where its headers and footers stand and which pages have their own, and how its notes are
// numbered. The text area is docWidth by pageHeight at (marginLeft, marginTop); the right and
// bottom margins follow from the paper.
struct PageSetup {
    int paperWidth = 12240; // US letter
    int paperHeight = 15840;
    int marginLeft = 1800;
    int marginTop = 1440;
    int docWidth = 12240 - 2 * 1800;
    int pageHeight = 15840 - 2 * 1440;
    int defaultTab = 720;
    int headerY = 720;        // a header's top, from the paper's top edge (\headery)
    int footerY = 720;        // a footer's bottom, from the paper's bottom edge (\footery)
    bool titlePage = false;   // the first page has a header and footer of its own (\titlepg)
    bool facingPages = false; // left and right pages have headers and footers of their own (\facingp)
    NoteNumbering footnoteNumbering = NoteNumbering::Arabic;
    NoteNumbering endnoteNumbering = NoteNumbering::LowerRoman;

    bool operator==(const PageSetup &) const = default;
};

// Plain text of a range as the control's `Text` reads it: paragraphs joined with CR LF, a line
// break as a vertical tab (11); pictures have no plain text.
QString plainText(const QTextCursor &range);
// The same for a whole document, read block by block: it never asks for a layout, so it costs
// what the text holds however long the letter is. Each table cell is a paragraph of its own.
QString plainText(const QTextDocument &document);

// The tab stops of a paragraph, twips from the text's left edge, sorted.
QList<QTextOption::Tab> tabStops(const QTextBlockFormat &format);
// Stores tab stops (twips from the text's left edge) and derives the layout's tab positions from
// them and the paragraph's indents: each stop measured from the first line's start, the stop a
// hanging indent has at the left indent, and the default stops (`defaultTab` apart, counted from
// the text's left edge) where the first line does not start on one. Call again after the indents
// or the default tab distance change. Stops are exact on the first line of every paragraph and on
// every line of a paragraph without a first-line indent.
void setTabStops(QTextBlockFormat &format, const QList<QTextOption::Tab> &twips, int defaultTab);
void updateLayoutTabs(QTextBlockFormat &format, int defaultTab);

// A fresh serial for a merge field read or made in this process.
int newTagSerial();

// The merge field at `position` of a document (the character after it): its range and number, or
// number 0 when the character there belongs to none.
struct TagRange {
    int start = 0;
    int end = 0;
    int number = 0;
};
TagRange tagAt(const QTextDocument &document, int position);
// The first merge field that starts at or after `position`; number 0 when there is none.
TagRange nextTag(const QTextDocument &document, int position);

} // namespace richtext
