#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace spread {
class Sheet;
} // namespace spread

// The sorted part-number index of an inventory source: every record row's part number with the
// row it stands in, so that a part number is found without walking the grid. It describes the
// sheet it was built from and no other: its owner builds it from the very cells a window shows.
//
// Positions in the index run from 1 to size(). Part numbers are compared by character code, letter
// case significant, a text sorting before any longer text that begins with it ("Z" before "a",
// "10" before "9", "AB" before "ABC").
class PartNumberIndex {
public:
    // A source with fewer records than this gets no index.
    static constexpr qint64 kMinRecords = 3;

    // Builds the index of `sheet`: the texts of column `partColumn` in rows 1 to the last row
    // holding data, empty and repeated part numbers included, sorted. A sheet with fewer than
    // kMinRecords records leaves no index (false). The earlier index is gone either way.
    bool build(const spread::Sheet &sheet, int partColumn);
    void clear();

    bool isBuilt() const { return m_built; }

    qint64 size() const { return qint64(m_entries.size()); }
    // The part number and master row at position i (1 to size()).
    QStringView partNumber(qint64 i) const;
    qint64 row(qint64 i) const { return qint64(m_entries[size_t(i - 1)].row); }

    // The master row of an entry whose part number equals `partNumber` exactly, 0 when none does.
    // Among equal part numbers, the one the halving of the whole index meets first.
    qint64 BinarySearch(const QString &part) const;
    qint64 BinarySearch(const QString &part, qint64 low, qint64 high) const;

    // The row of `sheet` whose column `partColumn` reads `part` exactly: through `index` when it is
    // built (it must describe `sheet`), else row by row (none without a column, `partColumn` 0);
    // 0 when no row does.
    static qint64 findRow(const spread::Sheet &sheet, int partColumn, const QString &part,
                          const PartNumberIndex *index);

    // The positions, first to last, of the entries whose part number begins with `pattern` (a
    // whole part number shorter than the pattern never does); an empty range (first > last) when
    // none does. The matching entries stand together, in ascending order.
    std::pair<qint64, qint64> PatternSearch(const QString &pattern) const;

    // The midpoint of a range: (low + high) / 2, a half going to the even neighbour (1.5 gives 2,
    // 2.5 gives 2).
    static qint64 midpoint(qint64 low, qint64 high);

private:
    struct Range {
        qint64 low;
        qint64 high;
        int depth;
    };
    struct Entry {
        // The first characters and then the length, packed so that entries whose keys differ
        // order as their keys do: 11 characters of a byte each while every part number is
        // Latin-1, else 5 of 16 bits. Equal keys of part numbers no longer than that mean equal
        // part numbers.
        quint64 high = 0;
        quint32 low = 0;
        quint32 row = 0;
    };
    size_t lengthOf(quint32 row) const { return m_offsets[row] - m_offsets[row - 1]; }
    QStringView textOf(const Entry &e) const
    {
        return QStringView(m_text.data() + m_offsets[e.row - 1], qsizetype(lengthOf(e.row)));
    }
    // Orders as the part numbers do: <0, 0, >0.
    int compare(const Entry &a, const Entry &b) const
    {
        if (a.high != b.high) {
            return a.high < b.high ? -1 : 1;
        }
        if (a.low != b.low) {
            return a.low < b.low ? -1 : 1;
        }
        if ((a.low & m_lengthMask) <= m_keyLength) {
            return 0; // both keys hold every character, and the same number of them
        }
        return textOf(a).compare(textOf(b));
    }
    // The key of a part number: of bytes (every character of the list fits in one) or 16 bits.
    static void makeKey(Entry &e, const char16_t *text, size_t length, bool bytes);
    void sort();
    // One step of the sort over `range`: the entries exchanged around its middle one; the parts
    // still to sort are appended to `parts`.
    void partition(const Range &range, std::vector<Range> &parts);

    std::vector<Entry> m_entries;
    // The part numbers of rows 1, 2, ... one after another, and where each begins (row r's from
    // m_offsets[r - 1] to m_offsets[r]).
    std::vector<char16_t> m_text;
    std::vector<size_t> m_offsets;
    // Characters a key holds, and the bits of `low` that hold the length.
    quint32 m_keyLength = 11;
    quint32 m_lengthMask = 0xFF;
    bool m_built = false;
};
