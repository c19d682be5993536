/*
 * Qt's own widgets back each Dialogs call: every box runs modally over the active window, raised
 * above any stay-on-top window, while beep, program start and URL opening go to QApplication,
 * QProcess and QDesktopServices.
 */
#pragma once

#include "components/ui/Dialogs.h"

namespace ui {

// The seam made of Qt's own dialogs: what a user of the program sees.
class QtDialogs final : public Dialogs {
public:
    // A box closed with its close box answers Cancel when the set has it, else its last button.
    Answer messageBox(const MessageBoxRequest &request) override;
    QString inputBox(const InputBoxRequest &request) override;
    std::optional<QString> openFile(const FileDialogRequest &request) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;
    std::optional<FontResult> chooseFont(const FontRequest &request) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    PrintDialogResult printDialog(const PrintDialogRequest &request) override;
    bool printerSetup(QPrinter &printer) override;
    void beep() override;
    bool startProgram(const QString &path, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
};

} // namespace ui
