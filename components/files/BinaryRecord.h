#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace files {

// Our own binary files are written as plain little-endian numbers and length-prefixed UTF-8 texts.
class ByteWriter {
public:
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

private:
    bool take(qsizetype size);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_maxText;
    QString m_error;
};

} // namespace files
