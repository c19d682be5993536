#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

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

// Character-format properties of a merge field: its number, and a serial that tells two adjacent
// fields of the same number apart.
constexpr int TagNumberProperty = QTextFormat::UserProperty + 1;
constexpr int TagSerialProperty = QTextFormat::UserProperty + 2;

// The page setup a document carries (RTF \paperw \paperh \margl \margr \margt \margb \deftab).
// The text area is docWidth by pageHeight at (marginLeft, marginTop); the right and bottom
// margins follow from the paper.
struct PageSetup {
    int paperWidth = 12240; // US letter
    int paperHeight = 15840;
    int marginLeft = 1800;
    int marginTop = 1440;
    int docWidth = 12240 - 2 * 1800;
    int pageHeight = 15840 - 2 * 1440;
    int defaultTab = 720;

    bool operator==(const PageSetup &) const = default;
};

// Plain text of a range as the control's `Text` reads it: paragraphs joined with CR LF, a line
// break as a vertical tab (11); pictures have no plain text.
QString plainText(const QTextCursor &range);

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
