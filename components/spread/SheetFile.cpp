#include "components/spread/SheetFile.h"

#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/spread/SheetData.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace spread::detail {

namespace {

constexpr char kMagic[8] = {'V', 'N', 'S', 'H', 'E', 'E', 'T', '\x1A'};
constexpr qsizetype kHeaderSize = 24;
constexpr qsizetype kTrailerSize = 8;
constexpr quint32 kMaxFormats = 1000000;
constexpr quint32 kMaxFormulas = 1000000;

enum FileKind : quint8 { FormatOnly = 0, NumberCell = 1, TextCell = 2, FormulaCell = 3 };

} // namespace

// Detects damage: every step is a bijection of the running value, so a change of any one word
// always changes the result.
quint64 sheetFileChecksum(const char *data, qsizetype size)
{
    quint64 h = 0x243F6A8885A308D3ULL;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 w = 0;
        std::memcpy(&w, data + i, 8);
        h = std::rotl(h ^ qFromLittleEndian(w), 31) * 0x9E3779B97F4A7C15ULL;
    }
    quint64 tail = 0;
    for (qsizetype k = 0; i + k < size; ++k) {
        tail |= quint64(quint8(data[i + k])) << (8 * k);
    }
    h = std::rotl(h ^ tail, 31) * 0x9E3779B97F4A7C15ULL;
    h = std::rotl(h ^ quint64(size), 31) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

namespace {

class Writer {
public:
    explicit Writer(qsizetype reserve) { m_out.reserve(reserve); }

    void bytes(const void *p, qsizetype n) { m_out.append(static_cast<const char *>(p), n); }
    template <typename T> void fixed(T v)
    {
        const T le = qToLittleEndian(v);
        bytes(&le, sizeof le);
    }
    void u8(quint8 v) { m_out.append(char(v)); }
    void f64(double v) { fixed(std::bit_cast<quint64>(v)); }
    void varint(quint32 v)
    {
        char buf[5];
        int n = 0;
        do {
            buf[n] = char(v & 0x7F);
            v >>= 7;
            if (v) {
                buf[n] = char(buf[n] | 0x80);
            }
            ++n;
        } while (v);
        bytes(buf, n);
    }
    void text(QStringView s)
    {
        varint(quint32(s.size()));
        if constexpr (std::endian::native == std::endian::little) {
            bytes(s.utf16(), s.size() * 2);
        } else {
            for (QChar c : s) {
                fixed(quint16(c.unicode()));
            }
        }
    }
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

class Reader {
public:
    Reader(const char *p, qsizetype n) : m_p(p), m_end(p + n) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_p == m_end; }
    qsizetype left() const { return m_end - m_p; }
    bool fail()
    {
        m_ok = false;
        m_p = m_end;
        return false;
    }

    template <typename T> T fixed()
    {
        if (left() < qsizetype(sizeof(T))) {
            fail();
            return T{};
        }
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return qFromLittleEndian(v);
    }
    quint8 u8() { return fixed<quint8>(); }
    double f64() { return std::bit_cast<double>(fixed<quint64>()); }
    quint32 varint()
    {
        quint32 v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (atEnd()) {
                fail();
                return 0;
            }
            const auto b = quint8(*m_p++);
            if (shift == 28 && (b & 0x70)) {
                fail(); // more than 32 bits
                return 0;
            }
            v |= quint32(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                return v;
            }
        }
        fail();
        return 0;
    }
    // A text of at most `maxLength` characters into `buf`.
    bool text(quint32 maxLength, std::vector<char16_t> *buf)
    {
        const quint32 len = varint();
        if (!m_ok || len > maxLength || left() < qsizetype(len) * 2) {
            return fail();
        }
        buf->resize(len);
        if (len > 0) {
            std::memcpy(buf->data(), m_p, size_t(len) * 2);
        }
        if constexpr (std::endian::native == std::endian::big) {
            for (char16_t &c : *buf) {
                c = qFromLittleEndian(c);
            }
        }
        m_p += qsizetype(len) * 2;
        return true;
    }

private:
    const char *m_p;
    const char *m_end;
    bool m_ok = true;
};

