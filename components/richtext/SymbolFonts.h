#pragma once

#include <QString>

namespace richtext {

// Fonts whose characters are pictures rather than letters (Symbol, Wingdings): letters store their
// text as the font's own byte codes, or as those codes moved to U+F0xx. We show the Unicode
// character with the same picture (Symbol's 0xB7 is the bullet "•") and write it back as the code.
enum class SymbolFont { None, Symbol, Wingdings };

// The symbol font a font name stands for (any letter case); None for text fonts.
SymbolFont symbolFontOf(const QString &family);

// The Unicode character for a code of a symbol font (0x20-0xFF, or U+F020-U+F0FF); a code with
// no Unicode counterpart stays in the private range (U+F000 + code).
char16_t symbolToUnicode(SymbolFont font, unsigned code);

// The code of a symbol font for a character, or -1 when the font has no such picture.
int unicodeToSymbol(SymbolFont font, char16_t c);

} // namespace richtext
