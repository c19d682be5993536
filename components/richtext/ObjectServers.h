#pragma once

#include <QString>

namespace richtext {

// What the control can embed, asked the way its old companion library was asked by the object
// choosers. `InsertObject` takes a file as "*" followed by its path: a picture file (PNG, JPEG, GIF,
// BMP) shows in the letter, and any other file is embedded as inert data shown as an icon, so the
// file types listed here are the pictures and the chooser's "All" entry takes the rest. The control
// has no object servers that make new objects: those would be other programs, and the control
// never starts one.

// The index-th file extension that can be embedded (".png"), and in `pattern` the filter pattern
// for it ("*.png"); "" after the last, `pattern` then left as it was.
QString GET_ASSEXTENSIONS(int index, QString &pattern);
// Non-zero when an extension (with or without its dot, any letter case) can be embedded; the key
// of what embeds it comes back in `server`.
int IS_OLESERVER(const QString &extension, QString &server);
// The index-th object server that makes new objects, and in `key` what IS_FILELOADABLE is asked
// about; "" after the last. There are none.
QString GET_OLESERVERNAME(int index, QString &key);
// Non-zero when objects of the server `key` can be inserted; that server's display name is then
// what GET_LASTFIRSTLEVELVALUE returns.
int IS_FILELOADABLE(const QString &key);
// Display name of the server last asked about with IS_FILELOADABLE ("" when it was none).
QString GET_LASTFIRSTLEVELVALUE();

} // namespace richtext
