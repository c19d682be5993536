/*
 * Maps run-time error numbers to their descriptions and builds the exception that carries a
 * number, a description and a source. errorDescription scans a fixed catalogue, and the BasicError
 * constructor uses it when no description is given. The constructor then keeps the "number
 * description" text as UTF-8 so what() can return a pointer that lives as long as the error.
 * errorBoxText and errorSourceText format an error for display.
 */
#include "components/basic/BasicError.h"

#include <QFileInfo>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace basic {

namespace {

// One catalogue row. The text points to a UTF-16 literal that lasts for the whole program.
struct Entry {
    int number;
    const char16_t *text;
};

// Not every ErrorNumber has a row here; for example, 64 has none and so gets the generic
// description.
constexpr std::array kCatalogue{
    Entry{3, u"Return without GoSub"},
    Entry{5, u"Invalid procedure call or argument"},
    Entry{6, u"Overflow"},
    Entry{7, u"Out of memory"},
    Entry{9, u"Subscript out of range"},
    Entry{10, u"This array is fixed or temporarily locked"},
    Entry{11, u"Division by zero"},
    Entry{13, u"Type mismatch"},
    Entry{14, u"Out of string space"},
    Entry{16, u"Expression too complex"},
    Entry{17, u"Can't perform requested operation"},
    Entry{18, u"User interrupt occurred"},
    Entry{20, u"Resume without error"},
    Entry{28, u"Out of stack space"},
    Entry{35, u"Sub or Function not defined"},
    Entry{47, u"Too many DLL application clients"},
    Entry{48, u"Error in loading DLL"},
    Entry{49, u"Bad DLL calling convention"},
    Entry{51, u"Internal error"},
    Entry{52, u"Bad file name or number"},
    Entry{53, u"File not found"},
    Entry{54, u"Bad file mode"},
    Entry{55, u"File already open"},
    Entry{57, u"Device I/O error"},
    Entry{58, u"File already exists"},
    Entry{59, u"Bad record length"},
    Entry{61, u"Disk full"},
    Entry{62, u"Input past end of file"},
    Entry{63, u"Bad record number"},
    Entry{67, u"Too many files"},
    Entry{68, u"Device unavailable"},
    Entry{70, u"Permission denied"},
    Entry{71, u"Disk not ready"},
    Entry{74, u"Can't rename with different drive"},
    Entry{75, u"Path/File access error"},
    Entry{76, u"Path not found"},
    Entry{91, u"Object variable or With block variable not set"},
    Entry{92, u"For loop not initialized"},
    Entry{93, u"Invalid pattern string"},
    Entry{94, u"Invalid use of Null"},
    Entry{380, u"Invalid property value"},
    Entry{381, u"Invalid property array index"},
    Entry{424, u"Object required"},
    Entry{429, u"ActiveX component can't create object"},
    Entry{438, u"Object doesn't support this property or method"},
    Entry{440, u"Automation error"},
    Entry{481, u"Invalid picture"},
    Entry{482, u"Printer error"},
    Entry{3021, u"No current record"},
    Entry{3024, u"Couldn't find file"},
    Entry{3044, u"Not a valid path"},
    Entry{3051, u"Couldn't open file"},
    Entry{3078, u"Couldn't find input table or query"},
    Entry{3343, u"Unrecognized database format"},
    Entry{32755, u"Cancel was selected."},
};

} // namespace

// This is a linear scan that returns the first match. Any number not listed, including 0 and
// negative numbers, gets the generic text.
QString errorDescription(int number)
{
    for (const Entry &e : kCatalogue) {
        if (e.number == number) {
            return QString::fromUtf16(e.text);
        }
    }
    return u"Application-defined or object-defined error"_s;
}

// Only existence is checked, so a path that exists but cannot be read gives 75, and a missing one
// gives 53.
int fileErrorNumber(const QString &path)
{
    return QFileInfo::exists(path) ? ErrPathFileAccess : ErrFileNotFound;
}

// An empty description, whether passed or defaulted, is replaced by the catalogue's. m_what is
// built from m_number and m_description, so those members must stay declared before it.
BasicError::BasicError(int number, QString description, QString source)
    : m_number(number),
      m_description(description.isEmpty() ? errorDescription(number) : std::move(description)),
      m_source(std::move(source)), m_what(errorBoxText(m_number, m_description).toUtf8())
{
}

// For example, 13 and "Type mismatch" give "13 Type mismatch".
QString errorBoxText(int number, const QString &description)
{
    return QString::number(number) + u' ' + description;
}

QString errorBoxText(const BasicError &error)
{
    return errorBoxText(error.number(), error.description());
}

QString errorSourceText(const BasicError &error)
{
    return QString::number(error.number()) + u" Description: "_s + error.description() + u"Source: "_s +
           error.source();
}

} // namespace basic
