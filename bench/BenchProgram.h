#pragma once

#include "components/ui/Dialogs.h"

#include <QString>

#include <deque>
#include <optional>

// What the benchmarks of the running programs share: a dialog seam that answers without a screen
// and the program's context in a scratch folder.
namespace benchsupport {

// Answers every box at once: a message box with `answer` (when unset, Yes to a question and OK to
// anything else); input boxes with `inputs` in order, then ""; every Open dialog with `openPath` and
// every Save As dialog with `savePath` (unset: cancelled). Nothing is chosen, printed or started.
class BenchDialogs final : public ui::Dialogs {
public:
    std::optional<ui::Answer> answer;
    std::deque<QString> inputs;
    QString openPath;
    std::optional<QString> savePath;

    ui::Answer messageBox(const ui::MessageBoxRequest &request) override;
    QString inputBox(const ui::InputBoxRequest &request) override;
    std::optional<QString> openFile(const ui::FileDialogRequest &) override { return openPath; }
    std::optional<QString> saveFile(const ui::FileDialogRequest &) override { return savePath; }
    std::optional<ui::FontResult> chooseFont(const ui::FontRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    ui::PrintDialogResult printDialog(const ui::PrintDialogRequest &) override { return {}; }
    bool printerSetup(QPrinter &) override { return false; }
    void beep() override {}
    bool startProgram(const QString &, const QStringList &) override { return false; }
    bool openUrl(const QUrl &) override { return false; }
};

// Starts the program's context under `baseFolder` (the settings in "settings", the program folder
// "program"); by default the process's scratch folder.
void startContext(const QString &programTitle, const QString &baseFolder = {});

} // namespace benchsupport
