#include "invoice/HeldForms.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/basic/Numbers.h"
#include "components/data/Database.h"
#include "components/files/CrossProcessLock.h"
#include "components/files/FileWriting.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageFile.h"
#include "components/pages/PagePrinting.h"
#include "components/printing/PrintService.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "invoice/HeldQueue.h"
#include "invoice/InvoiceLayout.h"
#include "invoice/StateNotes.h"
#include "invoice/frmFormsPreview.h"
#include "shell/common/AppContext.h"
#include "shell/documents/ContactDocument.h"
#include "shell/documents/SalesStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace heldforms {

namespace {

const QRegularExpression &heldName()
{
    static const QRegularExpression re(u"^In(\\d+)\\.vpr$"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The held-invoice files of "Forms": every file ending in ".vpr" in any letter case, "In1.vpr",
// "In2.vpr" ... in the order of their numbers, then the others by name.
QStringList heldFiles(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &info :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.fileName().endsWith(u".vpr"_s, Qt::CaseInsensitive)) {
            names.append(info.fileName());
        }
    }
    const auto key = [](const QString &name) {
        const auto match = heldName().match(name);
        return std::make_pair(match.hasMatch() ? match.captured(1).toULongLong() : ~0ULL, name);
    };
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return key(a) < key(b); });
    return names;
}

QString jobName(const Invoice &invoice)
{
    return u"Invoice "_s + invoice.InvoiceNumber;
}

std::shared_ptr<const pages::PageDocument> layOut(const Invoice &invoice)
{
    pages::PageBuilder form;
    invoicelayout::GetForm(invoice, form, AppContext::instance().today());
    return form.document();
}

// Notes in each invoice's database record that it was printed or held (statenotes::write). Each
// invoice names the database of its sale: the document open for that file (by any of its names)
// when there is one, else the file is opened for the note alone and let go of after it
// (ContactDocument::of), so that a database closed meanwhile stays closed.
void note(const std::vector<HeldForm> &forms, salesstore::State state)
{
    std::vector<statenotes::Note> notes;
    notes.reserve(forms.size());
    for (const HeldForm &form : forms) {
        notes.push_back({form.database, form.record, form.invoice.InvoiceNumber});
    }
    statenotes::write(notes, state);
}

// A held-invoice file names its invoice in its header (pages::PageFileTags): the contact
// database's file (its one name, Database::fileKey), the invoice's record there and its number. A
// start tells by them which queued invoice a file holds; a file written before held files named
// their invoice names none.
const QString kTagDatabase = u"Database"_s;
const QString kTagRecord = u"Record"_s;
const QString kTagInvoice = u"Invoice"_s;

// An invoice to write as a held-invoice file, with the database and the record that recorded it
// (none for an invoice no database recorded).
struct ToHold {
    const Invoice *invoice = nullptr;
    QString database;
    qint64 record = 0;
};

// The invoice a held-invoice file names: none when it names none.
std::optional<statenotes::Note> invoiceNamed(const pages::PageFileTags &tags)
{
    const auto database = tags.find(kTagDatabase);
    const auto record = tags.find(kTagRecord);
    const auto number = tags.find(kTagInvoice);
    if (database == tags.end() || record == tags.end()) {
        return std::nullopt;
    }
    bool ok = false;
    statenotes::Note named{database->second, record->second.toLongLong(&ok),
                           number == tags.end() ? QString() : number->second};
    if (!ok || named.record <= 0 || named.database.isEmpty()) {
        return std::nullopt;
    }
    return named;
}

// What became of one invoice written as a held-invoice file: its file, or why there is none.
struct HeldWrite {
    QString path;
    QString reason;
};