void writeFormat(Writer &w, const Format &f)
{
    w.u8(quint8(f.type));
    w.u8(quint8(f.align));
    w.fixed(quint32(f.back));
    w.fixed(qint32(f.text.charSet));
    w.fixed(qint32(f.text.charCase));
    w.u8(f.text.multiLine);
    w.u8(f.text.password);
    w.fixed(qint32(f.text.maxLength));
    w.fixed(qint32(f.flt.decimals));
    w.f64(f.flt.minimum);
    w.f64(f.flt.maximum);
    w.u8(f.flt.showCurrency);
    w.fixed(quint16(f.flt.currencyChar.unicode()));
    w.fixed(quint16(f.flt.decimalChar.unicode()));
    w.fixed(quint16(f.flt.thousandsChar.unicode()));
    w.u8(f.flt.showThousands);
    w.fixed(qint64(f.integer.minimum));
    w.fixed(qint64(f.integer.maximum));
}
constexpr qsizetype kFormatRecordSize = 1 + 1 + 4 + 4 + 4 + 1 + 1 + 4 + 4 + 8 + 8 + 1 + 2 + 2 + 2 + 1 + 8 + 8;

bool readBool(Reader &r, bool *out)
{
    const quint8 v = r.u8();
    *out = v == 1;
    return v <= 1;
}

bool readFormat(Reader &r, Format *f)
{
    const quint8 type = r.u8();
    const quint8 align = r.u8();
    f->type = CellType(type);
    f->align = HAlign(align);
    f->back = r.fixed<quint32>();
    f->text.charSet = r.fixed<qint32>();
    f->text.charCase = r.fixed<qint32>();
    bool ok = readBool(r, &f->text.multiLine);
    ok = readBool(r, &f->text.password) && ok;
    f->text.maxLength = r.fixed<qint32>();
    f->flt.decimals = r.fixed<qint32>();
    f->flt.minimum = r.f64();
    f->flt.maximum = r.f64();
    ok = readBool(r, &f->flt.showCurrency) && ok;
    f->flt.currencyChar = QChar(r.fixed<quint16>());
    f->flt.decimalChar = QChar(r.fixed<quint16>());
    f->flt.thousandsChar = QChar(r.fixed<quint16>());
    ok = readBool(r, &f->flt.showThousands) && ok;
    f->integer.minimum = r.fixed<qint64>();
    f->integer.maximum = r.fixed<qint64>();
    return ok && r.ok() && type >= 1 && type <= 3 && align <= 2 && f->text.maxLength >= 0 &&
           f->flt.decimals >= 0 && f->flt.decimals <= kMaxDecimals && std::isfinite(f->flt.minimum) &&
           std::isfinite(f->flt.maximum);
}

// Formula templates in use, numbered in the order the file lists them, with the first cell that
// holds each.
struct UsedFormulas {
    std::vector<quint32> fileIndex; // by template index; ~0u: unused
    struct Anchor {
        quint32 id;
        int col;
        int row;
    };
    std::vector<Anchor> anchors;
};

UsedFormulas collectFormulas(const SheetData &d)
{
    UsedFormulas u;
    u.fileIndex.assign(d.formulas.size(), ~0u);
    d.forUsedColumns(0, d.maxCols, [&](int c) {
        for (const Column::Entry &e : d.columns[size_t(c)].chunks) {
            const Chunk &ch = *e.chunk;
            for (int s = 0; ch.formulas > 0 && s < ch.slotCount(); ++s) {
                const Cell &cell = ch.cells[size_t(s)];
                if (isFormula(cell.kind()) && u.fileIndex[cell.aux] == ~0u) {
                    u.fileIndex[cell.aux] = quint32(u.anchors.size());
                    u.anchors.push_back({cell.aux, c, (int(e.index) << kChunkShift) + ch.offsetOf(s)});
                }
            }
        }
    });
    return u;
}

