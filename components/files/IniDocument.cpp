/*
 * Reads and writes settings text made of "[section]" headers and "key=value" lines. parse() drops
 * a byte-order mark, decodes the text as UTF-8, splits it into lines and hands each setting, with
 * its key and value unescaped, to setValue(). The document keeps its sections, and the entries
 * within each, in the order they first appeared. toText() writes them back in that order, escaping
 * keys and values so that parse() reads the same text back. The section with the empty name is the
 * one written and read as "[General]".
 */
#include "components/files/IniDocument.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace files {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isPlainKeyChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

// Gives 0 to 15 for a hex digit of either case and -1 for anything else; callers test for -1
// before using the value.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Keys and section names: letters, digits, "_", "-" and "." as they are, "/" as "\", anything
// else as "%XX" or "%UXXXX".
void appendEscapedKey(QByteArray &out, const QString &key)
{
    // For example, "a b/c" becomes "a%20b\c", "é" (0xE9) becomes "%E9" and U+4E2D becomes
    // "%U4E2D".
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if (isPlainKeyChar(c)) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHexDigits[(c >> shift) & 15];
            }
        }
    }
}

// Undoes appendEscapedKey. A "%" without enough valid hex digits after it stays in the key as a
// plain "%", and so do the characters after it.
QString unescapedKey(QStringView raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        const char16_t c = raw[i].unicode();
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c == u'%' && i + 1 < raw.size()) {
            // "U" is not a hex digit, so "%U" can never be the start of a two-digit escape.
            const bool wide = raw[i + 1] == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            if (first + digits <= raw.size()) {
                int value = 0;
                bool ok = true;
                for (int k = 0; k < digits && ok; ++k) {
                    const int h = hexValue(raw[first + k].unicode());
                    ok = h >= 0;
                    value = value * 16 + h;
                }
                if (ok) {
                    out += QChar(char16_t(value));
                    i = first + digits;
                    continue;
                }
            }
        }
        out += raw[i];
        ++i;
    }
    return out;
}

// Appends `value` to `out` in escaped form, wrapped in quotes where a reader would otherwise cut
// it or trim it. `start` marks where the value begins, so that the opening quote can be inserted
// there afterwards.
void appendEscapedValue(QByteArray &out, const QString &value)
{
    const qsizetype start = out.size();
    bool quote = false;
    bool hexFollows = false; // a hex digit right after "\x.." or "\0" would continue the escape
    // A value that begins with "@" is written as "@@…", and unescapedValue removes one of them
    // again.
    if (value.startsWith(u'@')) {
        out += '@';
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == u';' || c == u',' || c == u'=') {
            quote = true;
        }
        // The reader takes up to three octal digits after "\0" and up to four hex digits after
        // "\x". So in "\0" followed by "1", the "1" is written as "\x31", and the digits after
        // that are escaped too while hexFollows stays set.
        if (hexFollows && hexValue(c) >= 0) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        hexFollows = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            hexFollows = true;
            break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            // A valid surrogate pair is encoded as one character, giving its four-byte UTF-8 form.
            if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
                out += QStringView(value).sliced(i, 2).toUtf8();
                ++i;
            } else if (c <= 0x1F || c == 0x7F || QChar::isSurrogate(c)) {
                // A surrogate on its own has no UTF-8 form.
                out += "\\x" + QByteArray::number(uint(c), 16);
                hexFollows = true;
            } else {
                out += QStringView(value).sliced(i, 1).toUtf8();
            }
        }
    }
    // An unquoted ";" would start a comment on reading, and blanks at either end would be trimmed.
    // Tabs are already escaped, so only spaces need to be checked at the ends.
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only blanks and tabs surround names and values; other spaces (a no-break space) are text.
QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front())) {
        s = s.sliced(1);
    }
    while (!s.isEmpty() && isBlank(s.back())) {
        s.chop(1);
    }
    return s;
}

