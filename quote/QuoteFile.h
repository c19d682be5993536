#pragma once

#include "shell/documents/Document.h"

#include <QString>

#include <memory>

namespace spread {
class Sheet;
} // namespace spread

// A quote: the sheet of a quote window's quote grid, the quote file it was opened from or last
// saved to, and whether it was edited since. It loads and saves the whole sheet and says why when
// it cannot (Failed, with the error number the user is shown); a load or save that fails changes
// neither the sheet, the file, the path nor the changed flag. The quote window shows it and marks it
// changed on the user's edits; the main window asks it to save.
class QuoteFile : public Document {
    Q_OBJECT
public:
    explicit QuoteFile(std::shared_ptr<spread::Sheet> sheet, QObject *parent = nullptr);
    ~QuoteFile() override;

    const std::shared_ptr<spread::Sheet> &sheet() const { return m_sheet; }

    // Loads the quote file `path` whole into the sheet; the quote is then that file's, unchanged.
    FileResult load(const QString &path);
    // Writes the quote to its own file, changed or not; it is unchanged then. An untitled quote
    // has no file to write to: nothing is written and the result says so.
    FileResult save();
    // Writes the quote to `path`, which becomes its file; it is unchanged then.
    FileResult saveAs(const QString &path);

private:
    FileResult write(const QString &path);

    std::shared_ptr<spread::Sheet> m_sheet;
};
