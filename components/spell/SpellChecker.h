#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace spell {

// Checks words against a dictionary. The program uses Hunspell with the en_US dictionary
// (openHunspell); tests put a checker of their own in its place (setChecker).
class SpellChecker {
public:
    virtual ~SpellChecker() = default;

    // True when `word` is spelt right (or is the user's own word).
    virtual bool check(const QString &word) = 0;
    // Words the dictionary offers for `word`, best first; empty for a word spelt right.
    virtual QStringList suggest(const QString &word) = 0;
    // Makes `word` the user's own: it counts as spelt right from now on, in this run and later ones.
    virtual void add(const QString &word) = 0;
    // The suggestions for `word` may be asked for soon (the caret rests on it, or it is the next
    // stop of a spelling check): a checker may work them out ahead, off the caller's thread, so
    // that `suggest` answers at once. Only the latest word asked about is worked on.
    virtual void prepare(const QString &word) { (void)word; }
};

// The checker in use: the one a test set, else Hunspell with en_US opened on first use (with the
// user's own words kept in `userWordsFile`). Null when no dictionary is installed.
SpellChecker *checker();
// Where the user's own words are kept (set once by the program before the first use).
void setUserWordsFile(const QString &path);
// Puts `c` in place of the program's checker (nullptr: no dictionary); `restoreDefault` goes back.
void setChecker(SpellChecker *c);
void restoreDefault();

// Hunspell on the dictionary `language` ("en_US") found in the system's dictionary folders, or in
// `folder` when given; null when the dictionary is missing or cannot be read.
std::unique_ptr<SpellChecker> openHunspell(const QString &language, const QString &userWordsFile,
                                           const QString &folder = {});

} // namespace spell
