#pragma once

#include "components/richtext/RichTextDocument.h"

#include <QByteArray>
#include <QStringList>
#include <QTextDocument>

#include <QTextCharFormat>
#include <memory>
#include <utility>
#include <vector>

class QTextCursor;

namespace richtext {

enum class RtfStatus {
    Ok,
    NotRtf,    // a file that does not start as rich text
    Malformed, // braces that do not match, or a file cut off before any of its text
    TooDeep,   // groups nested beyond the memory set aside for them
    TooLarge,  // input beyond the size a letter can have
    TooLong,   // more paragraphs or formatted runs than a letter can hold
};

// A part of a letter outside its running text: a header or footer (its RTF destination, such as
// "header", "headerf" or "footerr"), or a footnote ("footnote"), whose mark in the text carries
// FootnoteMarkProperty with the same `footnote` number. Its text is a document of its own.
struct RtfPart {
    QByteArray destination;
    int footnote = 0;
    bool endnote = false; // a footnote printed at the end of the letter, numbered on its own
    std::shared_ptr<QTextDocument> content;
};

// A letter's document properties (its title, author, ...) as the file gives them, each under its
// RTF name ("title", "subject", "author", "manager", "company", "operator", "category",
// "keywords", "comment", "doccomm", "hlinkbase"), and the time it was made (\creatim; year 0 when
// it gives none). Kept as they were read and written back.
struct DocumentInfo {
    std::vector<std::pair<QByteArray, QString>> texts;
    struct Time {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        bool operator==(const Time &) const = default;
    } created;
    bool isEmpty() const { return texts.empty() && created.year == 0; }
    QString text(const QByteArray &name) const
    {
        for (const auto &[key, value] : texts) {
            if (key == name) {
                return value;
            }
        }
        return {};
    }
    bool operator==(const DocumentInfo &) const = default;
};

// What a whole letter holds outside its running text: its headers, footers, footnotes and endnotes,
// and its document properties. A load reads them and a save writes them back.
struct LetterExtras {
    std::vector<RtfPart> parts;
    DocumentInfo info;
};

struct RtfReadResult {
    RtfStatus status = RtfStatus::Ok;
    // The document's page setup as the input gives it (defaults for what it leaves out).
    PageSetup pageSetup;
    // Parts of the input that the document cannot hold and a save would not write back, in plain
    // words ("headers", "footnotes"); empty when everything is kept.
    QStringList partsNotKept;
    // Headers, footers and footnotes of a whole file, in the order the file gives them.
    std::vector<RtfPart> parts;
    // The document properties of a whole file.
    DocumentInfo info;
    // A whole file cut off before its end: what it held up to there was read, its end is missing.
    bool incomplete = false;
    bool ok() const { return status == RtfStatus::Ok; }
};

// Limits that keep damaged or hostile input from taking the program down, in time and memory.
// Nesting is read without recursion; groups opened without a change of format cost nothing, and
// at most MaxRtfDepth groups that change it can be open at once. A million paragraphs (some
// twenty thousand pages) load in a few seconds; the text document's cost per paragraph
// grows with its size, so more would keep the window waiting.
constexpr qsizetype MaxRtfSize = qsizetype(64) * 1024 * 1024;
constexpr int MaxRtfDepth = 1000000;
constexpr int MaxRtfParagraphs = 1000000; // paragraphs and table cells
constexpr int MaxRtfRuns = 4000000;       // runs of text in a format of their own
constexpr int MaxRtfColors = 1000000;     // colour table entries kept; later ones read as automatic

// Reads rich text into `cursor`'s document at the cursor, replacing its selection. A whole file
// starts with "{\rtf"; a fragment (`fragment` true) is rich text without header and braces, as
// the form letters are. Inserted text starts from `baseFormat` (a fragment: the format at the
// caret). Nothing is inserted unless the input reads; a file cut off reads as far as it goes
// (`incomplete`), without a picture or an object the cut went through. The cursor ends after the
// inserted text. A whole file's last paragraph mark closes its last paragraph and adds none.
RtfReadResult readRtf(const QByteArray &data, QTextCursor &cursor, bool fragment = false,
                      const QTextCharFormat &baseFormat = {});

// Text for a status, for the log.
QString rtfStatusText(RtfStatus status);

} // namespace richtext
