#pragma once

#include "trovel/TrovelExport.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <exception>

class CommonDialog;
class QLabel;

// The document-file control: it keeps the identity of one open document for its host window (full
// path, title, modified flag) and runs the document's New, Open, Save, Save As and
// save-if-modified commands with the Open and Save As dialogs, and a font dialog. It never reads or
// writes a document itself: each command that needs the content emits a signal whose slot does the
// work and reports failure by setting bSuccess to VariantFalse. Connect the slots directly (the
// default for objects of one thread): the arguments are references the slot writes into.
//
// Booleans crossing the interface are automation Booleans: VariantTrue (-1) and VariantFalse (0).
// Every method returns exactly one of the two; arguments count any value other than 0 as true.
//
// Errors that leave the control (only from ChooseFont) are thrown as TrovelError.
class TROVEL_EXPORT Trovel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString FileFilter READ FileFilter WRITE setFileFilter NOTIFY fileFilterChanged)
    Q_PROPERTY(QString DefExtension READ DefExtension WRITE setDefExtension NOTIFY defExtensionChanged)
    Q_PROPERTY(QString DirPath READ DirPath WRITE setDirPath NOTIFY dirPathChanged)

public:
    static constexpr qint16 VariantTrue = -1;
    static constexpr qint16 VariantFalse = 0;

    static QString defaultFileFilter();   // "All Files (*.*)|*.*"
    static QString defaultDefExtension(); // "*"

    explicit Trovel(QWidget *parent = nullptr);
    ~Trovel() override;

    // Filter of both file dialogs: descriptions and patterns, each followed by the next after "|".
    QString FileFilter() const { return m_fileFilter; }
    void setFileFilter(const QString &value);
    // Default extension handed to the Save As dialog.
    QString DefExtension() const { return m_defExtension; }
    void setDefExtension(const QString &value);
    // Folder in which the Open and Save As dialogs start; empty leaves the dialog's folder as it was.
    QString DirPath() const { return m_dirPath; }
    void setDirPath(const QString &value);

    // "Untitled" after a New, the file's name after an Open or Save As, the whole path after
    // LetPathFileName; empty before any of them.
    Q_INVOKABLE QString GetFileTitle() const { return m_fileTitle; }
    // Full path of the document; empty while it has none.
    Q_INVOKABLE QString GetFileName() const { return m_fileName; }
    Q_INVOKABLE void SetModified(qint16 bModified = VariantTrue);
    Q_INVOKABLE qint16 GetModified() const;

    Q_INVOKABLE qint16 FileNew();
    Q_INVOKABLE qint16 FileOpen();
    Q_INVOKABLE qint16 FileSave();
    Q_INVOKABLE qint16 FileSaveAs();
    // Font dialog, then Font. After an Open or Save As dialog has run on this control, a cancelled
    // font dialog throws TrovelError 32755; before, a cancel does nothing.
    Q_INVOKABLE void ChooseFont();
    // Asks whether to save a modified document. VariantTrue means the caller may go on.
    Q_INVOKABLE qint16 FileSaveIfModified();
    // Names the document (file name and title both) without an event or a dialog.
    Q_INVOKABLE void LetPathFileName(const QString &NewFileName);

    // The stored properties, kept with the host's saved form as a bag of named values:
    // "FileFilter" and "DefExtension". Absent entries take their defaults; an entry that is not
    // text makes the bag unreadable and both take their defaults.
    Q_INVOKABLE void readProperties(const QVariantMap &bag);
    // Only the entries that differ from their defaults.
    Q_INVOKABLE QVariantMap writeProperties() const;

signals:
    // The host is told that a property changed: "FileFilter", "DefExtension" or "DirPath".
    void propertyChanged(const QString &name);
    // Each property's own change, also when stored properties are read back: what a binding to the
    // property by name listens to.
    void fileFilterChanged();
    void defExtensionChanged();
    void dirPathChanged();

    // Empty the document; set bSuccess to VariantFalse to refuse.
    void NewFile(qint16 &bSuccess);
    // Load the document from sFileName; set bSuccess to VariantFalse when it cannot be loaded.
    void LoadFile(QString &sFileName, qint16 &bSuccess);
    // Write the document to sFileName; set bSuccess to VariantFalse when it cannot be written.
    void SaveFile(QString &sFileName, qint16 &bSuccess);
    // Apply the font chosen; nothing is reported back.
    void Font(QString &FontName, qint16 &FontBold, qint16 &FontItalic, qint16 &FontSize);

private:
    enum class Event { NewFile, LoadFile, SaveFile };
    bool raiseEvent(Event event, const QString &fileName);
    // Open or Save As: the dialog, then LoadFile or SaveFile with the path chosen.
    qint16 chooseFile(Event event);
    qint16 fileDialogFailed(const std::exception &error, const QString &message);

    CommonDialog *m_cmnDlg;
    QLabel *m_image;
    QString m_fileFilter;
    QString m_defExtension;
    QString m_dirPath;
    QString m_fileName;
    QString m_fileTitle;
    bool m_modified = false;
};

// The factory a host uses when it loads the library at run time: a new control owned by `parent`.
extern "C" TROVEL_EXPORT QWidget *trovel_create(QWidget *parent);
