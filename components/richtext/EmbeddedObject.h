#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace richtext {

// An embedded object stands in a letter as the picture that shows it, carrying the object's data
// (RichTextDocument.h: ObjectDataProperty and its kin). Its data is inert: the control keeps it,
// writes it back around its picture and never opens or runs it.
//
// A file embedded in a letter travels the way other word processors store one: an object of
// class "Package" whose data is an OLE1 stream holding the file's name and bytes, with an icon and
// the file's name as its picture, so they show it and can hand the file out again.
inline constexpr const char *PackageClass = "Package";

// The largest file a letter embeds: its bytes travel as hexadecimal digits, and the whole letter
// must stay within what the reader takes.
constexpr qint64 MaxEmbeddedFileSize = qint64(16) * 1024 * 1024;

// The object data of a file embedded under `fileName` (a name without its folder: a letter that is
// sent out does not tell where the file lay on this computer).
QByteArray packageData(const QString &fileName, const QByteArray &bytes);

// The file a package's object data holds; `ok` false when the data is not a package (damaged,
// truncated or of another kind).
struct PackagedFile {
    bool ok = false;
    QString name;
    QByteArray bytes;
};
PackagedFile readPackage(const QByteArray &data);

// The picture that shows an embedded file: a page with a folded corner and the file's name under
// it. It is drawn at twice the size it shows at, `shownWidth` by `shownHeight` pixels at 96 per
// inch, so that it stays sharp when printed.
struct ObjectIcon {
    QImage image;
    int shownWidth = 0;
    int shownHeight = 0;
};
ObjectIcon objectIcon(const QString &fileName);

} // namespace richtext