// Writes each of `invoices` as a held-invoice file under the first free numbers from `number` on
// (left after the last one used), all at once: a disk flushes many files about as fast as one.
// Never writes over another file: a name taken in any letter case is passed over, and one another
// program takes meanwhile is tried again under the next free number.
std::vector<HeldWrite> writeHeldFiles(const std::vector<ToHold> &invoices, const QString &folder, int &number)
{
    std::vector<HeldWrite> result(invoices.size());
    std::vector<QByteArray> bytes(invoices.size());
    std::vector<size_t> pending;
    for (size_t i = 0; i < invoices.size(); ++i) {
        const ToHold &invoice = invoices[i];
        if (const auto document = layOut(*invoice.invoice)) {
            pages::PageFileTags tags;
            if (!invoice.database.isEmpty() && invoice.record != 0) {
                tags = {{kTagDatabase, data::Database::fileKey(invoice.database)},
                        {kTagRecord, QString::number(invoice.record)},
                        {kTagInvoice, invoice.invoice->InvoiceNumber}};
            }
            bytes[i] = pages::encodePages(*document, tags);
            pending.push_back(i);
        } else {
            result[i].reason = u"The invoice could not be laid out."_s;
        }
    }
    constexpr int kMostNames = 100000;
    int namesTried = 0;
    while (!pending.empty() && namesTried < kMostNames) {
        QSet<QString> taken;
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
            taken.insert(name.toCaseFolded());
        }
        std::vector<files::NewFile> batch;
        for (size_t k = 0; k < pending.size() && namesTried < kMostNames; ++number, ++namesTried) {
            const QString name = u"In"_s + QString::number(number) + u".vpr"_s;
            if (!taken.contains(name.toCaseFolded())) {
                batch.emplace_back(folder + u'/' + name, bytes[pending[k++]]);
            }
        }
        files::writeNewFilesAtomically(batch);
        std::vector<size_t> again;
        for (size_t k = 0; k < batch.size(); ++k) {
            HeldWrite &write = result[pending[k]];
            if (batch[k].written) {
                write.path = batch[k].path;
            } else if (batch[k].taken) {
                again.push_back(pending[k]);
            } else {
                write.reason = batch[k].reason;
            }
        }
        again.insert(again.end(), pending.begin() + qsizetype(batch.size()), pending.end());
        pending = std::move(again);
    }
    for (size_t i : pending) {
        result[i].reason = u"No free held-invoice file name is left."_s;
    }
    return result;
}

// Writes one invoice as a held-invoice file (writeHeldFiles).
bool writeHeldFile(const ToHold &invoice, const QString &folder, int &number, QString *reason)
{
    const HeldWrite write = writeHeldFiles({invoice}, folder, number).front();
    *reason = write.reason;
    return !write.path.isEmpty();
}

// A lock file held while a run of the program lives: the system lets it go however the run ends,
// a kill included, so another run can tell whether the run is still there.
struct Session {
    qint64 pid = 0;
    QString folder;
    QString id;
    files::CrossProcessLock lock;

    void end(bool remove)
    {
        if (lock.held()) {
            if (remove) {
                ::unlink(QFile::encodeName(folder + u'/' + id).constData());
            }
            lock.release();
        }
    }
    ~Session() { end(pid == QCoreApplication::applicationPid()); }
};

Session &currentSession()
{
    static Session session;
    return session;
}

// The first name of a run's lock file, before the run names it (session()).
constexpr QStringView kUnnamed = u".new";

// Removes the lock file `path` unless a run holds it; whether one does.
bool removeUnlessHeld(const QString &path)
{
    // A shared lock: two runs that look at once do not take each other for the owner, who holds
    // the file's exclusive lock from before it had its name.
    const files::CrossProcessLock look(path, files::CrossProcessLock::Kind::Shared, {},
                                       files::CrossProcessLock::Create::No);
    if (look.held()) {
        ::unlink(QFile::encodeName(path).constData());
    }
    return look.busy();
}

bool isSessionFile(const QString &name)
{
    return name.startsWith(u".session-"_s) && name.endsWith(u".lock"_s) && !name.contains(u'/');
}

// Whether the run named `id` still runs: its lock in "Forms" is held. A lock nobody holds any
// more is removed.
bool sessionAlive(const QString &id, const QString &folder)
{
    if (id == session()) {
        return true;
    }
    if (!isSessionFile(id)) {
        return false;
    }
    return removeUnlessHeld(folder + u'/' + id);
}

// Lock files of runs that ended without removing theirs (a kill) are removed, and those of runs
// stopped before they named theirs. A run names its lock file the moment it has it: one that still
// has its first name a minute on, and that nobody holds, was left by a stopped run.
void removeStaleSessions(const QString &folder)
{
    const QDateTime aMinuteAgo = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = file.fileName();
        if (isSessionFile(name)) {
            sessionAlive(name, folder);
        } else if (name.startsWith(kUnnamed) && isSessionFile(name.mid(kUnnamed.size())) &&
                   file.lastModified() < aMinuteAgo) {
            removeUnlessHeld(file.filePath());
        }
    }
}

// The lock of "Forms" that one run of the program at a time holds while it writes the invoices
// left queued in the database as held-invoice files, and while it prints the held-invoice files:
// the cross-process lock (files::CrossProcessLock) on a file of its own, never on the contact
// database, let go however the run ends. Another run waits for it a while; a run that cannot even
// open the file goes on without it (its writes in "Forms" will fail and say why).
class FormsLock {
public:
    FormsLock(const QString &folder, std::chrono::milliseconds wait)
        : m_lock(folder + u"/.held-forms.lock"_s, files::CrossProcessLock::Kind::Exclusive, wait)
    {
    }

