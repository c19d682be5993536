/*
 * Writes and reads the framing of the program's own binary records. ByteWriter appends
 * little-endian integers, doubles as their 64-bit pattern, and texts as a 32-bit UTF-8 byte length
 * followed by the bytes. ByteReader reads them back from a byte view it does not own; every read
 * goes through take, which checks the bytes left. The first failure keeps its reason and moves the
 * position to the end, so every later read gives zeros and the first error stands. A record is a
 * header, its fields, then the trailer; readRecordFile bounds the file's size before any of it is
 * parsed.
 */
#include "components/files/BinaryRecord.h"

#include "components/files/FileReading.h"

#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace files {

namespace {

constexpr char Trailer[] = "END.";

} // namespace

void ByteWriter::header(QByteArrayView magic, quint16 version)
{
    raw(magic);
    u16(version);
    // The flags word is always written as zero; ByteReader::header refuses any other value as
    // damage.
    u16(0);
}

void ByteWriter::trailer()
{
    raw(QByteArrayView(Trailer, 4));
}

bool ByteReader::header(QByteArrayView magic, quint16 newestVersion, const QString &kind, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason) {
            *reason = why;
        }
        return false;
    };
    // Requiring the magic plus four bytes means the version and flags reads below cannot fail.
    if (m_bytes.size() < magic.size() + 4 || m_bytes.first(magic.size()) != magic) {
        return refuse(u"It is not a Varnol "_s + kind + u" file"_s);
    }
    m_pos = magic.size();
    const quint16 version = u16();
    const quint16 flags = u16();
    if (version > newestVersion) {
        return refuse(u"It was written by a newer version of Varnol"_s);
    }
    // A version of zero or any set flag is reported as damage, not as a foreign file.
    if (version == 0 || flags != 0) {
        return refuse(u"It is damaged: its version is not known"_s);
    }
    return true;
}

bool ByteReader::trailer(QString *reason)
{
    // When fewer than four bytes remain, take has already failed with "the file ends too early",
    // and fail keeps that first reason over this one.
    if (ok() && raw(4) != QByteArrayView(Trailer, 4)) {
        fail(u"it ends too early"_s);
    }
    if (ok() && !atEnd()) {
        fail(u"something follows its end"_s);
    }
    if (!ok() && reason) {
        *reason = u"It is damaged: "_s + error();
    }
    return ok();
}

void ByteWriter::u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_bytes.append(b, 2);
}

void ByteWriter::u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_bytes.append(b, 4);
}

void ByteWriter::f64(double v)
{
    quint64 bits = 0;
    // The double's bit pattern is copied into an integer so it can be byte-swapped like any other
    // number; f64 on the reader reverses this.
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    m_bytes.append(b, 8);
}

void ByteWriter::text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // The length counts UTF-8 bytes, not characters: "é" is written as length 2.
    u32(quint32(utf8.size()));
    m_bytes.append(utf8);
}

void ByteReader::fail(const QString &why)
{
    if (m_error.isEmpty()) {
        m_error = why;
    }
    // Moving to the end makes remaining() zero, so nothing after a failure can read stray data.
    m_pos = m_bytes.size();
}

bool ByteReader::take(qsizetype size)
{
    if (!ok()) {
        return false;
    }
    // A negative size also fails, rather than reading backwards.
    if (size < 0 || size > remaining()) {
        fail(u"the file ends too early"_s);
        return false;
    }
    return true;
}

quint8 ByteReader::u8()
{
    if (!take(1)) {
        return 0;
    }
    return quint8(m_bytes[m_pos++]);
}

quint16 ByteReader::u16()
{
    if (!take(2)) {
        return 0;
    }
    const auto v = qFromLittleEndian<quint16>(m_bytes.data() + m_pos);
    m_pos += 2;
    return v;
}

quint32 ByteReader::u32()
{
    if (!take(4)) {
        return 0;
    }
    const auto v = qFromLittleEndian<quint32>(m_bytes.data() + m_pos);
    m_pos += 4;
    return v;
}

double ByteReader::f64()
{
    if (!take(8)) {
        return 0;
    }
    const auto bits = qFromLittleEndian<quint64>(m_bytes.data() + m_pos);
    m_pos += 8;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray ByteReader::raw(qsizetype size)
{
    if (!take(size)) {
        return {};
    }
    QByteArray out(m_bytes.data() + m_pos, size);
    m_pos += size;
    return out;
}

QString ByteReader::text()
{
    const quint32 size = u32();
    if (!ok()) {
        return {};
    }
    // Checked before take, so an overlong text fails with its own reason even when its bytes are
    // all present.
    if (qsizetype(size) > m_maxText) {
        fail(u"a text in it is too long"_s);
        return {};
    }
    if (!take(qsizetype(size))) {
        return {};
    }
    QString out = QString::fromUtf8(m_bytes.data() + m_pos, qsizetype(size));
    m_pos += qsizetype(size);
    return out;
}

quint32 ByteReader::count(quint32 max, qsizetype minBytesEach, const char *what)
{
    const quint32 n = u32();
    // With n = 1000 and minBytesEach = 8, at least 8000 bytes must remain; a minBytesEach below 1
    // counts as 1, so a count can never exceed the bytes left.
    if (ok() && (n > max || qsizetype(n) * std::max<qsizetype>(minBytesEach, 1) > remaining())) {
        fail(u"it holds too many "_s + QLatin1StringView(what));
        return 0;
    }
    return ok() ? n : 0;
}

qint32 ByteReader::i32In(qint32 low, qint32 high, const char *what)
{
    const qint32 v = i32();
    if (ok() && (v < low || v > high)) {
        fail(u"its "_s + QLatin1StringView(what) + u" is out of range"_s);
        // Giving `low` on failure keeps the caller's value inside the range it asked for.
        return low;
    }
    return ok() ? v : low;
}

std::optional<QByteArray> readRecordFile(const QString &path, qint64 maxSize, const QString &kind,
                                         QString *reason)
{
    ReadResult read = readRegularFile(path, maxSize);
    if (!read.ok()) {
        // Only TooLarge is reworded with the kind; every other refusal passes on the system's
        // reason.
        if (reason) {
            *reason = read.status == ReadStatus::TooLarge ? u"It is too large for a "_s + kind + u" file"_s
                                                          : read.reason;
        }
        return std::nullopt;
    }
    return std::move(read.bytes);
}

} // namespace files
