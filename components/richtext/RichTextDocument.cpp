#include "components/richtext/RichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

namespace richtext {

int unitsToTwips(double units)
{
    return int(std::lround(units * TwipsPerUnit));
}

QString plainText(const QTextCursor &range)
{
    const QString raw = range.selectedText();
    QString text;
    text.reserve(raw.size() + raw.size() / 16);
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case 0x2029: text += u"\r\n"_s; break;
        case 0x2028: text += QChar(11); break;
        case 0xFFFC: break; // a picture has no plain text
        default: text += c; break;
        }
    }
    return text;
}

int newTagSerial()
{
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
            if (f.position() + f.length() <= position) {
                continue;
            }
            const TagOf tag = tagOf(f.charFormat());
            if (tag.number <= 0) {
                continue;
            }
            const TagRange range = tagAt(document, f.position());
            if (range.start >= position) {
                return range;
            }
        }
    }
    return {};
}

} // namespace richtext