    // Another run held the lock for all of the wait.
    bool busy() const { return m_lock.busy(); }

private:
    files::CrossProcessLock m_lock;
};

// How long a start waits for another run's recovery, and for another run's printing of the held
// files, before it leaves them to that run.
constexpr std::chrono::seconds kRecoveryWait{10};
constexpr std::chrono::seconds kPrintingWait{30};

// The number a held-invoice file written before held files named their invoice shows on its first
// page; such a file is noted printed by it (in the open database, when it holds it as held).
QString numberShown(const pages::PageSource &document)
{
    static const QRegularExpression re(u"INVOICE NO: (\\S+)"_s);
    if (document.pageCount() == 0) {
        return {};
    }
    return re.match(pages::pageText(document.page(0))).captured(1);
}

// The records of the database file `database` whose invoices the held-invoice files of `folder`
// name: a file written before held files named their invoice stands for none.
std::set<qint64> recordsHeld(const QString &folder, const QString &database)
{
    std::set<qint64> records;
    for (const QString &name : heldFiles(folder)) {
        const auto tags = pages::loadPageFileTags(folder + u'/' + name);
        const auto named = tags ? invoiceNamed(*tags) : std::nullopt;
        if (named && named->database == database) {
            records.insert(named->record);
        }
    }
    return records;
}

