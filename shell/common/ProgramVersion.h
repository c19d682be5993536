#pragma once

#include <QString>

// The version of both programs and their notices, as the About and splash windows show them.
namespace programversion {

inline constexpr int Major = 1;
inline constexpr int Minor = 0;
inline constexpr int Revision = 4;

// "Version 1.0.4": each number in plain decimal, without leading zeros or blanks.
QString versionText();

// The maker's name, as the notices give it.
QString companyName();

// The copyright warning of the About and splash windows.
QString legalWarning();

} // namespace programversion
