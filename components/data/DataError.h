#pragma once

#include "components/basic/BasicError.h"

#include <QString>

// The errors of the database layer, as the user sees them: a number and a description. Every
// failure of the layer is thrown as a basic::BasicError with one of these numbers.
namespace data {

enum DataErrorNumber : int {
    ErrEngine = 3000,          // any other failure of the engine; the description is its own
    ErrNotEditing = 3020,      // a field set or a row stored without AddNew or Edit first
    ErrNoCurrentRecord = 3021, // a move or read with no current row
    ErrFileNotFound = 3024,    // the database file does not exist
    ErrDiskFull = 3026,        // no room left on the disk (or the file may not grow)
    ErrReadOnly = 3027,        // the database or its folder cannot be written
    ErrDiskIo = 3043,          // the disk refused a read or a write
    ErrFileInUse = 3045,       // the program itself holds the file open
    ErrDamaged = 3049,         // the file is damaged
    ErrCannotOpen = 3051,      // the file cannot be opened (rights, a folder, a device)
    ErrTableNotFound = 3078,   // no table of the name asked for
    ErrInvalidBookmark = 3159, // a bookmark names a row that is gone
    ErrFieldTooSmall = 3163,   // a text longer than its field
    ErrRowDeleted = 3167,      // the row was deleted by another writer since it was read
    ErrRowChanged = 3197,      // the row was changed by another writer since it was read
    ErrDatabaseExists = 3204,  // a new database file's name is taken
    ErrLocked = 3260,          // another connection holds the file locked
    ErrTooLong = 3234,         // a statement ran longer than its limit and was stopped
    ErrFieldType = 3421,       // a value of the wrong kind for its field
    ErrZeroLength = 3315,      // the zero-length text in a field that refuses it
    ErrNotADatabase = 3343,    // the file is not a database
};

// The error `number` with its description; `subject` names the file or field the description
// speaks of (for ErrRowChanged and ErrRowDeleted: what was not done, "your changes were not
// saved"; for ErrTooLong: the limit in seconds).
basic::BasicError dataError(int number, const QString &subject = {});

// ErrFieldTooSmall for the text field `field` ("Table.Field") of `width` characters (0: not known).
basic::BasicError fieldTooSmall(const QString &field, int width);

} // namespace data