QString shown(const QString &name)
{
    return QDir::toNativeSeparators(name);
}

} // namespace

QByteArray sheetFileBytes(const SheetData &d)
{
    qsizetype estimate = 4096;
    for (const Column &col : d.columns) {
        for (const Column::Entry &e : col.chunks) {
            estimate += qsizetype(e.chunk->data) * 12 + qsizetype(e.chunk->arena.size()) * 2 + 1024;
        }
    }
    Writer w(estimate);
    w.fixed(quint32(d.maxCols));
    w.fixed(quint32(d.maxRows));

    // The row-header column is always written: its default differs from the other columns'.
    const auto written = [&d](size_t c) { return c == 0 || !(d.colInfo[c] == ColumnInfo{}); };
    quint32 infoCount = 0;
    for (size_t c = 0; c < d.colInfo.size(); ++c) {
        infoCount += written(c) ? 1 : 0;
    }
    w.varint(infoCount);
    for (size_t c = 0; c < d.colInfo.size(); ++c) {
        if (written(c)) {
            w.varint(quint32(c));
            w.f64(d.colInfo[c].width);
            w.u8(d.colInfo[c].hidden);
        }
    }

    w.varint(d.formats.size());
    for (quint32 i = 0; i < d.formats.size(); ++i) {
        writeFormat(w, d.formats.at(i));
    }

    const UsedFormulas used = collectFormulas(d);
    w.varint(quint32(used.anchors.size()));
    quint32 version = 1;
    for (const auto &a : used.anchors) {
        w.varint(quint32(a.col));
        w.varint(quint32(a.row));
        const QString text = d.formulas.at(a.id).textAt(a.col, a.row);
        if (text.size() > kMaxFormulaLength) {
            version = 2;
        }
        w.text(text);
    }

    // Columns holding anything: contents or formats of their own.
    std::vector<int> cols;
    std::vector<quint32> counts;
    d.forUsedColumns(0, d.maxCols, [&](int c) {
        quint32 n = 0;
        for (const Column::Entry &e : d.columns[size_t(c)].chunks) {
            for (const Cell &cell : e.chunk->cells) {
                n += isStored(cell) ? 1 : 0;
            }
        }
        if (n > 0) {
            cols.push_back(c);
            counts.push_back(n);
        }
    });
    w.varint(quint32(cols.size()));
    for (size_t k = 0; k < cols.size(); ++k) {
        const int c = cols[k];
        w.varint(quint32(c));
        w.varint(counts[k]);
        int previous = -1;
        for (const Column::Entry &e : d.columns[size_t(c)].chunks) {
            const Chunk &ch = *e.chunk;
            for (int s = 0; s < ch.slotCount(); ++s) {
                const Cell &cell = ch.cells[size_t(s)];
                if (!isStored(cell)) {
                    continue;
                }
                const int row = (int(e.index) << kChunkShift) + ch.offsetOf(s);
                w.varint(quint32(row - previous - 1));
                previous = row;
                switch (cell.kind()) {
                case Kind::Empty:
                    w.u8(FormatOnly);
                    w.varint(cell.format());
                    break;
                case Kind::Number:
                    w.u8(NumberCell);
                    w.varint(cell.format());
                    w.f64(cell.num);
                    break;
                case Kind::Text:
                case Kind::TextNumber:
                    w.u8(TextCell);
                    w.varint(cell.format());
                    w.text(ch.textOf(cell));
                    break;
                case Kind::Formula:
                case Kind::FormulaError:
                    w.u8(FormulaCell);
                    w.varint(cell.format());
                    w.varint(used.fileIndex[cell.aux]);
                    break;
                }
            }
        }
    }
    const QByteArray body = w.take();

    Writer file(kHeaderSize + body.size() + kTrailerSize);
    file.bytes(kMagic, 8);
    file.fixed(version);
    file.fixed(quint32(0));
    file.fixed(quint64(body.size()));
    file.bytes(body.constData(), body.size());
    file.fixed(sheetFileChecksum(body.constData(), body.size()));
    return file.take();
}

