#include "trovel/CommonDialog.h"

#include "components/ui/Dialogs.h"
#include "trovel/TrovelError.h"

#include <QApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// "*" stands for "any extension": there is nothing to add to a name typed without one, and a
// file named "letter.*" could never be found again by its filter.
QString extensionToAdd(const QString &defaultExt)
{
    if (defaultExt.contains(u'*') || defaultExt.contains(u'?')) {
        return {};
    }
    return defaultExt;
}

} // namespace

CommonDialog::CommonDialog(QObject *parent) : QObject(parent), font(QApplication::font())
{
    setObjectName(u"CmnDlg"_s);
}

bool CommonDialog::cancelled() const
{
    if (cancelError) {
        throw TrovelError::cancelled();
    }
    return false;
}

void CommonDialog::takeFile(const QString &path)
{
    fileName = path;
    fileTitle = QFileInfo(path).fileName();
}

bool CommonDialog::showOpen()
{
    ui::FileDialogRequest request;
    request.title = u"Open"_s;
    request.folder = initDir;
    request.fileName = fileName;
    request.filter = filter;
    const std::optional<QString> chosen = ui::dialogs().openFile(request);
    if (!chosen) {
        return cancelled();
    }
    takeFile(*chosen);
    return true;
}

bool CommonDialog::showSave()
{
    ui::FileDialogRequest request;
    request.title = u"Save As"_s;
    request.folder = initDir;
    request.fileName = fileName;
    request.filter = filter;
    request.defaultExtension = extensionToAdd(defaultExt);
    const std::optional<QString> chosen = ui::dialogs().saveFile(request);
    if (!chosen) {
        return cancelled();
    }
    takeFile(*chosen);
    return true;
}

bool CommonDialog::showFont()
{
    ui::FontRequest request;
    request.initial = font;
    request.effects = false; // the screen's fonts only: no underline, strike-out or colour
    const std::optional<ui::FontResult> chosen = ui::dialogs().chooseFont(request);
    if (!chosen) {
        return cancelled();
    }
    font = chosen->font;
    return true;
}
