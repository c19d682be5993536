#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace spread {
class Sheet;
} // namespace spread

// What a load or a save of a file came to: done (number 0), or an error number and the reason in
// the system's words.
struct FileResult {
    int number = 0;
    QString reason;
    bool ok() const { return number == 0; }
};

// A quote: the sheet of a quote window's quote grid, the quote file it was opened from or last
// saved to, and whether it was edited since. It loads and saves the whole sheet and says why when
// it cannot; a load or save that fails changes neither the sheet, the file, the path nor the
// changed flag. The quote window shows it and marks it changed on the user's edits; the main
// window asks it to save.
class QuoteFile : public QObject {
    Q_OBJECT
public:
    explicit QuoteFile(std::shared_ptr<spread::Sheet> sheet, QObject *parent = nullptr);
    ~QuoteFile() override;

    const std::shared_ptr<spread::Sheet> &sheet() const { return m_sheet; }

    // The quote file's full path, "" while the quote is untitled.
    QString path() const { return m_path; }
    bool isUntitled() const { return m_path.isEmpty(); }

    // Whether the quote was edited since it was created, opened or saved.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed);

    // Loads the quote file `path` whole into the sheet; the quote is then that file's, unchanged.
    FileResult load(const QString &path);
    // Writes the quote to its own file, changed or not; it is unchanged then. An untitled quote
    // has no file to write to: nothing is written and the result says so.
    FileResult save();
    // Writes the quote to `path`, which becomes its file; it is unchanged then.
    FileResult saveAs(const QString &path);

signals:
    void changedChanged(bool changed);
    // The quote was written to `path`, now its file.
    void saved(const QString &path);

private:
    FileResult write(const QString &path);

    std::shared_ptr<spread::Sheet> m_sheet;
    QString m_path;
    bool m_changed = false;
};
