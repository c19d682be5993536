/*
 * Loads and saves a QuoteFile's sheet, turning each failure into a FileResult with a file error
 * number and a reason. save and saveAs both go through write. write records the path and emits
 * saved only after the sheet has been written.
 */
#include "quote/QuoteFile.h"

#include "components/basic/BasicError.h"
#include "components/spread/Sheet.h"

using namespace Qt::StringLiterals;

QuoteFile::QuoteFile(std::shared_ptr<spread::Sheet> sheet, QObject *parent)
    : Document(parent), m_sheet(std::move(sheet))
{
}

QuoteFile::~QuoteFile() = default;

FileResult QuoteFile::load(const QString &path)
{
    QString reason;
    if (!m_sheet->loadFromFile(path, &reason)) {
        // The error number is looked up from the path after the failed load.
        return FileResult::failed(basic::fileErrorNumber(path), reason);
    }
    setFile(path);
    return FileResult::done();
}

FileResult QuoteFile::save()
{
    if (isUntitled()) {
        // An untitled quote is refused before anything touches the disk.
        return FileResult::failed(basic::ErrBadFileName, u"The quote has no file yet."_s);
    }
    return write(path());
}

FileResult QuoteFile::saveAs(const QString &path)
{
    return write(path);
}

FileResult QuoteFile::write(const QString &path)
{
    QString reason;
    if (!m_sheet->saveToFile(path, &reason)) {
        return FileResult::failed(basic::ErrPathFileAccess, reason);
    }
    setFile(path);
    emit saved(path);
    return FileResult::done();
}
