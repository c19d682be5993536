/*
 * Reads and writes page files: a magic and version, the tags, the paper setup, then each page's
 * header and footer bands, its lines of text and its tables, and a trailer. Each write function
 * has a read function that takes the same fields in the same order. The readers check every number
 * against a range and fail the shared ByteReader on the first bad one, after which every loop
 * stops. readPageFile makes the one full pass: decodePages keeps every page it reads, while
 * PageFileSource::open only checks them and records where each starts, so that page() can later
 * read one page from that offset.
 */
#include "components/pages/PageFile.h"

#include "components/files/BinaryRecord.h"
#include "components/files/FileWriting.h"

#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;

namespace pages {

namespace {

// The magic opens every file, and the version follows it; VersionAt is where the version's two
// bytes start.
constexpr char Magic[] = "VARNOLPG";
constexpr qsizetype MagicSize = 8;
// Version 2 added the tags to the header; a file of version 1 has none.
constexpr quint16 Version = 2;
constexpr qsizetype VersionAt = MagicSize;

// Bounds on positions and counts, checked on every read, so that a damaged count cannot drive a
// loop or a reserve beyond them.
constexpr qint32 MaxCoordinate = 10'000'000;
constexpr quint32 MaxPages = 100'000;
constexpr quint32 MaxItems = 1'000'000;
constexpr quint32 MaxColumns = 10'000;

// Three bytes: the point size as a u16, then 1 for bold or 0 otherwise.
void writeStyle(files::ByteWriter &w, const TextStyle &style)
{
    w.u16(quint16(style.pointSize));
    w.u8(style.bold ? 1 : 0);
}

// Both fields are read before either is checked, and the check runs only while the reader is still
// ok, so an earlier failure keeps its own reason.
TextStyle readStyle(files::ByteReader &r)
{
    TextStyle style;
    style.pointSize = r.u16();
    const quint8 bold = r.u8();
    if (r.ok() && (style.pointSize < 1 || style.pointSize > 400 || bold > 1)) {
        r.fail(u"a type size in it is out of range"_s);
    }
    style.bold = bold == 1;
    return style;
}

void writeBand(files::ByteWriter &w, const Band &band)
{
    w.text(band.left);
    w.text(band.centre);
    w.text(band.right);
    writeStyle(w, band.style);
}

Band readBand(files::ByteReader &r)
{
    Band band;
    band.left = r.text();
    band.centre = r.text();
    band.right = r.text();
    band.style = readStyle(r);
    return band;
}

// The field order must match readTable exactly. Bit 0 of the flags is the grid lines and bit 1 is
// the border, so a table with both writes 3. Each list is a u32 count followed by its items, and
// each row carries its own count of cells.
void writeTable(files::ByteWriter &w, const TableItem &t)
{
    w.i32(t.x);
    w.i32(t.y);
    writeStyle(w, t.style);
    w.i32(t.rowHeight);
    w.u8(quint8((t.gridLines ? 1 : 0) | (t.border ? 2 : 0)));
    w.u32(quint32(t.headerRows));
    w.u32(quint32(t.boldRows.size()));
    for (const int row : t.boldRows) {
        w.i32(row);
    }
    w.u32(quint32(t.fills.size()));
    for (const CellFill &fill : t.fills) {
        w.i32(fill.row);
        w.i32(fill.column);
        w.u32(fill.colour);
    }
    w.u32(quint32(t.widths.size()));
    for (const int width : t.widths) {
        w.i32(width);
    }
    w.u32(quint32(t.aligns.size()));
    for (const Align a : t.aligns) {
        w.u8(quint8(a));
    }
    w.u32(quint32(t.rows.size()));
    for (const QStringList &row : t.rows) {
        w.u32(quint32(row.size()));
        for (const QString &cell : row) {
            w.text(cell);
        }
    }
}

// What a page read keeps of its lines of text and of its tables' rows: all of them, none (the page
// is only checked), or those that stand on `paper` (the rest is never drawn; a row left out is
// kept empty, so that the rows keep their places).
struct Keep {
    enum { All, None, OnPaper } what = All;
    Paper paper;
};

// Every loop stops once the reader fails. Rows outside the kept span are still read cell by cell,
// because their bytes must be passed over, but they are stored as empty lists. t.rows therefore
// holds one entry per row read, whatever keep says.
TableItem readTable(files::ByteReader &r, const Keep &keep)
{
    TableItem t;
    t.x = r.i32In(-MaxCoordinate, MaxCoordinate, "table position");
    t.y = r.i32In(-MaxCoordinate, MaxCoordinate, "table position");
    t.style = readStyle(r);
    t.rowHeight = r.i32In(1, MaxCoordinate, "row height");
    const quint8 flags = r.u8();
    // Only bits 0 and 1 have a meaning, so any value above 3 carries an unknown bit.
    if (flags > 3) {
        r.fail(u"a table's lines are not known"_s);
    }
    t.gridLines = (flags & 1) != 0;
    t.border = (flags & 2) != 0;
    t.headerRows = r.i32In(0, qint32(MaxItems), "count of heading rows");
    const quint32 bold = r.count(MaxItems, 4, "bold rows");
    for (quint32 i = 0; i < bold && r.ok(); ++i) {
        t.boldRows.push_back(r.i32In(0, qint32(MaxItems), "bold row"));
    }
    const quint32 fills = r.count(MaxItems, 12, "coloured cells");
    for (quint32 i = 0; i < fills && r.ok(); ++i) {
        CellFill fill;
        fill.row = r.i32In(0, qint32(MaxItems), "coloured cell");
        fill.column = r.i32In(0, qint32(MaxColumns), "coloured cell");
        fill.colour = r.u32();
        t.fills.push_back(fill);
    }
    const quint32 columns = r.count(MaxColumns, 4, "columns");
    for (quint32 c = 0; c < columns && r.ok(); ++c) {
        t.widths.push_back(r.i32In(0, MaxCoordinate, "column width"));
    }
    const quint32 aligns = r.count(MaxColumns, 1, "column alignments");
    for (quint32 c = 0; c < aligns && r.ok(); ++c) {
        const quint8 a = r.u8();
        if (a > quint8(Align::Auto)) {
            r.fail(u"a column alignment in it is not known"_s);
        }
        t.aligns.push_back(Align(a));
    }
    const quint32 rows = r.count(MaxItems, 4, "table rows");
    // The half-open span [first, end) of rows to keep: every row, none, or what rowsOnPaper gives
    // for this table's top, row height and row count on the paper.
    const auto [first, end] = keep.what == Keep::All    ? std::pair<size_t, size_t>(0, rows)
                              : keep.what == Keep::None ? std::pair<size_t, size_t>(0, 0)
                                                        : rowsOnPaper(t.y, t.rowHeight, rows, keep.paper);
    t.rows.reserve(rows);
    for (quint32 i = 0; i < rows && r.ok(); ++i) {
        const quint32 cells = r.count(MaxColumns, 4, "cells");
        const bool kept = i >= first && i < end;
        QStringList row;
        row.reserve(kept ? cells : 0);
        for (quint32 c = 0; c < cells && r.ok(); ++c) {
            QString cell = r.text();
            if (kept) {
                row.append(std::move(cell));
            }
        }
        t.rows.push_back(std::move(row));
    }
    // A table ends within the coordinates a page holds, as its position does: the lines, cells and
    // searches of its far rows and columns are reckoned in twips of a page.
    const qint64 width = std::accumulate(t.widths.begin(), t.widths.end(), qint64(0));
    // Up to 10,000 columns of up to 10,000,000 twips each would overflow 32 bits, so the widths
    // are summed in 64 bits. The height uses t.rows.size(), which counts left-out empty rows too,
    // so the check gives the same answer under every Keep.
    if (r.ok() && (width > MaxCoordinate || qint64(t.rows.size()) * t.rowHeight > MaxCoordinate)) {
        r.fail(u"a table in it is larger than any page"_s);
    }
    return t;
}

// A u32 count, then a name and a value for each tag, in the map's key order.
void writeTags(files::ByteWriter &w, const PageFileTags &tags)
{
    w.u32(quint32(tags.size()));
    for (const auto &[name, value] : tags) {
        w.text(name);
        w.text(value);
    }
}

// The header up to the paper: the tags of a file of version 2 (none in one of version 1). False
// with the reason when the file is not a page file this version reads.
bool readHeader(files::ByteReader &r, QByteArrayView bytes, PageFileTags &tags, QString *reason)
{
    if (!r.header(QByteArrayView(Magic, MagicSize), Version, u"page"_s, reason)) {
        return false;
    }
    // r.header has passed, so the two version bytes are present. They are little-endian: 0x02 0x00
    // gives 2. A version 1 file skips the tag block.
    const quint16 version = quint16(quint8(bytes[VersionAt]) | (quint8(bytes[VersionAt + 1]) << 8));
    if (version >= 2) {
        const quint32 count = r.count(MaxPageFileTags, 8, "tags");
        for (quint32 i = 0; i < count && r.ok(); ++i) {
            QString name = r.text();
            QString value = r.text();
            // emplace reports false when the name is already in the map, so a repeated name fails
            // the read.
            if (r.ok() && !tags.emplace(std::move(name), std::move(value)).second) {
                r.fail(u"a tag in it is there twice"_s);
            }
        }
    }
    if (!r.ok()) {
        if (reason) {
            *reason = u"It is damaged: "_s + r.error();
        }
        return false;
    }
    return true;
}

void readPage(files::ByteReader &r, Page &page, const Keep &keep)
{
    page.header = readBand(r);
    page.footer = readBand(r);
    const quint32 texts = r.count(MaxItems, 15, "lines of text");
    if (keep.what == Keep::All) {
        page.texts.reserve(texts);
    }
    for (quint32 i = 0; i < texts && r.ok(); ++i) {
        TextItem item;
        item.x = r.i32In(-MaxCoordinate, MaxCoordinate, "text position");
        item.y = r.i32In(-MaxCoordinate, MaxCoordinate, "text position");
        item.style = readStyle(r);
        item.text = r.text();
        if (keep.what == Keep::All || (keep.what == Keep::OnPaper && onPaper(item, keep.paper))) {
            page.texts.push_back(std::move(item));
        }
    }
    const quint32 tables = r.count(MaxItems, 30, "tables");
    for (quint32 i = 0; i < tables && r.ok(); ++i) {
        page.tables.push_back(readTable(r, keep));
    }
}

// Every page-file read builds its reader here: the full read, the tags-only read and the one-page
// read alike.
files::ByteReader pageReader(QByteArrayView bytes)
{
    return files::ByteReader(bytes, qsizetype(64) * 1024);
}

// What reading a page file whole tells beside its pages.
struct Outline {
    PageFileTags tags;
    PageSetup setup;
    std::vector<qsizetype> pageStarts; // where each page starts in the bytes
};

// Reads the page file in `bytes` whole, checking every part of it, and hands each page read (what
// `keep` keeps of it) to `take`; nothing with the reason when the file is damaged or foreign.
std::optional<Outline> readPageFile(QByteArrayView bytes, const Keep &keep,
                                    const std::function<void(Page &&)> &take, QString *reason)
{
    files::ByteReader r = pageReader(bytes);
    Outline outline;
    if (!readHeader(r, bytes, outline.tags, reason)) {
        return std::nullopt;
    }
    PageSetup &s = outline.setup;
    // Each side of the paper is 720 to 144000 twips. Each margin may take up to half of the side
    // it lies on, measured from the width or height just read.
    s.paperWidth = r.i32In(720, 144000, "paper width");
    s.paperHeight = r.i32In(720, 144000, "paper height");
    s.marginLeft = r.i32In(0, s.paperWidth / 2, "margin");
    s.marginTop = r.i32In(0, s.paperHeight / 2, "margin");
    s.marginRight = r.i32In(0, s.paperWidth / 2, "margin");
    s.marginBottom = r.i32In(0, s.paperHeight / 2, "margin");
    const quint32 pageCount = r.count(MaxPages, 40, "pages");
    outline.pageStarts.reserve(pageCount);
    // Each start is taken before its page is read, as the bytes already consumed. With 1000 bytes
    // and 640 remaining, the page starts at 360.
    for (quint32 p = 0; p < pageCount && r.ok(); ++p) {
        outline.pageStarts.push_back(bytes.size() - r.remaining());
        Page page;
        readPage(r, page, keep);
        take(std::move(page));
    }
    // The trailer is checked only after every page has gone to take. If it fails, the caller gets
    // nothing, so decodePages and open discard what was taken.
    if (!r.trailer(reason)) {
        return std::nullopt;
    }
    return outline;
}

} // namespace

// The write order is the one readPageFile reads: header, tags, the six setup numbers, the page
// count, then each page, then the trailer. The tag block is always written, since this writes
// version 2.
QByteArray encodePages(const PageDocument &document, const PageFileTags &tags)
{
    files::ByteWriter w;
    w.header(QByteArrayView(Magic, MagicSize), Version);
    writeTags(w, tags);
    const PageSetup s = document.setup();
    for (const int v :
         {s.paperWidth, s.paperHeight, s.marginLeft, s.marginTop, s.marginRight, s.marginBottom}) {
        w.i32(v);
    }
    w.u32(quint32(document.pageCount()));
    for (const Page &page : document.pages()) {
        writeBand(w, page.header);
        writeBand(w, page.footer);
        w.u32(quint32(page.texts.size()));
        for (const TextItem &item : page.texts) {
            w.i32(item.x);
            w.i32(item.y);
            writeStyle(w, item.style);
            w.text(item.text);
        }
        w.u32(quint32(page.tables.size()));
        for (const TableItem &table : page.tables) {
            writeTable(w, table);
        }
    }
    w.trailer();
    return w.bytes();
}

// Only the header is read, so the bytes of the pages go unchecked.
std::optional<PageFileTags> decodePageTags(QByteArrayView bytes, QString *reason)
{
    files::ByteReader r = pageReader(bytes);
    PageFileTags tags;
    if (!readHeader(r, bytes, tags, reason)) {
        return std::nullopt;
    }
    return tags;
}

std::optional<PageDocument> decodePages(QByteArrayView bytes, QString *reason, PageFileTags *tags)
{
    std::vector<Page> pages;
    const auto keepAll = [&pages](Page &&page) { pages.push_back(std::move(page)); };
    // A default Keep is Keep::All, so every line of text and every table row is kept.
    auto outline = readPageFile(bytes, {}, keepAll, reason);
    if (!outline) {
        return std::nullopt;
    }
    PageDocument document(outline->setup);
    document.pages() = std::move(pages);
    if (tags) {
        *tags = std::move(outline->tags);
    }
    return document;
}

bool savePageFile(const PageDocument &document, const QString &path, QString *reason)
{
    // No tags are passed, so the saved file holds an empty tag block.
    return files::writeFileAtomically(path, encodePages(document), reason);
}

std::optional<PageDocument> loadPageFile(const QString &path, QString *reason, PageFileTags *tags)
{
    const auto bytes = files::readRecordFile(path, MaxPageFileSize, u"page"_s, reason);
    if (!bytes) {
        return std::nullopt;
    }
    return decodePages(*bytes, reason, tags);
}

std::optional<PageFileTags> loadPageFileTags(const QString &path, QString *reason)
{
    const auto bytes = files::readRecordFile(path, MaxPageFileSize, u"page"_s, reason);
    if (!bytes) {
        return std::nullopt;
    }
    return decodePageTags(*bytes, reason);
}

std::optional<PageFileSource> PageFileSource::open(const QString &path, QString *reason)
{
    auto bytes = files::readRecordFile(path, MaxPageFileSize, u"page"_s, reason);
    if (!bytes) {
        return std::nullopt;
    }
    // Each page is checked here, so that a damaged file is refused whole before any page of it is
    // printed, and then let go.
    const auto letGo = [](Page &&) {};
    // Keep::None still reads and checks every item but stores no lines or rows, leaving only the
    // outline.
    auto outline = readPageFile(*bytes, {Keep::None, {}}, letGo, reason);
    if (!outline) {
        return std::nullopt;
    }
    PageFileSource source;
    // The bytes are kept because page() reads from them later, at the offsets in m_pages.
    source.m_bytes = std::move(*bytes);
    source.m_setup = outline->setup;
    source.m_tags = std::move(outline->tags);
    source.m_pages = std::move(outline->pageStarts);
    return source;
}

Page PageFileSource::page(int index) const
{
    Page page;
    // An index out of range gives an empty Page. Otherwise the reader starts at the page's offset
    // and reads that page alone, without the trailer, which open has already checked. It keeps
    // only what stands on the paper of the file's setup.
    if (index >= 0 && size_t(index) < m_pages.size()) {
        files::ByteReader r = pageReader(QByteArrayView(m_bytes).sliced(m_pages[size_t(index)]));
        readPage(r, page, {Keep::OnPaper, paperOf(m_setup)});
    }
    return page;
}

} // namespace pages
