#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QPrinter;

namespace ui {

enum class Icon { None, Critical, Question, Exclamation, Information };

// The button sets of a message box.
enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The answers of a message box, numbered 1 (OK) to 7 (No).
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    QString text;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    QString title;         // already resolved: never empty when it reaches a Dialogs
    int defaultButton = 1; // 1, 2 or 3
    // The buttons' own words, in the order of the set ("Save Over It", "Reload", "Cancel" for
    // YesNoCancel); empty for the standard words. The answers stay those of the set.
    QStringList buttonTexts;
};

struct InputBoxRequest {
    QString prompt;
    QString title; // already resolved
    QString defaultText;
};

// File dialogs. `filter` has the form "Description (*.ext)|*.ext|All Files (*.*)|*.*".
struct FileDialogRequest {
    QString title;
    QString folder;
    QString fileName;
    QString filter;
    int filterIndex = 1;
    QString defaultExtension;
    // Save dialogs: the extension added to a name typed without one is that of the filter chosen
    // (when the filter names one, "CSV Files (*.csv)"), so that the file's name says which
    // format the user chose; `defaultExtension` otherwise.
    bool extensionFollowsFilter = false;
    // Save dialogs: ask before an existing file is chosen.
    bool confirmOverwrite = true;
};

struct FontRequest {
    QFont initial;
    QColor initialColor = Qt::black;
    bool effects = true; // underline, strike-out and colour
};

struct FontResult {
    QFont font;
    QColor color = Qt::black;
};

struct PrintDialogRequest {
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 0;
    int toPage = 0;
    bool allowPageRange = true;
    int copies = 1;
    // The printer the job will print on. When given, the dialog shows and sets up this very
    // printer (its destination, a PDF file's path, the copies), so the job goes where the dialog
    // said; the dialog's choices are then on the printer, not only in the result.
    QPrinter *printer = nullptr;
};

struct PrintDialogResult {
    bool accepted = false;
    bool allPages = true;
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
    // The PDF file the job goes to when the user chose to print into one ("" for a printer).
    QString outputFile;
};

// Every box, common dialog and desktop service the programs use goes through this interface.
// The default one is made of Qt's dialogs; tests put a scripted one in its place.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual Answer messageBox(const MessageBoxRequest &request) = 0;
    // Cancel gives "".
    virtual QString inputBox(const InputBoxRequest &request) = 0;
    // A cancelled dialog gives no value and says nothing.
    virtual std::optional<QString> openFile(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest &request) = 0;
    virtual std::optional<FontResult> chooseFont(const FontRequest &request) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial) = 0;
    virtual PrintDialogResult printDialog(const PrintDialogRequest &request) = 0;
    // Lets the user choose the printer and its page settings on `printer`.
    virtual bool printerSetup(QPrinter &printer) = 0;

    virtual void beep() = 0;
    // Starts a program by path without waiting for it; false when it could not be started.
    virtual bool startProgram(const QString &path, const QStringList &arguments) = 0;
    // Opens a URL ("mailto:", a web page, a file) with the desktop's default handler.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The seam in use. Never null.
Dialogs &dialogs();
// Puts `d` in place of the default; nullptr brings the default back.
void setDialogs(Dialogs *d);

// The program's title, shown by boxes that have no title of their own.
void setProgramTitle(const QString &title);
QString programTitle();

// Shorthands through the seam. An empty title shows the program's title.
Answer msgBox(const QString &text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const QString &title = {}, int defaultButton = 1);
// A message box whose buttons say in their own words what each does.
Answer msgBox(const QString &text, Buttons buttons, const QStringList &buttonTexts, Icon icon,
              const QString &title = {}, int defaultButton = 1);
QString inputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {});
void beep();

// `text` as a label with a shortcut key, a button or a menu item must be given it to show it as
// written: an "&" in a name or a path is an ampersand there, never the mark of a shortcut key.
QString literalCaption(QString text);

// A filter "Text (*.txt)|*.txt|All Files (*.*)|*.*" in Qt's form ("Text (*.txt);;All Files (*.*)").
QString qtFilter(const QString &barFilter);
// The one extension a filter of Qt's form names ("txt" for "Text (*.txt)"); "" for a filter of
// several patterns or a pattern such as "*.*".
QString filterExtension(const QString &qtFilterEntry);

} // namespace ui
