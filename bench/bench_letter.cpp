// The letter window on the offscreen platform, with a contacts window and a user record of our own:
//   BM_OpenLetterWindow      the window made (menus, toolbar, ruler, Trovel, dictionary) and painted;
//   BM_FormLetterAndMerge    a form letter put in front of an empty letter and its fields merged;
//   BM_F7Suggestions         Hunspell's suggestions for one misspelt word (a new word each time):
//                            what F7 costs when pressed at once after the caret moved;
//   BM_F7InTheLetter         F7 pressed in the letter on a new misspelt word the caret rests on
//                            (as a user's caret does before the key), until the "Spelling
//                            Suggestions" window is up with its words;
//   BM_CheckEveryWord/N      the spelling check walking every word of an N-page letter just
//                            opened, each word not in the dictionary selected and ignored (the
//                            program's own time: no dialog);
//   BM_PreviewPage/N         one preview page of an N-page letter drawn (first page, then page 25);
//   BM_PrintToPdf/N          the whole N-page letter printed into a PDF file;
//   BM_RulerFollowsCaret/N   the caret moved to another paragraph and the ruler following it;
//   BM_RulerFollowsEdit/N    a character typed and the ruler following the edit.
// VARNOL_BENCH_X10=1 adds the sizes at ten times (500 pages).

#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "components/richtext/RichTextControl.h"
#include "components/spell/SpellChecker.h"
#include "letter/LetterSpelling.h"
#include "letter/PrintModule.h"
#include "letter/Ruler.h"
#include "letter/TrovelHost.h"
#include "letter/frmCover.h"
#include "letter/newPrint.h"
#include "shell/api/Correspondence.h"
#include "shell/api/ProgramState.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/documents/ContactDocument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace benchsupport;
using richtext::RichTextControl;

namespace {

class BenchContacts final : public Correspondence {
public:
    void Show() override {}
    std::shared_ptr<ContactDocument> document() override
    {
        if (!m_document) {
            const QString path = m_folder.filePath(u"Contacts.mdb"_s);
            contactdb::CreateNewDatabase(path, QDate(2026, 12, 14));
            m_document = ContactDocument::of(path);
        }
        return m_document;
    }
    ContactShown CurrentContact() override
    {
        return {u"Ann"_s,     u"Lee"_s,         u"Acme Tools"_s, u"Director"_s, u"12 Harbour Road"_s,
                u"Suite 4"_s, u"Springfield"_s, u"IL"_s,         u"USA"_s,      u"62701"_s};
    }
    void AddRecordToCorrespondence(int, const QString &) override {}

private:
    QTemporaryDir m_folder;
    std::shared_ptr<ContactDocument> m_document;
};

class BenchUser final : public UserRecord {
public:
    UserDetails values() override
    {
        UserDetails d;
        d.FirstName = u"John"_s;
        d.LastName = u"Smith"_s;
        d.Title = u"Account Manager"_s;
        return d;
    }
    void Show() override {}
};

BenchContacts &contacts()
{
    static BenchContacts c;
    return c;
}

BenchUser &user()
{
    static BenchUser u;
    return u;
}

void prepare()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    AppContext::instance().reset();
    startContext(u"Varnol"_s);
    static BenchDialogs dialogs;
    ui::setDialogs(&dialogs);
    letter::TrovelHost::setLibraryFolder(QStringLiteral(VARNOL_BENCH_PROGRAM_DIR));
    QDir(AppContext::instance().programFolder()).mkpath(u"Data"_s);
    QDir(AppContext::instance().programFolder()).mkpath(u"Printed"_s);
}

frmCover &openWindow()
{
    prepare();
    programState().setPort<Correspondence>(&contacts());
    programState().setPort<UserRecord>(&user());
    frmCover &w = frmCover::instance();
    w.show();
    settle();
    return w;
}

