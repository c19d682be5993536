/*
 * Wraps a file in an OLE1 embedded-object stream holding a package, reads such a stream back, and
 * draws the icon that stands for the file. packageData builds the package's native data first,
 * with label, source and temporary names and then the file's bytes, and frames it with the OLE1
 * header, the class name, an empty topic and item and the native size. readPackage walks the same
 * layout with StreamReader, first over the whole stream and then over the native bytes alone, and
 * gives up at the first short read or mismatch. objectIcon draws a folded sheet and the file name
 * at twice its shown size.
 */
#include "components/richtext/EmbeddedObject.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

// An OLE1 stream: version 1.5, an embedded object.
constexpr quint32 OleVersion = 0x0501;
// The format of an embedded object's header, and of the presentation header written with nothing
// after it.
constexpr quint32 FormatEmbedded = 2;
constexpr quint32 FormatNone = 0;
// A package's own header, and the kind of its content: an embedded file.
constexpr quint16 PackageSignature = 2;
constexpr quint16 PackageEmbeddedFile = 3;

// Every value in the stream is little-endian.
void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Names in an OLE1 stream are 8-bit text: what Latin-1 cannot hold becomes "_".
QByteArray ansi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Control characters below 0x20 become "_" too, so a name never holds the zero that ends
        // it; "é" is kept, "€" becomes "_", and a character outside the BMP becomes "__", one per
        // UTF-16 unit.
        out += c.unicode() >= 0x20 && c.unicode() < 0x100 ? char(c.unicode()) : '_';
    }
    return out;
}

void putZeroTerminated(QByteArray &out, const QByteArray &text)
{
    out += text;
    out += '\0';
}