// The value text after "=", unescaped. False when a quote is left open or the text ends inside
// an escape.
bool unescapedValue(QStringView raw, QString *out)
{
    out->clear();
    bool inQuotes = false;
    bool quoted = false;
    qsizetype kept = 0; // what escapes produced is never chopped as trailing blanks
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < raw.size() && isBlank(raw[i])) {
            ++i;
        }
    };
    // Blanks right after "=" are never part of the value.
    skipBlanks();
    while (i < raw.size()) {
        const char16_t c = raw[i].unicode();
        if (c == u'\\') {
            if (++i >= raw.size()) {
                return false;
            }
            const char16_t e = raw[i++].unicode();
            switch (e) {
            case u'a': *out += u'\a'; break;
            case u'b': *out += u'\b'; break;
            case u'f': *out += u'\f'; break;
            case u'n': *out += u'\n'; break;
            case u'r': *out += u'\r'; break;
            case u't': *out += u'\t'; break;
            case u'v': *out += u'\v'; break;
            case u'"':
            case u'?':
            case u'\'':
            case u'\\': *out += QChar(e); break;
            case u'x': {
                int value = 0;
                int digits = 0;
                // "\x" takes at most four hex digits; "\x" followed by none adds nothing to the
                // value.
                while (digits < 4 && i < raw.size() && hexValue(raw[i].unicode()) >= 0) {
                    value = value * 16 + hexValue(raw[i++].unicode());
                    ++digits;
                }
                if (digits > 0) {
                    *out += QChar(char16_t(value));
                }
                break;
            }
            default:
                // Up to three octal digits are read, so "\101" gives 65, the letter "A".
                if (e >= u'0' && e <= u'7') {
                    int value = e - u'0';
                    for (int digits = 1; digits < 3 && i < raw.size() && raw[i] >= u'0' && raw[i] <= u'7';
                         ++digits) {
                        value = value * 8 + (raw[i++].unicode() - u'0');
                    }
                    *out += QChar(char16_t(value));
                }
                // Any other escaped character is dropped.
                break;
            }
            kept = out->size();
        } else if (c == u'"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks after a closing quote are skipped, so `"a" b` reads as "ab".
            if (!inQuotes) {
                skipBlanks();
            }
            kept = out->size();
        } else if (c == u';' && !inQuotes) {
            break; // the rest of the line is a comment
        } else {
            *out += QChar(c);
            ++i;
            if (inQuotes) {
                kept = out->size();
            }
        }
    }
    if (inQuotes) {
        return false;
    }
    // Trailing blanks are chopped only from a value without quotes, and never past escaped text:
    // "a b  " gives "a b".
    if (!quoted) {
        while (out->size() > kept && isBlank(out->back())) {
            out->chop(1);
        }
    }
    // A value beginning with "@" is written with a second one; "@String(...)" holds a text.
    if (out->startsWith(u"@@"_s)) {
        out->remove(0, 1);
    } else if (out->startsWith(u"@String("_s) && out->endsWith(u')')) {
        *out = out->mid(8, out->size() - 9);
    }
    return true;
}

bool fail(QString *problem, const QString &text)
{
    if (problem) {
        *problem = text;
    }
    return false;
}

} // namespace