// A page each: a heading, ten paragraphs of prose in two fonts with bold and coloured words and a
// few misspellings, a tabbed table of five rows, a closing.
QString letterRtf(int pages)
{
    QString rtf = uR"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}})"
                  uR"({\colortbl;\red0\green0\blue0;\red192\green0\blue0;})"_s;
    const QString prose =
        u"We are plesed to quote the items below; prices are valid for thirty days and include "
        u"delivery within the city. Should you have any questoins, do not hesitate to call. "_s;
    for (int page = 0; page < pages; ++page) {
        rtf += uR"(\pard\ql\f0\fs22 Dear Ann:\par )"_s;
        for (int p = 0; p < 10; ++p) {
            rtf += uR"(\pard\qj\li360\fi360\f0\fs22 )"_s + prose +
                   uR"({\b bold words} and {\i\cf2 red italic} )"_s + prose + uR"(\par )"_s;
        }
        for (int row = 0; row < 5; ++row) {
            rtf += uR"(\pard\ql\tx2880\tx5760\f1\fs20 Widget )"_s + QString::number(page * 5 + row) +
                   uR"(\tab 12\tab 4.50\par )"_s;
        }
        rtf += uR"(\pard\ql\f0\fs22 Sincerely,\par\par John Smith\par )"_s;
    }
    return rtf + u'}';
}

void fillLetter(frmCover &w, int pages)
{
    RichTextControl &c = *w.ATX321();
    c.ClearDocument();
    c.InsertRtf(letterRtf(pages));
    c.setSelectionStart(0);
    c.setSelectionLength(0);
    settle();
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(50);
    if (qEnvironmentVariableIntValue("VARNOL_BENCH_X10") != 0) {
        b->Arg(500);
    }
}

void BM_OpenLetterWindow(benchmark::State &state)
{
    prepare();
    for (auto _ : state) {
        frmCover &w = openWindow();
        w.repaint();
        state.PauseTiming();
        frmCover::discard();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLetterWindow)->Unit(benchmark::kMillisecond);

void BM_FormLetterAndMerge(benchmark::State &state)
{
    frmCover &w = openWindow();
    for (auto _ : state) {
        state.PauseTiming();
        w.ATX321()->ClearDocument();
        state.ResumeTiming();
        w.insertFormLetter(letter::FormLetter::Quote);
        w.MailMerge();
    }
}
BENCHMARK(BM_FormLetterAndMerge)->Unit(benchmark::kMillisecond);

void BM_F7Suggestions(benchmark::State &state)
{
    prepare();
    spell::SpellChecker *checker = spell::checker();
    if (checker == nullptr) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    const QStringList words{u"recieve"_s, u"adress"_s,   u"seperate"_s, u"ocurred"_s,
                            u"untill"_s,  u"begining"_s, u"wich"_s,     u"acommodate"_s};
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(checker->suggest(words[n++ % words.size()]));
    }
}
BENCHMARK(BM_F7Suggestions)->Unit(benchmark::kMillisecond);

// Lets the window run its events for a while, as it does between a user's actions.
void idle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_F7InTheLetter(benchmark::State &state)
{
    frmCover &w = openWindow();
    if (spell::checker() == nullptr) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    fillLetter(w, 1);
    RichTextControl &c = *w.ATX321();
    c.setFocus();
    const QStringList words{u"recieve"_s,   u"adress"_s,     u"seperate"_s,  u"ocurred"_s,
                            u"untill"_s,    u"begining"_s,   u"wich"_s,      u"acommodate"_s,
                            u"plesed"_s,    u"questoins"_s,  u"tommorow"_s,  u"definately"_s,
                            u"goverment"_s, u"enviroment"_s, u"occassion"_s, u"reccomend"_s};
    // The dictionary that works ahead opens once, as at the program's first F7.
    c.setSelectionStart(0);
    idle(1500);
    int shown = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.setSelectionStart(RichTextControl::ToEnd);
        c.setSelectedText(u" "_s + words[n++ % words.size()]);
        c.setSelectionStart(c.SelectionStart() - 2);
        idle(400);
        state.ResumeTiming();
        QTimer::singleShot(0, [&shown] {
            if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown += window->findChild<QListWidget *>(u"lstCorrections"_s)->count() > 0 ? 1 : 0;
                window->reject();
            }
        });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
        QApplication::sendEvent(&c, &press);
    }
    state.counters["shown"] = shown;
}
BENCHMARK(BM_F7InTheLetter)->Iterations(16)->Unit(benchmark::kMillisecond);

