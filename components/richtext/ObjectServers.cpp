/*
 * Answers the embed queries from one fixed, lower-case list of picture extensions and a single
 * server key. IS_FILELOADABLE stores a display name in a function-local static that
 * GET_LASTFIRSTLEVELVALUE returns, so the name read is the one set by the most recent
 * IS_FILELOADABLE call.
 */
#include "components/richtext/ObjectServers.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

constexpr QStringView PictureKey = u"Picture";
constexpr QStringView PictureName = u"Picture";

// The extensions of the pictures that the reader, the writer and the screen all handle.
const char16_t *const PictureExtensions[] = {u".bmp", u".gif", u".jpeg", u".jpg", u".png"};

// The display name IS_FILELOADABLE found last.
QString &lastDisplayName()
{
    static QString name;
    return name;
}

} // namespace

QString GET_ASSEXTENSIONS(int index, QString &pattern)
{
    if (index < 0 || index >= int(std::size(PictureExtensions))) {
        return {};
    }
    QString extension = QString::fromUtf16(PictureExtensions[index]);
    pattern = u"*"_s + extension;
    return extension;
}

int IS_OLESERVER(const QString &extension, QString &server)
{
    // A dot is added when missing and the letter case is folded, so "PNG" and ".Png" both match
    // ".png".
    const QString wanted = extension.startsWith(u'.') ? extension.toLower() : u"."_s + extension.toLower();
    for (const char16_t *known : PictureExtensions) {
        if (wanted == QString::fromUtf16(known)) {
            server = PictureKey.toString();
            return 1;
        }
    }
    return 0;
}

QString GET_OLESERVERNAME(int, QString &)
{
    return {};
}

int IS_FILELOADABLE(const QString &key)
{
    if (key == PictureKey) {
        lastDisplayName() = PictureName.toString();
        return 1;
    }
    // Any other key leaves the name empty, so a stale name is not returned.
    lastDisplayName().clear();
    return 0;
}

QString GET_LASTFIRSTLEVELVALUE()
{
    return lastDisplayName();
}

} // namespace richtext