// Returns nullopt with a message in `problem` for text larger than MaxSize, for text that is not
// valid UTF-8, and for the first bad line.
std::optional<IniDocument> IniDocument::parse(QByteArrayView text, QString *problem)
{
    if (text.size() > MaxSize) {
        fail(problem, u"The file is too large for settings."_s);
        return std::nullopt;
    }
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError()) {
        fail(problem, u"The file is not text."_s);
        return std::nullopt;
    }
    IniDocument doc;
    QString sectionName;
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < decoded.size()) {
        qsizetype end = pos;
        // A line ends at "\n", "\r" or "\r\n"; "\r\n" counts as a single line in the line numbers
        // given in messages.
        while (end < decoded.size() && decoded[end] != u'\n' && decoded[end] != u'\r') {
            ++end;
        }
        const QStringView line = trimBlanks(QStringView(decoded).sliced(pos, end - pos));
        pos = end;
        if (pos < decoded.size() && decoded[pos] == u'\r') {
            ++pos;
        }
        if (pos < decoded.size() && decoded[pos] == u'\n') {
            ++pos;
        }
        ++lineNumber;
        const auto bad = [&](const QString &what) {
            fail(problem, u"Line %1 %2."_s.arg(lineNumber).arg(what));
            return std::nullopt;
        };
        // Qt's own writer leaves DEL as it is; the other control characters never stand in text.
        for (const QChar c : line) {
            if (c.unicode() < 0x20 && c != u'\t') {
                return bad(u"holds a control character"_s);
            }
        }
        // Empty lines and lines that start with ";" or "#" are comments.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                return bad(u"is an unclosed section name"_s);
            }
            const QStringView inner = trimBlanks(line.sliced(1, line.size() - 2));
            // "[General]" in any case stands for the empty name. "[%General]" is a section that
            // really has that name, with its case kept, as toText writes it.
            if (inner.compare(u"general"_s, Qt::CaseInsensitive) == 0) {
                sectionName.clear();
            } else if (inner.compare(u"%general"_s, Qt::CaseInsensitive) == 0) {
                sectionName = inner.sliced(1).toString();
            } else {
                sectionName = unescapedKey(inner);
            }
            continue;
        }
        // The first "=" splits the line. A key can never hold a raw "=" because the writer escapes
        // it as "%3D", while a value may hold more "=" signs.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return bad(u"is not a setting"_s);
        }
        const QStringView key = trimBlanks(line.first(equals));
        if (key.isEmpty()) {
            return bad(u"has a value without a name"_s);
        }
        QString value;
        if (!unescapedValue(line.sliced(equals + 1), &value)) {
            return bad(u"has an unclosed quote or escape"_s);
        }
        // A key that comes again overwrites the earlier value in place, and a section header that
        // comes again adds to the section already there.
        doc.setValue(sectionName, unescapedKey(key), value);
    }
    return doc;
}

QByteArray IniDocument::toText() const
{
    QByteArray out;
    // Sections are separated by one empty line. A section named "general" in any case gets a
    // leading "%", so that it is not read back as the empty-named one.
    for (const Section &s : m_sections) {
        if (!out.isEmpty()) {
            out += '\n';
        }
        out += '[';
        if (s.name.isEmpty()) {
            out += "General";
        } else if (s.name.compare(u"general"_s, Qt::CaseInsensitive) == 0) {
            out += '%' + s.name.toUtf8();
        } else {
            appendEscapedKey(out, s.name);
        }
        out += "]\n";
        for (const auto &[key, value] : s.entries) {
            appendEscapedKey(out, key);
            out += '=';
            appendEscapedValue(out, value);
            out += '\n';
        }
    }
    return out;
}

// Exact, case-sensitive match on the name; nullptr when no section has that name.
IniDocument::Section *IniDocument::section(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// nullopt both when the section is missing and when the key is missing from it.
std::optional<QString> IniDocument::value(const QString &sectionName, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (s.name == sectionName) {
            for (const auto &[k, v] : s.entries) {
                if (k == key) {
                    return v;
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A new section goes at the end of the document and a new key at the end of its section; an
// existing key keeps its place and takes the new value. Because of this, no two sections ever
// share a name.
void IniDocument::setValue(const QString &sectionName, const QString &key, const QString &value)
{
    Section *s = section(sectionName);
    if (!s) {
        m_sections.push_back({sectionName, {}});
        s = &m_sections.back();
    }
    for (auto &[k, v] : s->entries) {
        if (k == key) {
            v = value;
            return;
        }
    }
    s->entries.emplace_back(key, value);
}

// Removes the key from the section of that name. A section left with no entries is dropped, so
// toText writes no empty header for it, not even "[General]".
void IniDocument::remove(const QString &sectionName, const QString &key)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (it->name != sectionName) {
            continue;
        }
        std::erase_if(it->entries, [&key](const auto &entry) { return entry.first == key; });
        if (it->entries.empty()) {
            m_sections.erase(it);
        }
        return;
    }
}

} // namespace files