// Invoices a run that stopped left queued in `contacts` become held-invoice files, unless a file
// names them already or a note kept to be written says where they stand.
void recover(const std::shared_ptr<ContactDocument> &contacts, const QString &folder)
{
    const QString database = data::Database::fileKey(contacts->path());
    std::vector<statenotes::Note> held;
    QStringList failures;
    try {
        salesstore::SalesStore store(contacts);
        const auto unfinished = store.unfinished();
        if (unfinished.empty()) {
            return;
        }
        const std::set<qint64> noted = statenotes::keptFor(folder, database);
        std::optional<std::set<qint64>> inFiles;
        int number = int(heldFiles(folder).size()) + 1;
        for (const salesstore::Unfinished &u : unfinished) {
            if (noted.count(u.record) != 0 || sessionAlive(u.session, folder)) {
                continue;
            }
            if (!inFiles) {
                inFiles = recordsHeld(folder, database);
            }
            if (inFiles->count(u.record) == 0) {
                basic::checkpoint("held.recovering");
                QString reason;
                if (!writeHeldFile({&u.invoice, database, u.record}, folder, number, &reason)) {
                    failures.append(u"Invoice "_s + u.invoice.InvoiceNumber + u": "_s + reason);
                    continue;
                }
            }
            held.push_back({database, u.record, u.invoice.InvoiceNumber});
        }
    } catch (const basic::BasicError &) {
        // A database the contacts window opened but whose invoice records cannot be read now: the
        // invoices wait there for a later start.
        return;
    }
    statenotes::write(held, salesstore::State::Held);
    if (!failures.isEmpty()) {
        ui::msgBox(
            u"These Invoices, made before Varnol last stopped, could not be written to the Forms folder:\r\n"_s +
                failures.join(u"\r\n"_s) + u"\r\nThey will be written at the next start."_s,
            ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

// Prints the held-invoice files of `folder` in the order of their numbers, deletes each that
// printed and notes its invoice as printed in the open contact database `contacts` (none when
// null); tells which did not.
void printHeldFiles(const QString &folder, const std::shared_ptr<ContactDocument> &contacts)
{
    std::optional<ui::WaitCursor> wait(std::in_place);
    // Another run printing the held files now: the files it has printed are gone once it has
    // finished, and are never printed twice.
    const FormsLock lock(folder, kPrintingWait);
    if (lock.busy()) {
        wait.reset();
        ui::msgBox(u"Another Varnol is printing the held Invoice forms now;\r\n"
                   "those it does not print stay in the Forms folder."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    std::optional<salesstore::SalesStore> store;
    if (contacts) {
        store.emplace(contacts);
    }
    QStringList failures;
    std::vector<statenotes::Note> printed;
    {
        const printing::PrintService::Run run;
        for (const QString &name : heldFiles(folder)) {
            const QString path = folder + u'/' + name;
            QString reason;
            // Read page by page as it prints: a long held invoice never stands whole in memory.
            const auto document = pages::PageFileSource::open(path, &reason);
            if (!document) {
                failures.append(name + u": "_s + reason);
                continue;
            }
            const pages::PrintResult result =
                pages::printPages(*document, u"Held invoice "_s + QFileInfo(name).completeBaseName());
            if (!result.printed()) {
                failures.append(name + u": "_s +
                                (result.reason.isEmpty() ? u"it was not printed."_s : result.reason));
                continue;
            }
            basic::checkpoint("held.printed");
            // Only a file that printed is deleted, and its invoice is printed from then on.
            QFile::remove(path);
            if (auto named = invoiceNamed(document->tags())) {
                printed.push_back(std::move(*named));
            } else if (const QString number = numberShown(*document); store && !number.isEmpty()) {
                try {
                    store->setHeldPrinted({number});
                } catch (const basic::BasicError &) {
                    // Its record says held: a start never offers a held invoice again by itself.
                }
            }
        }
        wait.reset();
    }
    statenotes::write(printed, salesstore::State::Printed);
    if (!failures.isEmpty()) {
        ui::msgBox(u"These held Invoice forms were not printed and stay in the Forms folder:\r\n"_s +
                       failures.join(u"\r\n"_s),
                   ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

bool printFailed(const pages::PrintResult &result, const QString &title)
{
    if (result.printed()) {
        return false;
    }
    if (!result.reason.isEmpty()) {
        ui::msgBox(basic::errorBoxText(basic::ErrPrinterError, result.reason), ui::Buttons::OK,
                   ui::Icon::Critical, title);
    }
    return true;
}

} // namespace

QString countLabel(int count)
{
    return QString(13, u' ') + basic::strWhole(count) + u"\r\n"_s + u" Forms left to Print!"_s;
}

QString session()
{
    Session &s = currentSession();
    const qint64 pid = QCoreApplication::applicationPid();
    const QString folder = formsFolder();
    if (s.pid != pid || s.folder != folder) {
        // A copy of this run made by fork keeps the original's lock, and a run in another program
        // folder takes a lock there.
        s.end(s.pid == pid && QFileInfo::exists(s.folder));
        s.pid = pid;
        s.folder = folder;
        s.id = u".session-"_s + QString::number(pid) + u'-' +
               QString::number(QDateTime::currentMSecsSinceEpoch()) + u".lock"_s;
        // The lock is taken under a name no other run looks at, and only then given its name: a
        // run that looks for stopped runs never finds it unlocked and removes it.
        const QString unnamed = folder + u'/' + kUnnamed + s.id;
        s.lock = files::CrossProcessLock(unnamed, files::CrossProcessLock::Kind::Exclusive, {});
        if (s.lock.held() && ::rename(QFile::encodeName(unnamed).constData(),
                                      QFile::encodeName(folder + u'/' + s.id).constData()) != 0) {
            ::unlink(QFile::encodeName(unnamed).constData());
        }
    }
    return s.id;
}

QString formsFolder()
{
    const QString folder = AppContext::instance().programFolder();
    const QString found = AppContext::findEntryNoCase(folder, u"Forms"_s);
    QString path = folder + u'/' + (found.isEmpty() ? u"Forms"_s : found);
    QDir().mkpath(path);
    return path;
}

bool runEnded(const QString &id)
{
    return !sessionAlive(id, formsFolder());
}

void showOldest()
{
    const HeldQueue &queue = HeldQueue::instance();
    if (queue.empty()) {
        return;
    }
    frmFormsPreview &preview = frmFormsPreview::instance();
    const HeldForm &first = queue.oldest();
    preview.showInvoice(first.invoice, first.record);
    preview.Label3()->setText(countLabel(queue.count()));
    frmFormsPreview::Show();
}

void tellNoneQueued(const QString &text)
{
    const qsizetype files = heldFiles(formsFolder()).size();
    if (files == 0) {
        ui::msgBox(text, ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    const bool one = files == 1;
    ui::msgBox(text + u"\r\n"_s + QString::number(files) +
                   (one ? u" Invoice form saved to file waits in the Forms folder:\r\n"_s
                        : u" Invoice forms saved to file wait in the Forms folder:\r\n"_s) +
                   u"when you launch Varnol the next time you will be prompted to print "_s +
                   (one ? u"it off."_s : u"them off."_s),
               ui::Buttons::OK, ui::Icon::Information);
}

bool printAll(const QString &errorTitle)
{
    HeldQueue &queue = HeldQueue::instance();
    std::optional<ui::WaitCursor> wait(std::in_place);
    if (queue.empty()) {
        wait.reset();
        tellNoneQueued(u"There are no forms left to print."_s);
        return true;
    }
    pages::PrintResult failed{pages::PrintResult::Status::Printed, {}};
    {
        const printing::PrintService::Run run;
        queue.markToPrint(true);
        for (const HeldForm &form : queue.forms()) {
            const auto document = layOut(form.invoice);
            failed = document ? pages::printPages(*document, jobName(form.invoice)) : pages::PrintResult{};
            if (!failed.printed()) {
                // Every invoice stays queued, and is shown, not printed, when it is next laid out.
                queue.markToPrint(false);
                break;
            }
        }
        wait.reset();
    }
    if (!failed.printed()) {
        printFailed(failed, errorTitle);
        return false;
    }
    note(queue.takeAll(), salesstore::State::Printed);
    return true;
}

void removePrinted()
{
    HeldQueue &queue = HeldQueue::instance();
    if (!queue.empty()) {
        note({queue.takeOldest()}, salesstore::State::Printed);
    }
}

bool closingStep()
{
    HeldQueue &queue = HeldQueue::instance();
    if (queue.empty()) {
        return true;
    }
    const ui::Answer answer = ui::msgBox(u"There are Invoice forms held in Queue.\r\n"
                                         "We recommend you print them off before closing this session\r\n"
                                         "of Varnol.  If you click [YES] the forms will print.\r\n"
                                         "If you click [NO] the forms will be saved to file, and\r\n"
                                         "when you launch Varnol the next time you will be prompted\r\n"
                                         "again to print off the forms. Do you wish to print them off now?"_s,
                                         ui::Buttons::YesNo, ui::Icon::Information, u"Varnol"_s);
    if (answer == ui::Answer::Yes) {
        if (printAll(u"frmMain.mnuViewFormsPrintAll"_s)) {
            return true;
        }
        queue.endPrintLater();
        return false;
    }
    std::optional<ui::WaitCursor> wait(std::in_place);
    const QString folder = formsFolder();
    int number = int(heldFiles(folder).size()) + 1;
    std::vector<ToHold> invoices;
    invoices.reserve(queue.forms().size());
    for (const HeldForm &form : queue.forms()) {
        invoices.push_back({&form.invoice, form.database, form.record});
    }
    const std::vector<HeldWrite> writes = writeHeldFiles(invoices, folder, number);
    basic::checkpoint("held.written");
    // Every invoice in its file leaves the queue; one that could not be written stays, and its
    // failure keeps the program open.
    std::vector<bool> written(writes.size());
    QString failure;
    for (size_t i = 0; i < writes.size(); ++i) {
        written[i] = !writes[i].path.isEmpty();
        if (!written[i] && failure.isEmpty()) {
            failure = u"Invoice "_s + invoices[i].invoice->InvoiceNumber +
                      u" could not be saved to the Forms folder: "_s + writes[i].reason;
        }
    }
    note(queue.takeHeld(written), salesstore::State::Held);
    basic::checkpoint("held.noted");
    queue.endPrintLater();
    if (!failure.isEmpty()) {
        wait.reset();
        ui::msgBox(basic::errorBoxText(basic::ErrPathFileAccess,
                                       failure + u" Varnol stays open, so that no Invoice is lost."_s),
                   ui::Buttons::OK, ui::Icon::Critical, u"frmMain.QueryUnload"_s);
        return false;
    }
    return true;
}

void startupStep(const std::shared_ptr<ContactDocument> &contacts)
{
    const QString folder = formsFolder();
    session();
    removeStaleSessions(folder);
    // Notes a database could not take when they were made are written first, so that recovery
    // finds their invoices where they stand.
    statenotes::writeKept(folder);
    if (contacts) {
        // One run at a time writes what stopped runs left queued; a run that waited finds it done.
        const FormsLock lock(folder, kRecoveryWait);
        if (!lock.busy()) {
            recover(contacts, folder);
        }
    }
    if (heldFiles(folder).isEmpty()) {
        return;
    }
    if (ui::msgBox(u"During your last session with Varnol you elected\r\n"
                   "to save Invoice forms to file. If you click [YES] the forms will be\r\n"
                   "printed off now.  The Invoice forms are important to your clients and\r\n"
                   "should ship with the merchandise they have requested.\r\n"
                   "Do you wish to print off the forms now?"_s,
                   ui::Buttons::YesNo, ui::Icon::Information, u"Varnol"_s) != ui::Answer::Yes) {
        // The files stay for the next start; meanwhile View > Forms says they wait there.
        return;
    }
    printHeldFiles(folder, contacts);
}

} // namespace heldforms
