#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace files {

// Our own binary files are written as plain little-endian numbers and length-prefixed UTF-8 texts.
class ByteWriter {
public:
    // A file of our own starts with its magic word (8 bytes), its version and no flags, and ends
    // with a trailer after which nothing follows.
    void header(QByteArrayView magic, quint16 version);
    void trailer();
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void i32(qint32 v) { u32(quint32(v)); }
    void f64(double v);
    void raw(QByteArrayView bytes) { m_bytes.append(bytes); }
    // A text: its UTF-8 length as u32, then the bytes.
    void text(const QString &s);
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads what a ByteWriter wrote, never past the end: a read that runs out, or a text longer than
// the limit, marks the reader failed, gives zeros from then on and names what was wrong.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes, qsizetype maxTextBytes = 1 << 20)
        : m_bytes(bytes), m_maxText(maxTextBytes)
    {
    }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    qint32 i32() { return qint32(u32()); }
    double f64();
    QByteArray raw(qsizetype size);
    QString text();
    // A count that the rest of the data can hold, with at least `minBytesEach` bytes per item, and
    // at most `max`; otherwise the reader fails.
    quint32 count(quint32 max, qsizetype minBytesEach, const char *what);
    // An integer in [low, high]; otherwise the reader fails.
    qint32 i32In(qint32 low, qint32 high, const char *what);

    bool ok() const { return m_error.isEmpty(); }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    QString error() const { return m_error; }
    void fail(const QString &why);

    // Reads the header a ByteWriter wrote for a file of `kind` ("page", "report"): false with the
    // reason ("It is not a Varnol page file", "It was written by a newer version of Varnol") when
    // it is not one this version reads.
    bool header(QByteArrayView magic, quint16 newestVersion, const QString &kind, QString *reason);
    // Checks that the trailer ends the data; gives the reason of any failure so far, in a user's
    // words ("It is damaged: it ends too early").
    bool trailer(QString *reason);

private:
    bool take(qsizetype size);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_maxText;
    QString m_error;
};

// The bytes of a file of our own of `kind` ("page", "report") when it is a regular file of at most
// `maxSize` bytes; nothing, with the reason, otherwise.
std::optional<QByteArray> readRecordFile(const QString &path, qint64 maxSize, const QString &kind,
                                         QString *reason);

} // namespace files