void BM_CheckEveryWord(benchmark::State &state)
{
    frmCover &w = openWindow();
    fillLetter(w, int(state.range(0)));
    spell::SpellChecker *checker = spell::checker();
    if (checker == nullptr) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    int words = 0;
    int stops = 0;
    bool first = true;
    for (auto _ : state) {
        // Each run on a letter just opened: none of it has been shown yet.
        state.PauseTiming();
        if (!first) {
            fillLetter(w, int(state.range(0)));
        }
        first = false;
        state.ResumeTiming();
        letter::SpellCheckSession session(*w.ATX321(), *checker);
        stops = 0;
        while (session.findNext()) {
            session.ignore();
            ++stops;
        }
        words = session.wordsChecked();
    }
    state.counters["words"] = words;
    state.counters["stops"] = stops;
}
BENCHMARK(BM_CheckEveryWord)->Apply(sizes)->Iterations(3)->Unit(benchmark::kMillisecond);

// Runs `step` inside the letter's print dialog, opened as the user opens it.
void inPrintDialog(frmCover &w, const std::function<void(letter::newPrint &)> &step)
{
    QTimer::singleShot(0, [step] {
        auto *dialog = qobject_cast<letter::newPrint *>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        step(*dialog);
        dialog->reject();
    });
    letter::ShowPrintDialog(*w.ATX321(), &w);
}

void BM_PreviewPage(benchmark::State &state)
{
    frmCover &w = openWindow();
    fillLetter(w, int(state.range(0)));
    inPrintDialog(w, [&state](letter::newPrint &dialog) {
        dialog.btnView()->click();
        letter::printBlock().FirstPage = 0;
        benchmark::DoNotOptimize(state.iterations());
        int page = 0;
        for (auto _ : state) {
            // The first page, then page 25: the user paging through.
            letter::printBlock().FirstPage = qint16(page);
            dialog.RenderPreviewPage();
            page = page == 0 ? 24 : 0;
        }
        state.counters["pages"] = letter::printBlock().DocLastPage + 1;
        letter::printBlock().FirstPage = 0;
    });
}
BENCHMARK(BM_PreviewPage)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf(benchmark::State &state)
{
    frmCover &w = openWindow();
    fillLetter(w, int(state.range(0)));
    for (auto _ : state) {
        inPrintDialog(w, [](letter::newPrint &dialog) {
            dialog.OptionAll()->setChecked(true);
            dialog.Command3()->click();
        });
    }
    state.counters["pages"] = letter::printBlock().DocLastPage + 1;
}
BENCHMARK(BM_PrintToPdf)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RulerFollowsCaret(benchmark::State &state)
{
    frmCover &w = openWindow();
    fillLetter(w, int(state.range(0)));
    RichTextControl &c = *w.ATX321();
    const int length = c.Text().size();
    int place = 0;
    for (auto _ : state) {
        place = (place + 7919) % length;
        c.setSelectionStart(place);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RulerFollowsCaret)->Apply(sizes)->Unit(benchmark::kMicrosecond);

void BM_RulerFollowsEdit(benchmark::State &state)
{
    frmCover &w = openWindow();
    fillLetter(w, int(state.range(0)));
    RichTextControl &c = *w.ATX321();
    c.setFocus();
    c.setSelectionStart(c.Text().size() / 2);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QCoreApplication::sendEvent(&c, &press);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RulerFollowsEdit)->Apply(sizes)->Unit(benchmark::kMicrosecond);

} // namespace
