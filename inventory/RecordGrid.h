#pragma once

#include <QString>
#include <QStringList>

// What the record detail window asks of the grid whose records it edits. The program's controller
// answers; the window knows nothing else of the program.
class RecordGrid {
public:
    // How a Save Changes went.
    enum class Saved {
        NoRecord,    // no row to write: the header row or no row was chosen
        Overwritten, // a record was written over
        Appended,    // a record was added, and the grid sorted and checked again
    };

    // The grid made last that still exists, or null.
    static RecordGrid *current();

    // The price list in the grid is the demo list, whose product lines are its own.
    virtual bool showsDemoList() const = 0;

    // The next Save Changes appends a record (true) or writes over one (false).
    virtual void setAddingRecord(bool adding) = 0;

    // Writes the 17 fields as a record: over the row of `appendedPartNumber` (the part number the
    // window appended last; "" for none), over the grid's current row, or as a new record.
    virtual Saved saveRecord(const QStringList &fields, const QString &appendedPartNumber) = 0;

protected:
    RecordGrid();
    virtual ~RecordGrid();
    RecordGrid(const RecordGrid &) = delete;
    RecordGrid &operator=(const RecordGrid &) = delete;
};