// Reads the stream from its start; every read is checked against the data's end.
class StreamReader {
public:
    explicit StreamReader(const QByteArray &data) : m_data(data) {}
    bool u16(quint16 &value)
    {
        // The position never passes the end, so size minus position is the bytes left and cannot
        // go negative.
        if (m_data.size() - m_pos < 2) {
            return false;
        }
        value = qFromLittleEndian<quint16>(m_data.constData() + m_pos);
        m_pos += 2;
        return true;
    }
    bool u32(quint32 &value)
    {
        if (m_data.size() - m_pos < 4) {
            return false;
        }
        value = qFromLittleEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool bytes(qint64 count, QByteArray &out)
    {
        // A negative count is refused; being 64-bit, count holds any 32-bit length from the stream
        // without wrapping.
        if (count < 0 || m_data.size() - m_pos < count) {
            return false;
        }
        out = m_data.mid(m_pos, count);
        m_pos += count;
        return true;
    }
    bool zeroTerminated(QByteArray &out)
    {
        // The terminator must lie inside the data; the position moves past it, so the next read
        // starts after the zero.
        const qsizetype end = m_data.indexOf('\0', m_pos);
        if (end < 0) {
            return false;
        }
        out = m_data.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    // A string with its length (terminator included) before it.
    bool lengthPrefixed(QByteArray &out)
    {
        quint32 length = 0;
        if (!u32(length) || !bytes(length, out)) {
            return false;
        }
        // Only one trailing zero is removed; a string stored without its terminator is kept whole.
        if (out.endsWith('\0')) {
            out.chop(1);
        }
        return true;
    }

private:
    // A reference, not a copy: the data must outlive the reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray packageData(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray name = ansi(fileName);
    QByteArray native;
    // The name appears three times beside a few fixed fields; only a capacity hint.
    native.reserve(bytes.size() + 3 * name.size() + 32);
    putU16(native, PackageSignature);
    putZeroTerminated(native, name); // the label shown under the icon
    putZeroTerminated(native, name); // where the file came from
    // A 16-bit zero between the source name and the kind; readPackage reads it without checking
    // its value.
    putU16(native, 0);
    putU16(native, PackageEmbeddedFile);
    // The length counts the terminator, as lengthPrefixed expects; reading strips that one zero.
    putU32(native, quint32(name.size() + 1));
    putZeroTerminated(native, name); // where a reader may put the file it hands out
    putU32(native, quint32(bytes.size()));
    native += bytes;

    QByteArray out;
    out.reserve(native.size() + 48);
    putU32(out, OleVersion);
    putU32(out, FormatEmbedded);
    const QByteArray className(PackageClass);
    // The class name's length also counts its terminator.
    putU32(out, quint32(className.size() + 1));
    putZeroTerminated(out, className);
    putU32(out, 0); // no topic
    putU32(out, 0); // no item
    // The native size lets a reader take exactly the package and nothing after it.
    putU32(out, quint32(native.size()));
    out += native;
    // No presentation of its own: the letter's picture shows it.
    putU32(out, OleVersion);
    putU32(out, FormatNone);
    return out;
}

PackagedFile readPackage(const QByteArray &data)
{
    StreamReader stream(data);
    quint32 version = 0;
    quint32 format = 0;
    QByteArray className, topic, item;
    quint32 nativeSize = 0;
    QByteArray native;
    // Any version is accepted; only the embedded format and the class name must match, and any
    // short read or mismatch returns a default PackagedFile.
    if (!stream.u32(version) || !stream.u32(format) || format != FormatEmbedded ||
        !stream.lengthPrefixed(className) || className != PackageClass || !stream.lengthPrefixed(topic) ||
        !stream.lengthPrefixed(item) || !stream.u32(nativeSize) || !stream.bytes(nativeSize, native)) {
        return {};
    }
    StreamReader package(native);
    quint16 signature = 0, reserved = 0, kind = 0;
    QByteArray label, source, temporary, bytes;
    quint32 size = 0;
    // This reader sees only the native bytes, so the package cannot be read past its stated size.
    if (!package.u16(signature) || signature != PackageSignature || !package.zeroTerminated(label) ||
        !package.zeroTerminated(source) || !package.u16(reserved) || !package.u16(kind) ||
        kind != PackageEmbeddedFile || !package.lengthPrefixed(temporary) || !package.u32(size) ||
        !package.bytes(size, bytes)) {
        return {};
    }
    // The label is read as Latin-1, the encoding ansi wrote; the source and temporary names are
    // read only to reach the bytes.
    return {true, QString::fromLatin1(label), bytes};
}

ObjectIcon objectIcon(const QString &fileName)
{
    // The image is drawn at twice the shown size, 240 pixels wide, while the layout below works in
    // shown pixels.
    constexpr int Scale = 2;
    constexpr int Width = 120; // shown size, pixels at 96 per inch
    constexpr int PageWidth = 32;
    constexpr int PageHeight = 40;
    constexpr int Fold = 10;

    QFont font(u"Sans Serif"_s);
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // Long names are shortened in the middle to the width less 4 pixels of margin.
    const QString label = metrics.elidedText(fileName, Qt::ElideMiddle, Width - 4);
    // 4 above the sheet, the 40-pixel sheet, 4 below it, one text line and 2 more: with a 14-pixel
    // line, 64.
    const int height = 4 + PageHeight + 4 + metrics.height() + 2;

    QImage image(Width * Scale, height * Scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    // A sheet of paper with its top right corner folded over.
    const double left = (Width - PageWidth) / 2.0;
    const double top = 4;
    QPainterPath page;
    page.moveTo(left, top);
    // The outline cuts the corner from 10 left of the right edge down to 10 below the top.
    page.lineTo(left + PageWidth - Fold, top);
    page.lineTo(left + PageWidth, top + Fold);
    page.lineTo(left + PageWidth, top + PageHeight);
    page.lineTo(left, top + PageHeight);
    page.closeSubpath();
    painter.setPen(QPen(QColor(90, 110, 140), 1.2));
    painter.setBrush(QColor(236, 242, 250));
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(left + PageWidth - Fold, top);
    fold.lineTo(left + PageWidth - Fold, top + Fold);
    fold.lineTo(left + PageWidth, top + Fold);
    painter.setBrush(QColor(200, 212, 230));
    painter.drawPath(fold);
    // Lines of text on the page.
    painter.setPen(QPen(QColor(150, 165, 190), 1));
    for (int line = 0; line < 4; ++line) {
        // Lines start 6 below the fold and lie 6 apart: with top 4, y = 20, 26, 32 and 38.
        const double y = top + Fold + 6 + line * 6;
        painter.drawLine(QPointF(left + 6, y), QPointF(left + PageWidth - 6, y));
    }
    painter.setPen(Qt::black);
    painter.setFont(font);
    // The name is centred in a box under the sheet spanning the icon's full width.
    painter.drawText(QRectF(0, top + PageHeight + 4, Width, metrics.height()), Qt::AlignCenter, label);
    painter.end();
    // Returns the image with its shown size, half its pixel size, for laying it out.
    return {image, Width, height};
}

} // namespace richtext
