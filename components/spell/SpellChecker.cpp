/*
 * Holds one process-wide slot that decides what `checker()` returns: a checker set by `setChecker`
 * wins, even when it is null; otherwise Hunspell en_US is opened once, on first use, with the user
 * words path, and opened again after `setUserWordsFile` changes that path.
 */
#include "components/spell/SpellChecker.h"

using namespace Qt::StringLiterals;

namespace spell {

namespace {

struct Slot {
    std::unique_ptr<SpellChecker> own;
    SpellChecker *replaced = nullptr;
    // Tells a null checker set on purpose apart from no checker set, since `replaced` is null in
    // both cases.
    bool replacedSet = false;
    bool opened = false;
    QString userWords;
};

Slot &slot()
{
    static Slot s;
    return s;
}

} // namespace

SpellChecker *checker()
{
    Slot &s = slot();
    if (s.replacedSet) {
        return s.replaced;
    }
    if (!s.opened) {
        s.opened = true;
        s.own = openHunspell(u"en_US"_s, s.userWords);
    }
    return s.own.get();
}

void setUserWordsFile(const QString &path)
{
    Slot &s = slot();
    if (s.userWords != path) {
        s.userWords = path;
        s.own.reset();
        s.opened = false;
    }
}

void setChecker(SpellChecker *c)
{
    slot().replaced = c;
    slot().replacedSet = true;
}

void restoreDefault()
{
    slot().replaced = nullptr;
    slot().replacedSet = false;
}

} // namespace spell
