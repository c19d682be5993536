#pragma once

#include <QObject>
#include <QString>

// What a load or a save of a document came to. Every document of the programs (a quote, a price
// list, ...) answers a load or a save with one of these, so that a window reports any of them alike.
struct FileResult {
    enum class Outcome {
        Done,    // the file holds the document now (a load: the document holds the file)
        Joined,  // the file had changed since it was read: the document's changes were joined to it
        Refused, // the file changed in a way the document's changes cannot join: nothing written
        Failed,  // the system refused the read or write (`number`, `reason`): the file is as it was
    };
    Outcome outcome = Outcome::Done;
    // The error number the user is shown: 0 when done or joined, and for a refusal that has no
    // number of its own (a change that cannot be joined).
    int number = 0;
    // Why it failed or was refused, in words for the user; "" when it did not.
    QString reason;

    bool ok() const { return outcome == Outcome::Done || outcome == Outcome::Joined; }

    static FileResult done() { return {}; }
    static FileResult joined() { return {Outcome::Joined, 0, {}}; }
    static FileResult failed(int number, const QString &reason) { return {Outcome::Failed, number, reason}; }
    static FileResult refused(int number, const QString &reason)
    {
        return {Outcome::Refused, number, reason};
    }
};

// The base of the documents the windows show: the file a document was opened from or last saved
// to, and whether it was changed since. A load or save that fails changes neither the path nor the
// changed flag.
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // The one name of a file, whichever of its names `path` is (its canonical path; the absolute
    // path of a file that does not exist): the key by which the program finds a file's document.
    static QString fileKey(const QString &path);

    // The document's file, "" while it is untitled.
    const QString &path() const { return m_path; }
    bool isUntitled() const { return m_path.isEmpty(); }

    // Whether the document was changed since it was created, opened or saved.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed);

signals:
    void changedChanged(bool changed);
    // The document was written to `path`, now its file.
    void saved(const QString &path);

protected:
    // The document is the file at `path` now, as it was read or written: unchanged.
    void setFile(const QString &path);

private:
    QString m_path;
    bool m_changed = false;
};
