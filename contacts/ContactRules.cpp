#include "contacts/ContactRules.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr int kLastControlCode = 26;

// What an address may hold beside ASCII letters and digits: these before its "@", "-" and "."
// after it. The e-mail box takes what the e-mail start takes.
const QString &addressSpecials()
{
    static const QString specials = u".!#$&'*+/=?^_`{|}~-"_s;
    return specials;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

int filterNameKey(int code)
{
    if (code <= kLastControlCode) {
        return code;
    }
    // A letter of any alphabet (with the accents a keyboard may send on their own), and what
    // joins the parts of a name: "Mary Ann", "Müller-Lüdenscheidt", "O'Brien", "St. John".
    const QChar c(static_cast<char16_t>(code));
    const bool allowed =
        c.isLetter() || c.isMark() || c == u' ' || c == u'-' || c == u'\'' || c == u'\u2019' || c == u'.';
    return allowed ? code : 0;
}

int filterEMailKey(int code)
{
    if (code <= kLastControlCode) {
        return code;
    }
    const QChar lower = QChar(static_cast<char16_t>(code)).toLower();
    const bool allowed = isAsciiLetterOrDigit(lower) || lower == u'@' || addressSpecials().contains(lower);
    return allowed ? lower.unicode() : 0;
}

int filterPostalCodeKey(int code)
{
    if (code <= kLastControlCode) {
        return code;
    }
    return QChar(static_cast<char16_t>(code)).toUpper().unicode();
}

QString phoneDigits(const QString &stored)
{
    QString digits;
    for (const QChar c : stored) {
        if (isAsciiDigit(c) && digits.size() < 10) {
            digits.append(c);
        }
    }
    return digits;
}

QString phoneStoredText(const QString &boxText)
{
    const QString d = phoneDigits(boxText);
    QString stored = d.left(3);
    if (d.size() > 3) {
        stored += u' ' + d.mid(3, 3);
    }
    if (d.size() > 6) {
        stored += u'-' + d.mid(6, 4);
    }
    return stored;
}

std::optional<QUrl> mailtoUrl(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1 || address.size() > 254) {
        return std::nullopt;
    }
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    for (const QChar c : local) {
        if (!isAsciiLetterOrDigit(c) && !addressSpecials().contains(c)) {
            return std::nullopt;
        }
    }
    for (const QString &label : domain.split(u'.')) {
        if (label.isEmpty()) {
            return std::nullopt;
        }
        for (const QChar c : label) {
            if (!isAsciiLetterOrDigit(c) && c != u'-') {
                return std::nullopt;
            }
        }
    }
    // The local part's specials that mean something in a URL ("?", "&", "#", "/", ...) are
    // percent-encoded, so the address is never read as headers or a body.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(local, "!$'*+=") + '@' + domain.toLatin1();
    QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

bool EGG::Char(int nKey)
{
    const QString sequence = QString::fromLatin1(kSequence);
    const bool mainRowDigit = nKey >= kKey0 && nKey <= kKey9;
    const QChar digit(static_cast<char16_t>(nKey));
    if (mainRowDigit && sequence.contains(digit)) {
        m_window = m_window.mid(1) + digit;
    } else {
        m_window = QString(9, u' ');
    }
    return m_window == sequence;
}

QString authorshipNotice()
{
    return u"Varnol\r\rWritten and maintained by the Varnol developers."_s;
}

} // namespace contacts
