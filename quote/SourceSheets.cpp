#include "quote/SourceSheets.h"

#include "components/basic/BasicError.h"
#include "components/spread/Sheet.h"
#include "components/ui/Dialogs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace sourcesheets {

namespace {

// What a file looked like when it was read or written: a file changed since (by the price-list
// editor, say) is read again.
struct Stamp {
    QDateTime modified;
    qint64 size = -1;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

struct Known {
    Stamp stamp;
    std::weak_ptr<const spread::Sheet> file;
};

QHash<QString, Known> &known()
{
    static QHash<QString, Known> files;
    return files;
}

Stamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? Stamp{info.lastModified(), info.size()} : Stamp{};
}

SourceSheet copyOf(std::shared_ptr<const spread::Sheet> file)
{
    std::shared_ptr<spread::Sheet> copy = file->clone();
    return {std::move(file), std::move(copy)};
}

void remember(const QString &path, const std::shared_ptr<const spread::Sheet> &file)
{
    // Entries of files no window shows any more go; the table stays as small as the windows.
    for (auto it = known().begin(); it != known().end();) {
        it = it->file.expired() ? known().erase(it) : std::next(it);
    }
    known().insert(path, Known{stampOf(path), file});
}

} // namespace

SourceSheet load(const QString &path, QString *error)
{
    const auto it = known().constFind(path);
    if (it != known().cend()) {
        if (std::shared_ptr<const spread::Sheet> file = it->file.lock(); file && it->stamp == stampOf(path)) {
            return copyOf(std::move(file));
        }
    }
    auto file = std::make_shared<spread::Sheet>(0, 0);
    if (!file->loadFromFile(path, error)) {
        return {};
    }
    remember(path, file);
    return copyOf(std::move(file));
}

SourceSheet saved(const QString &path, const spread::Sheet &sheet)
{
    std::shared_ptr<const spread::Sheet> file = sheet.clone();
    remember(path, file);
    return copyOf(std::move(file));
}

void reportLoadFailure(const QString &path, const QString &reason, const QString &title)
{
    ui::msgBox(QString::number(basic::fileErrorNumber(path)) + u" Description: "_s + reason, ui::Buttons::OK,
               ui::Icon::Critical, title);
}

} // namespace sourcesheets
