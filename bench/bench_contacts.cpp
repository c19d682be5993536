// The contacts window on a generated contact database, in one process on the offscreen platform:
//   BM_OpenDatabase   File > Open Database up to the first contact shown with its log, painted;
//   BM_NextContact    the data control's next and previous buttons in turn, the log read again;
//   BM_Find/kind      each kind of Find, from its first question to the contact shown;
//   BM_FindBeyondAscii/n  Find by last name of a name with letters beyond ASCII (none matches):
//                     0 a few such letters ("\u010cELAKOVSK\u00dd"), 1 only such letters (a Greek name);
//   BM_AddContact     Add, the boxes filled, Update;
//   BM_UpdateContact  a changed box stored by Update;
//   BM_LogQuote       a quote logged for the contact shown, with its confirmation;
//   BM_Compact        DBCompact's compaction of the whole file into a new one.
// The first argument is the scale: 1 is 100,000 contacts and 1,000,000 correspondence rows, 10 is
// ten times that (run when VARNOL_BENCH_X10=1; the database is generated once into bench-data/).

#include "bench/BenchProgram.h"
#include "bench/ContactsGenerator.h"
#include "components/data/Database.h"
#include "components/data/widget/DataControl.h"
#include "contacts/frmDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <deque>
#include <map>

using namespace Qt::StringLiterals;
using benchsupport::BenchDialogs;
using benchsupport::startContext;

