/*
 * Turns a database-layer error number into a basic::BasicError that always names "Database engine"
 * as its source. The description is the fixed text for that number, with the subject (a file, a
 * field, a time limit or what was left undone) spliced in where the text speaks of it.
 * fieldTooSmall adds the field's width to the ErrFieldTooSmall text when the width is known, and
 * otherwise falls back to dataError.
 */
#include "components/data/DataError.h"

using namespace Qt::StringLiterals;

namespace data {

basic::BasicError dataError(int number, const QString &subject)
{
    QString d;
    switch (number) {
    case ErrNotEditing: d = u"Update or CancelUpdate without AddNew or Edit."_s; break;
    case ErrNoCurrentRecord: d = u"No current record."_s; break;
    case ErrFileNotFound: d = u"Could not find file '"_s + subject + u"'."_s; break;
    case ErrDiskFull: d = u"Not enough space on disk, or the file may not grow."_s; break;
    case ErrReadOnly: d = u"Cannot update. Database or object is read-only."_s; break;
    case ErrDiskIo: d = u"Disk or network error."_s; break;
    case ErrFileInUse: d = u"Could not use '"_s + subject + u"'; file already in use."_s; break;
    case ErrDamaged:
        d = u"Cannot open database '"_s + subject +
            u"'. It may not be a database that your application recognizes, or the file may be corrupt."_s;
        break;
    case ErrCannotOpen:
        d = u"The database engine cannot open the file '"_s + subject +
            u"'. It is a folder or a device, or you need permission to view its data."_s;
        break;
    case ErrTableNotFound:
        d = u"The database engine cannot find the input table or query '"_s + subject +
            u"'. Make sure it exists and that its name is spelled correctly."_s;
        break;
    case ErrInvalidBookmark:
        d = u"This record is no longer in the database: another program or window deleted it."_s;
        break;
    case ErrRowDeleted:
        // With an empty subject the sentence ends at "shown here."; with "it was not deleted" it
        // reads "...shown here, so it was not deleted."
        d = u"Another program or window deleted this record after it was shown here"_s +
            (subject.isEmpty() ? QString() : u", so "_s + subject) + u'.';
        break;
    case ErrRowChanged:
        d = u"Another program or window changed this record after it was shown here, so "_s + subject +
            u". It is shown again as it is stored now."_s;
        break;
    case ErrTooLong:
        d = u"The database took longer than "_s + subject +
            u" seconds over one step, so the step was stopped and nothing of it was stored."_s;
        break;
    case ErrFieldTooSmall:
        // The field's name is quoted only when given: "The field 'T.F' is too small..." with a
        // name, or "The field is too small..." with an empty subject.
        d = u"The field "_s + (subject.isEmpty() ? QString() : u'\'' + subject + u"' "_s) +
            u"is too small to accept the amount of data you attempted to add. Try inserting or pasting "
            "less data."_s;
        break;
    case ErrDatabaseExists: d = u"Database already exists."_s; break;
    case ErrLocked: d = u"Could not update; currently locked by another session on this machine."_s; break;
    case ErrFieldType: d = u"Data type conversion error in field '"_s + subject + u"'."_s; break;
    case ErrZeroLength: d = u"Field '"_s + subject + u"' cannot be a zero-length string."_s; break;
    case ErrNotADatabase: d = u"Unrecognized database format '"_s + subject + u"'."_s; break;
    // Numbers without a case of their own, ErrEngine among them, take `subject` as the whole
    // description, so callers pass the engine's message or their own there.
    default: d = subject; break;
    }
    return basic::BasicError(number, d, u"Database engine"_s);
}

basic::BasicError fieldTooSmall(const QString &field, int width)
{
    // A width of 0 or below means the width is not known, so the generic text is used.
    // fieldTooSmall("T.F", 10) instead ends "...it holds at most 10 characters. Try inserting or
    // pasting less data."
    if (width <= 0) {
        return dataError(ErrFieldTooSmall, field);
    }
    return basic::BasicError(
        ErrFieldTooSmall,
        u"The field '"_s + field +
            u"' is too small to accept the amount of data you attempted to add: it holds "
            "at most "_s +
            QString::number(width) + u" characters. Try inserting or pasting less data."_s,
        u"Database engine"_s);
}

} // namespace data
