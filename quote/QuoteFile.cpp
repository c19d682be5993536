#include "quote/QuoteFile.h"

#include "components/basic/BasicError.h"
#include "components/spread/Sheet.h"

using namespace Qt::StringLiterals;

QuoteFile::QuoteFile(std::shared_ptr<spread::Sheet> sheet, QObject *parent)
    : QObject(parent), m_sheet(std::move(sheet))
{
}

QuoteFile::~QuoteFile() = default;

void QuoteFile::setChanged(bool changed)
{
    if (m_changed != changed) {
        m_changed = changed;
        emit changedChanged(changed);
    }
}

FileResult QuoteFile::load(const QString &path)
{
    QString reason;
    if (!m_sheet->loadFromFile(path, &reason)) {
        return {basic::fileErrorNumber(path), reason};
    }
    m_path = path;
    setChanged(false);
    return {};
}

FileResult QuoteFile::save()
{
    if (isUntitled()) {
        return {basic::ErrBadFileName, u"The quote has no file yet."_s};
    }
    return write(m_path);
}

FileResult QuoteFile::saveAs(const QString &path)
{
    return write(path);
}

FileResult QuoteFile::write(const QString &path)
{
    QString reason;
    if (!m_sheet->saveToFile(path, &reason)) {
        return {basic::ErrPathFileAccess, reason};
    }
    m_path = path;
    setChanged(false);
    emit saved(path);
    return {};
}
