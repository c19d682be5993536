/*
 * Adds user feedback around ShownPriceList saves and PriceList reads: a wait cursor or status-bar
 * progress while working, and message boxes when nothing was written. The synchronous and
 * background write-backs both pass their result to report, so the boxes match however the save
 * ran.
 */
#include "quote/PriceListBoxes.h"

#include "components/basic/BasicError.h"
#include "components/ui/Dialogs.h"
#include "components/ui/StatusProgress.h"
#include "components/ui/WaitCursor.h"
#include "quote/ShownPriceList.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pricelistboxes {

namespace {

// The boxes of a write-back that wrote nothing.
void report(const FileResult &result, const QString &path, const QString &errorTitle)
{
    switch (result.outcome) {
    case FileResult::Outcome::Done:
    // Done and Joined both mean the file was written, so no box is shown.
    case FileResult::Outcome::Joined: return;
    case FileResult::Outcome::Refused:
        // Only a refusal carrying kNotInventoryFile gets the extension box. Any other refusal
        // leaves the switch and reaches the final box, which quotes the join's reason.
        if (result.number != PriceList::kNotInventoryFile) {
            break;
        }
        ui::msgBox(u"The changes in the Master Grid have not been written to\r\n"_s + path +
                       u"\r\nbecause it is not an inventory source file (its name does not end in .VSF)."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    case FileResult::Outcome::Failed:
        ui::msgBox(basic::errorBoxText(result.number, result.reason), ui::Buttons::OK, ui::Icon::Critical,
                   errorTitle);
        return;
    }
    ui::msgBox(u"The changes in the Master Grid have not been written to\r\n"_s +
                   QDir::toNativeSeparators(path) +
                   u"\r\nbecause another program saved it after it was shown here, and "_s + result.reason +
                   u".\r\nNothing was written; the Master Grid keeps its changes."_s,
               ui::Buttons::OK, ui::Icon::Exclamation, errorTitle);
}

} // namespace

FileResult writeBack(ShownPriceList &shown, const QString &errorTitle)
{
    const QString path = shown.path();
    std::optional<ui::WaitCursor> wait(std::in_place);
    FileResult result = shown.save();
    // The cursor is released before any box, so the user sees the normal pointer while reading it.
    wait.reset();
    report(result, path, errorTitle);
    return result;
}

void startWriteBack(ShownPriceList &shown, const QString &errorTitle, QWidget *window,
                    std::function<void(const FileResult &)> then)
{
    // The progress object sits in a shared pointer to a unique_ptr so the copyable callback can
    // carry it and reset it when the save ends, clearing the status bar before any box. Path and
    // title are captured by value because the callback runs after this call returns.
    auto working = std::make_shared<std::unique_ptr<ui::StatusProgress>>(std::make_unique<ui::StatusProgress>(
        window, u"Saving "_s + QFileInfo(shown.path()).fileName(), ui::StatusProgress::Work::Background));
    shown.startSave(
        [path = shown.path(), errorTitle, working](const FileResult &result) {
            working->reset();
            report(result, path, errorTitle);
        },
        std::move(then));
}

bool show(ShownPriceList &shown, const QString &path, const QString &title, QWidget *window)
{
    std::shared_ptr<PriceList> list = PriceList::of(path);
    QString error;
    std::shared_ptr<const PriceListContent> content;
    {
        // A long reading shows how far it is in the status bar, and the windows repaint.
        ui::StatusProgress progress(window, u"Opening "_s + QFileInfo(path).fileName());
        // The progress scope closes before any failure box, so the status bar is cleared first.
        content = list->content(&error, progress.callback());
    }
    if (!content) {
        reportLoadFailure(path, error, title);
        return false;
    }
    shown.show(std::move(list), std::move(content));
    return true;
}

void reportLoadFailure(const QString &path, const QString &reason, const QString &title)
{
    ui::msgBox(QString::number(basic::fileErrorNumber(path)) + u" Description: "_s + reason, ui::Buttons::OK,
               ui::Icon::Critical, title);
}

} // namespace pricelistboxes
