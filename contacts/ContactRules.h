#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Small rules of the contacts window: what its boxes accept, how a phone number is kept, and how
// an e-mail is started.
namespace contacts {

// Key filters of the contact boxes: each takes the character code of a typed key and returns the
// code to type, 0 to discard the key. Codes up to 26 (backspace, tab, return, the control letters)
// always pass.
//  - first and last name: letters of every alphabet, the blank, "-", "'" (also typographic) and ".";
//  - e-mail address: turned into a small letter, then what an address may hold (mailtoUrl): ASCII
//    digits and letters, "@" and . ! # $ & ' * + / = ? ^ _ ` { | } ~ -;
//  - postal code: turned into a capital, nothing discarded.
int filterNameKey(int code);
int filterEMailKey(int code);
int filterPostalCodeKey(int code);

// Phone and fax numbers: the boxes show "(###) ###-####"; the database keeps the same digits as
// "### ###-####" (12 characters), so "(564) 555-5655" is kept as "564 555-5655". A number only
// partly typed is kept as far as it goes; a box without a digit keeps "".
QString phoneStoredText(const QString &boxText);
// The digits a box shows for a kept number (at most ten, in order).
QString phoneDigits(const QString &stored);

// The "mailto:" address that opens a new message to `address`, none when the address holds
// anything but what an address may hold (letters, digits and . ! # $ & ' * + / = ? ^ _ ` { | } ~ -
// before the one "@", letters, digits, "-" and "." after it).
std::optional<QUrl> mailtoUrl(const QString &address);

// Watches the keys pressed in the contacts window for the sequence that shows the authorship
// notice: main-row digits of the sequence slide into a window of the last nine; any other key
// empties it.
class EGG {
public:
    // The key sequence.
    static constexpr const char *kSequence = "356153631";
    // The key codes of the main keyboard row's digits ('0' to '9').
    static constexpr int kKey0 = 48;
    static constexpr int kKey9 = 57;

    // Takes one key's code; true when the last nine keys are the sequence.
    bool Char(int nKey);

private:
    QString m_window = QString(9, u' ');
};

// The authorship notice.
QString authorshipNotice();

} // namespace contacts
