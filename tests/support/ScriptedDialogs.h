#pragma once

#include "components/ui/Dialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <variant>

namespace testsupport {

// Answers every box and dialog of the programs from a script. Each expected box is checked
// exactly (text character for character, title, icon, buttons); a box that was not expected, or
// one that differs, fails the test. Boxes still expected when the script ends fail it too.
// Installs itself as the seam for its lifetime.
class ScriptedDialogs final : public ui::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    ScriptedDialogs &expectMessage(const QString &text, ui::Buttons buttons, ui::Icon icon,
                                   const QString &title, ui::Answer answer = ui::Answer::OK);
    ScriptedDialogs &expectInput(const QString &prompt, const QString &title, const QString &answer);
    // A file dialog; no value answers as Cancel. `check` may look at the request.
    ScriptedDialogs &expectOpenFile(std::optional<QString> answer,
                                    std::function<void(const ui::FileDialogRequest &)> check = {});
    ScriptedDialogs &expectSaveFile(std::optional<QString> answer,
                                    std::function<void(const ui::FileDialogRequest &)> check = {});
    // A save dialog into whose name box the user types `typed` (a path) and presses Save: as the
    // program's dialog does, its default extension is added to a name typed without one.
    ScriptedDialogs &expectSaveFileTyped(const QString &typed,
                                         std::function<void(const ui::FileDialogRequest &)> check = {});
    // The same after choosing the request's filter number `filterIndex` (from 1): where the request
    // asks for it, the extension added is that filter's.
    ScriptedDialogs &expectSaveFileTyped(const QString &typed, int filterIndex,
                                         std::function<void(const ui::FileDialogRequest &)> check = {});
    ScriptedDialogs &expectFont(std::optional<ui::FontResult> answer);
    ScriptedDialogs &expectColor(std::optional<QColor> answer);
    // A print dialog; an answer with an outputFile is the user typing that PDF file's path.
    ScriptedDialogs &expectPrint(ui::PrintDialogResult answer);
    ScriptedDialogs &expectPrinterSetup(bool accept);

    // Checks that every expected box has come; reports those that did not.
    void verify();
    bool done() const { return m_steps.empty(); }

    // What the desktop services were asked for.
    QList<QPair<QString, QStringList>> startedPrograms;
    QList<QUrl> openedUrls;
    int beeps = 0;
    // The PDF file the last print dialog showed as its destination ("" for a printer).
    QString shownPrintFile;
    // Answer for startProgram.
    bool programsStart = true;
    // Answer for openUrl (false: no program handles the address).
    bool urlsOpen = true;
    // Every message box text shown, in order, and the own words of its buttons (empty: standard).
    QStringList shownMessages;
    QList<QStringList> shownButtonTexts;

    ui::Answer messageBox(const ui::MessageBoxRequest &request) override;
    QString inputBox(const ui::InputBoxRequest &request) override;
    std::optional<QString> openFile(const ui::FileDialogRequest &request) override;
    std::optional<QString> saveFile(const ui::FileDialogRequest &request) override;
    std::optional<ui::FontResult> chooseFont(const ui::FontRequest &request) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    ui::PrintDialogResult printDialog(const ui::PrintDialogRequest &request) override;
    bool printerSetup(QPrinter &printer) override;
    void beep() override;
    bool startProgram(const QString &path, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;

    // Shows CR, LF and tab so that texts differing by one of them are told apart in a failure.
    static QString visible(const QString &text);

private:
    struct Message {
        ui::MessageBoxRequest request;
        ui::Answer answer;
    };
    struct Input {
        QString prompt;
        QString title;
        QString answer;
    };
    struct FileStep {
        bool save;
        std::optional<QString> answer;
        std::function<void(const ui::FileDialogRequest &)> check;
        bool typed = false;
        int filterIndex = 0; // the filter chosen; 0: the request's
    };
    struct FontStep {
        std::optional<ui::FontResult> answer;
    };
    struct ColorStep {
        std::optional<QColor> answer;
    };
    struct PrintStep {
        ui::PrintDialogResult answer;
    };
    struct SetupStep {
        bool accept;
    };
    using Step = std::variant<Message, Input, FileStep, FontStep, ColorStep, PrintStep, SetupStep>;

    template <typename T> std::optional<T> next(const char *kind, const QString &shown);

    std::deque<Step> m_steps;
};

QString toString(ui::Buttons b);
QString toString(ui::Icon i);

} // namespace testsupport
