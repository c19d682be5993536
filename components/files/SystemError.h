#pragma once

#include <QString>

namespace files {

// The system's description of an error number in English ("No space left on device"), the same
// whatever language the desktop uses, so that every message of the programs reads alike.
QString systemErrorText(int errorNumber);

// Why something that is not a regular file cannot be read or written as one, from its mode
// ("Is a named pipe, not a file").
QString notRegularFileText(unsigned mode);

} // namespace files
