#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace letter {

// The letter window's document-file control. The control lives in its own library in the program
// folder (libtrovel), which the window loads and asks for a control through its factory; members
// and events are reached by name through Qt's meta-object system, so the window never links it.
// Booleans cross as automation Booleans (-1 true, 0 false); this class turns them into bool.
class TrovelHost final : public QObject {
    Q_OBJECT
public:
    // The folder libtrovel is loaded from; the program folder (the executable's) unless set.
    static void setLibraryFolder(const QString &folder);
    static QString libraryFolder();

    // Loads the library and creates the control as a hidden child of `parent`. `error()` tells
    // why when the control could not be made; every member then does nothing and returns false.
    explicit TrovelHost(QWidget *parent);

    bool loaded() const { return m_control != nullptr; }
    QString error() const { return m_error; }
    QWidget *control() const { return m_control.data(); }

    void setFileFilter(const QString &filter);
    // The extension the Save As dialog adds to a name typed without one.
    void setDefExtension(const QString &extension);
    void setDirPath(const QString &folder);
    QString GetFileName() const;
    QString GetFileTitle() const;
    bool GetModified() const;
    void SetModified(bool modified);
    bool FileNew();
    bool FileOpen();
    bool FileSave();
    bool FileSaveAs();
    bool FileSaveIfModified();
    void LetPathFileName(const QString &path);
    // The font dialog; its error (a cancel after a file dialog, 32755) is passed over.
    void ChooseFont();

signals:
    // The control's events, with the arguments it passes by reference.
    void NewFile(qint16 &bSuccess);
    void LoadFile(QString &sFileName, qint16 &bSuccess);
    void SaveFile(QString &sFileName, qint16 &bSuccess);
    void Font(QString &FontName, qint16 &FontBold, qint16 &FontItalic, qint16 &FontSize);

private slots:
    void onNewFile(qint16 &bSuccess);
    void onLoadFile(QString &sFileName, qint16 &bSuccess);
    void onSaveFile(QString &sFileName, qint16 &bSuccess);
    void onFont(QString &FontName, qint16 &FontBold, qint16 &FontItalic, qint16 &FontSize);

private:
    bool call(const char *method) const;
    void setControlProperty(const char *name, const QString &value);

    QPointer<QWidget> m_control;
    QString m_error;
};

} // namespace letter