bool readSheetFileBytes(QByteArrayView bytes, const QString &name, SheetData *out, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const QString damaged = u"The sheet file %1 is damaged or incomplete."_s.arg(shown(name));
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) {
        return refuse(u"%1 is not a sheet file."_s.arg(shown(name)));
    }
    if (bytes.size() > kMaxSheetFileSize) {
        return refuse(u"The sheet file %1 is too large."_s.arg(shown(name)));
    }
    if (bytes.size() < kHeaderSize + kTrailerSize) {
        return refuse(damaged);
    }
    Reader header(bytes.data() + 8, kHeaderSize - 8);
    const auto version = header.fixed<quint32>();
    const auto flags = header.fixed<quint32>();
    const auto length = header.fixed<quint64>();
    if (version < 1 || version > kSheetFileVersion) {
        return refuse(u"The sheet file %1 has version %2, which this program cannot read."_s.arg(shown(name))
                          .arg(version));
    }
    if (flags != 0 || length != quint64(bytes.size() - kHeaderSize - kTrailerSize)) {
        return refuse(damaged);
    }
    const char *body = bytes.data() + kHeaderSize;
    const auto bodySize = qsizetype(length);
    Reader trailer(body + bodySize, kTrailerSize);
    if (trailer.fixed<quint64>() != sheetFileChecksum(body, bodySize)) {
        return refuse(damaged);
    }

    Reader r(body, bodySize);
    SheetData d;
    const auto maxCols = r.fixed<quint32>();
    const auto maxRows = r.fixed<quint32>();
    if (!r.ok() || maxCols > quint32(kMaxSheetCols) || maxRows > quint32(kMaxSheetRows)) {
        return refuse(damaged);
    }
    d.resize(int(maxCols), int(maxRows));

    const quint32 infoCount = r.varint();
    if (!r.ok() || infoCount > maxCols + 1) {
        return refuse(damaged);
    }
    qint64 previousCol = -1;
    for (quint32 i = 0; i < infoCount; ++i) {
        const quint32 col = r.varint();
        const double width = r.f64();
        bool hidden = false;
        const bool hiddenOk = readBool(r, &hidden);
        if (!r.ok() || !hiddenOk || col > maxCols || qint64(col) <= previousCol || !std::isfinite(width) ||
            width < 0 || width > kMaxColumnWidth) {
            return refuse(damaged);
        }
        previousCol = col;
        d.colInfo[col] = {width, hidden};
    }

    const quint32 formatCount = r.varint();
    if (!r.ok() || formatCount == 0 || formatCount > kMaxFormats ||
        qint64(formatCount) * kFormatRecordSize > r.left()) {
        return refuse(damaged);
    }
    std::vector<quint32> formatMap(formatCount);
    for (quint32 i = 0; i < formatCount; ++i) {
        Format f;
        if (!readFormat(r, &f)) {
            return refuse(damaged);
        }
        formatMap[i] = d.formats.intern(f);
    }

    std::vector<char16_t> buf;
    const quint32 formulaCount = r.varint();
    if (!r.ok() || formulaCount > kMaxFormulas || formulaCount > quint64(r.left()) / 3) {
        return refuse(damaged);
    }
    std::vector<quint32> formulaMap(formulaCount);
    for (quint32 i = 0; i < formulaCount; ++i) {
        const quint32 col = r.varint();
        const quint32 row = r.varint();
        if (!r.text(kMaxStoredFormulaLength, &buf) || col > maxCols || row > maxRows) {
            return refuse(damaged);
        }
        auto t = parseFormula(QStringView(buf.data(), qsizetype(buf.size())), int(col), int(row), nullptr,
                              kMaxStoredFormulaLength);
        if (!t) {
            return refuse(damaged);
        }
        formulaMap[i] = d.formulas.intern(std::move(t));
    }

    const quint32 columnCount = r.varint();
    if (!r.ok() || columnCount > maxCols + 1) {
        return refuse(damaged);
    }
    previousCol = -1;
    for (quint32 k = 0; k < columnCount; ++k) {
        const quint32 col = r.varint();
        const quint32 count = r.varint();
        if (!r.ok() || col > maxCols || qint64(col) <= previousCol || count == 0 || count > maxRows + 1 ||
            qint64(count) * 3 > r.left()) {
            return refuse(damaged);
        }
        previousCol = col;
        const bool dense = isDense(count, qint64(maxRows) + 1);
        qint64 row = -1;
        for (quint32 i = 0; i < count; ++i) {
            row += qint64(r.varint()) + 1;
            const quint8 kind = r.u8();
            const quint32 format = r.varint();
            if (!r.ok() || row > qint64(maxRows) || format >= formatCount) {
                return refuse(damaged);
            }
            const int c = int(col);
            const int rw = int(row);
            switch (kind) {
            case FormatOnly:
                if (formatMap[format] != 0) {
                    d.putNew(c, rw, Kind::Empty, 0, 0, {}, formatMap[format], dense);
                }
                break;
            case NumberCell: {
                const double v = r.f64();
                if (!r.ok() || !std::isfinite(v)) {
                    return refuse(damaged);
                }
                d.putNew(c, rw, Kind::Number, v, 0, {}, formatMap[format], dense);
                break;
            }
            case TextCell: {
                if (!r.text(kMaxTextLength, &buf) || buf.empty()) {
                    return refuse(damaged);
                }
                const QStringView text(buf.data(), qsizetype(buf.size()));
                double v = 0;
                const Kind textKind = SheetData::textKind(text, &v);
                d.putNew(c, rw, textKind, v, 0, text, formatMap[format], dense);
                break;
            }
            case FormulaCell: {
                const quint32 id = r.varint();
                if (!r.ok() || id >= formulaCount) {
                    return refuse(damaged);
                }
                d.putNew(c, rw, Kind::Formula, 0, formulaMap[id], {}, formatMap[format], dense);
                break;
            }
            default: return refuse(damaged);
            }
        }
    }
    if (!r.ok() || !r.atEnd()) {
        return refuse(damaged);
    }
    d.invalidateAll();
    *out = std::move(d);
    return true;
}

