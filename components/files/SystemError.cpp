/*
 * Turns error numbers and file modes into English messages, kept the same whatever the desktop
 * language, so that messages from all the programs read alike.
 */
#include "components/files/SystemError.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace files {

QString systemErrorText(int errorNumber)
{
    // strerrordesc_np gives the untranslated text; strerror would follow LC_MESSAGES.
    if (const char *text = strerrordesc_np(errorNumber)) {
        return QString::fromUtf8(text);
    }
    // strerrordesc_np gives null for a number the system has no description of, so the number
    // itself is shown, e.g. "System error 9999".
    return u"System error %1"_s.arg(errorNumber);
}

QString notRegularFileText(unsigned mode)
{
    if (S_ISDIR(mode)) {
        // A folder gets the system's own text for EISDIR, so it reads like any other system error.
        return systemErrorText(EISDIR);
    }
    if (S_ISFIFO(mode)) {
        return u"Is a named pipe, not a file"_s;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return u"Is a device, not a file"_s;
    }
    if (S_ISSOCK(mode)) {
        return u"Is a socket, not a file"_s;
    }
    return u"Is not a regular file"_s;
}

} // namespace files