namespace {

BenchDialogs &dialogs()
{
    static BenchDialogs d;
    return d;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir = [] {
        QDir().mkpath(QStringLiteral(VARNOL_BENCH_DATA));
        return QTemporaryDir(QStringLiteral(VARNOL_BENCH_DATA) + u"/work-XXXXXX"_s);
    }();
    return dir;
}

contactsgen::Size sizeOf(int scale)
{
    contactsgen::Size size;
    size.contacts = 100000LL * scale;
    size.rows = 1000000LL * scale;
    return size;
}

// The generated database of a scale (made once), and a working copy that the benchmarks change.
QString workingCopy(int scale)
{
    static std::map<int, QString> copies;
    auto it = copies.find(scale);
    if (it != copies.end()) {
        return it->second;
    }
    const QString source = contactsgen::cached(QStringLiteral(VARNOL_BENCH_DATA), sizeOf(scale));
    const QString copy = workDir().filePath(u"Contacts-x%1.mdb"_s.arg(scale));
    QFile::remove(copy);
    QFile::copy(source, copy);
    copies[scale] = copy;
    return copy;
}

frmDocument &window()
{
    static bool started = false;
    if (!started) {
        started = true;
        ui::setDialogs(&dialogs());
        startContext(u"Varnol"_s, workDir().path());
    }
    frmDocument &w = frmDocument::instance();
    w.show();
    return w;
}

// The window on the database of `scale`, standing on its second contact (the first is the sample).
frmDocument &windowOn(int scale)
{
    frmDocument &w = window();
    const QString path = workingCopy(scale);
    if (w.Data1Caption() != path) {
        dialogs().openPath = path;
        w.mnuFileOpenDatabase_Click();
        w.Data1()->MoveNext();
    }
    return w;
}

// Stops a benchmark whose window is not on the database asked for.
bool onDatabase(benchmark::State &state, frmDocument &w, int scale)
{
    if (w.Data1Caption() != workingCopy(scale) || w.txtLast()->text().isEmpty()) {
        state.SkipWithError("the contact database did not open");
        return false;
    }
    return true;
}

void BM_OpenDatabase(benchmark::State &state)
{
    const int scale = static_cast<int>(state.range(0));
    frmDocument &w = windowOn(scale);
    if (!onDatabase(state, w, scale)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.mnuFileCloseDatabase_Click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.mnuFileOpenDatabase_Click();
        w.repaint();
        benchmark::DoNotOptimize(w.txtLast()->text());
    }
    if (w.Data1Caption() != workingCopy(scale)) {
        state.SkipWithError("the contact database did not open");
    }
    w.Data1()->MoveNext();
}

void BM_NextContact(benchmark::State &state)
{
    frmDocument &w = windowOn(static_cast<int>(state.range(0)));
    if (!onDatabase(state, w, static_cast<int>(state.range(0)))) {
        return;
    }
    bool forward = true;
    for (auto _ : state) {
        forward ? w.Data1()->MoveNext() : w.Data1()->MovePrevious();
        forward = !forward;
        benchmark::DoNotOptimize(w.txtLast()->text());
    }
}

void BM_Find(benchmark::State &state)
{
    const int scale = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    frmDocument &w = windowOn(scale);
    if (!onDatabase(state, w, scale)) {
        return;
    }
    qint64 i = 12345;
    for (auto _ : state) {
        const contactsgen::Person p = contactsgen::person(i % sizeOf(scale).contacts);
        i += 7777;
        std::deque<QString> &in = dialogs().inputs;
        in.clear();
        in.push_back(QString::number(kind));
        switch (kind) {
        case 1: in.push_back(p.company); break;
        case 2: in.push_back(p.first); break;
        case 3: in.push_back(p.last); break;
        case 4:
            in.push_back(p.first);
            in.push_back(p.last);
            break;
        default: in.push_back(p.phone); break;
        }
        // Browsing ends at once.
        in.push_back(QString());
        w.cmdFind_Click();
        benchmark::DoNotOptimize(w.txtLast()->text());
    }
    w.Data1()->MoveNext();
}

void BM_FindBeyondAscii(benchmark::State &state)
{
    const int scale = static_cast<int>(state.range(0));
    frmDocument &w = windowOn(scale);
    if (!onDatabase(state, w, scale)) {
        return;
    }
    const QString name = state.range(1) == 0
                             ? u"\u010cELAKOVSK\u00dd"_s
                             : u"\u03c0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2"_s;
    for (auto _ : state) {
        std::deque<QString> &in = dialogs().inputs;
        in.clear();
        in.push_back(u"3"_s);
        in.push_back(name);
        w.cmdFind_Click();
        benchmark::DoNotOptimize(w.txtLast()->text());
    }
    w.Data1()->MoveNext();
}

void BM_AddContact(benchmark::State &state)
{
    frmDocument &w = windowOn(static_cast<int>(state.range(0)));
    if (!onDatabase(state, w, static_cast<int>(state.range(0)))) {
        return;
    }
    int n = 0;
    for (auto _ : state) {
        w.cmdAdd_Click();
        w.txtFirst()->setText(u"Bench"_s);
        w.txtLast()->setText(u"Added%1"_s.arg(++n));
        w.mskPhone()->setText(u"5551234567"_s);
        w.txtCompany()->setText(u"Benchmark Ltd."_s);
        w.cmdUpdate_Click();
    }
}

void BM_UpdateContact(benchmark::State &state)
{
    frmDocument &w = windowOn(static_cast<int>(state.range(0)));
    if (!onDatabase(state, w, static_cast<int>(state.range(0)))) {
        return;
    }
    int n = 0;
    for (auto _ : state) {
        w.txtTitle()->setText(u"Title %1"_s.arg(++n));
        w.cmdUpdate_Click();
    }
}

void BM_LogQuote(benchmark::State &state)
{
    frmDocument &w = windowOn(static_cast<int>(state.range(0)));
    if (!onDatabase(state, w, static_cast<int>(state.range(0)))) {
        return;
    }
    int n = 0;
    for (auto _ : state) {
        w.AddRecordToCorrespondence(0, u"/home/sales/Data/Bench%1.VTS"_s.arg(++n));
    }
}

void BM_Compact(benchmark::State &state)
{
    const int scale = static_cast<int>(state.range(0));
    const QString source = contactsgen::cached(QStringLiteral(VARNOL_BENCH_DATA), sizeOf(scale));
    const QString target = workDir().filePath(u"Compacted.mdb"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        data::compactFile(source, target);
    }
    QFile::remove(target);
}

void scales(benchmark::internal::Benchmark *b)
{
    b->Arg(1);
    if (qEnvironmentVariableIntValue("VARNOL_BENCH_X10") == 1) {
        b->Arg(10);
    }
}

void scalesAndKinds(benchmark::internal::Benchmark *b)
{
    for (int kind = 1; kind <= 5; ++kind) {
        b->Args({1, kind});
    }
    if (qEnvironmentVariableIntValue("VARNOL_BENCH_X10") == 1) {
        for (int kind = 1; kind <= 5; ++kind) {
            b->Args({10, kind});
        }
    }
}

void scalesAndNames(benchmark::internal::Benchmark *b)
{
    for (const int scale : {1, 10}) {
        if (scale == 1 || qEnvironmentVariableIntValue("VARNOL_BENCH_X10") == 1) {
            b->Args({scale, 0});
            b->Args({scale, 1});
        }
    }
}

} // namespace

BENCHMARK(BM_OpenDatabase)->Apply(scales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextContact)->Apply(scales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find)->Apply(scalesAndKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBeyondAscii)->Apply(scalesAndNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddContact)->Apply(scales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateContact)->Apply(scales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogQuote)->Apply(scales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Apply(scales)->Unit(benchmark::kMillisecond)->Iterations(3);
