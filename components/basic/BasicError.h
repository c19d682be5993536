#pragma once

#include <QString>

#include <exception>

namespace basic {

// The error numbers the programs report to the user.
enum ErrorNumber : int {
    ErrReturnWithoutGoSub = 3,
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscriptOutOfRange = 9,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrOutOfStringSpace = 14,
    ErrBadFileNameOrNumber = 52,
    ErrFileNotFound = 53,
    ErrBadFileMode = 54,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIoError = 57,
    ErrFileAlreadyExists = 58,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrBadFileName = 64,
    ErrTooManyFiles = 67,
    ErrDeviceUnavailable = 68,
    ErrPermissionDenied = 70,
    ErrDiskNotReady = 71,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrObjectVariableNotSet = 91,
    ErrInvalidUseOfNull = 94,
    ErrInvalidPropertyValue = 380,
    ErrInvalidPictureFormat = 481,
    ErrPrinterError = 482,
    ErrNoCurrentRecord = 3021,
    ErrCancel = 32755,
};

// The description of an error number; "Application-defined or
// object-defined error" for a number it did not know.
QString errorDescription(int number);

// The number of a file that could not be read: ErrFileNotFound when nothing stands at `path`,
// else ErrPathFileAccess.
int fileErrorNumber(const QString &path);

// A trapped run-time error: number, description and the source that raised it.
class BasicError : public std::exception {
public:
    explicit BasicError(int number, QString description = {}, QString source = {});

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const QString &source() const noexcept { return m_source; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// The usual error box text: the number, a blank, the description ("13 Type mismatch").
QString errorBoxText(int number, const QString &description);
QString errorBoxText(const BasicError &error);

// The main window's file commands: number, " Description: ", description, "Source: ", source.
QString errorSourceText(const BasicError &error);

} // namespace basic
