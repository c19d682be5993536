#pragma once

#include "components/richtext/RichTextDocument.h"
#include "components/richtext/RtfReader.h"

#include <QByteArray>

class QTextDocument;

namespace richtext {

// Writes a document as rich text that common word processors open: font and colour tables, page
// setup, paragraphs with alignment, indents, tab stops and page breaks, tables, runs with font,
// size, bold, italic, underline, strike-through, super- and subscript, colour and highlighting,
// fields and links, pictures (PNG and JPEG; others as they were read), and merge fields as \ATXnt
// runs. See docs/rich-text-letters.md.
QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup);

// The same with the letter's headers, footers, footnotes and endnotes and its document properties
// (as a load read them): the notes after their marks, each mark as an automatic one.
QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup,
                    const std::vector<RtfPart> &parts, const DocumentInfo &info = {});

// The same for the characters from `start` to `end` only (a copy to the clipboard); a footnote's
// mark is copied as its number.
QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup, int start, int end);

} // namespace richtext
