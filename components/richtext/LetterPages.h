#pragma once

#include "components/richtext/RichTextDocument.h"
#include "components/richtext/RtfReader.h"

#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace richtext {

class RichTextControl;

// The smallest text area a page of a letter can have, twips: one line of its largest text high,
// and two such lines wide. A smaller area would cut the letter into more pages than it has lines.
int minimumTextArea(const QTextDocument &document);

// A letter laid out in pages as it prints: its running text in pages of a text area, and on each
// page the header and footer that page shows (the first page's own when the letter has them,
// left and right pages' own when it has those). Printing and the page preview both draw their
// pages from here, so that the preview shows exactly the pages the printer gets.
//
// A header stands where the letter puts it (PageSetup::headerY from the paper's top edge), a footer
// likewise (footerY from the bottom edge), wherever the text area stands on the paper; neither
// leaves the printable area. Where the tallest header or footer reaches into the text
// area, the running text of every page starts below it or ends above it. Page numbers (the fields
// PAGE and NUMPAGES) show the page's number and the number of pages.
class LetterPages {
public:
    // Lengths in twips: the text area, and the room the device has above and below it.
    struct Area {
        int width = 0;
        int height = 0;
        int roomAbove = 1 << 20;
        int roomBelow = 1 << 20;
        // Where the text area stands on the paper: from the paper's top edge to its top, and from
        // its bottom to the paper's bottom edge; -1 where the letter's own margins put it.
        int paperAbove = -1;
        int paperBelow = -1;
    };

    LetterPages(const QTextDocument &document, const PageSetup &setup, const std::vector<RtfPart> &parts,
                const Area &area);
    LetterPages(const RichTextControl &control, const Area &area);
    ~LetterPages();
    LetterPages(const LetterPages &) = delete;
    LetterPages &operator=(const LetterPages &) = delete;

    int pageCount() const { return m_pageCount; }
    // The header or footer page `page` (from 0) shows, as the letter holds it; null for none.
    const QTextDocument *header(int page) const;
    const QTextDocument *footer(int page) const;
    // Where the running text of every page starts and ends, twips from the text area's top.
    int bodyTop() const { return m_bodyTop; }
    int bodyBottom() const { return m_bodyTop + m_bodyHeight; }

    // Draws page `page` with the painter's origin at the text area's top-left corner and its unit
    // a document unit (1/96 inch): the header above the text, the footer below it. Text is black
    // where the letter gives it no colour.
    void drawPage(QPainter &painter, int page) const;

private:
    struct Band {
        std::unique_ptr<QTextDocument> document;
        int top = 0; // twips from the text area's top
        bool pageFields = false;
    };
    const RtfPart *partFor(int page, bool header) const;
    const Band *bandFor(int page, bool header) const;
    void drawBand(QPainter &painter, const Band &band, int page) const;

    Area m_area;
    PageSetup m_setup;
    std::vector<RtfPart> m_parts;
    std::vector<Band> m_bands; // one for each part, laid out where a page shows it
    std::unique_ptr<QTextDocument> m_body;
    int m_bodyTop = 0;
    int m_bodyHeight = 0;
    int m_pageCount = 0;
};

} // namespace richtext