bool saveSheetFile(const SheetData &d, const QString &path, QString *error)
{
    QString reason;
    if (!files::writeFileAtomically(path, sheetFileBytes(d), &reason)) {
        if (error) {
            *error = u"The sheet file %1 could not be written: %2"_s.arg(shown(path), reason);
        }
        return false;
    }
    return true;
}

bool loadSheetFile(const QString &path, SheetData *out, QString *error)
{
    QFile file;
    QString reason;
    if (files::openRegularFile(file, path, &reason) != files::ReadStatus::Ok) {
        if (error) {
            *error = u"The sheet file %1 could not be opened: %2"_s.arg(shown(path), reason);
        }
        return false;
    }
    const qint64 size = file.size();
    if (size > kMaxSheetFileSize) {
        if (error) {
            *error = u"The sheet file %1 is too large."_s.arg(shown(path));
        }
        return false;
    }
    if (size > 0) {
        if (const uchar *mapped = file.map(0, size)) {
            const bool ok = readSheetFileBytes(
                QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size)), path, out, error);
            file.unmap(const_cast<uchar *>(mapped));
            return ok;
        }
    }
    const QByteArray bytes = file.read(kMaxSheetFileSize + 1);
    return readSheetFileBytes(bytes, path, out, error);
}

} // namespace spread::detail
