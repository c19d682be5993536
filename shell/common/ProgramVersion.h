#pragma once

#include <QString>

// The version of both programs, as the About and splash windows show it.
namespace programversion {

inline constexpr int Major = 1;
inline constexpr int Minor = 0;
inline constexpr int Revision = 4;

// "Version 1.0.4": each number in plain decimal, without leading zeros or blanks.
QString versionText();

} // namespace programversion
