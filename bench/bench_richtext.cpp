// The rich-text control with a letter of N pages (text in three fonts, a table of tabs on every
// page, merge fields, one picture), on the offscreen platform:
//   BM_LoadRtf/N  the control's load of the letter file into the whole document (read, parse,
//                 build the document, lay out the visible page);
//   BM_SaveRtf/N  the control's save of the letter into a file (write and atomic replace).
// Files shaped to hurt (each run best in a process of its own, --benchmark_filter=..., so that its
// peak_rss_MB counter is its own):
//   BM_FormatChanges/N    a letter of N runs, each in another colour than the run before it
//                         (200,000 colours), loaded;
//   BM_EmptyParagraphsText/N  N empty paragraphs loaded, then the control's `Text`;
//   BM_LargeLetterFirstPage/N  a letter of N pages (about 3.5 KB each) loaded into a shown
//                         control and its first screen painted, with `Text` and a save after.
//   BM_RunsInOneParagraph/N/W  one paragraph of N short runs, each formatted unlike its neighbours
//                         (font, size, bold or italic, colour), loaded into a shown control and
//                         its first screen painted; W 1: each run a word and a blank, W 0: the
//                         runs make one long word. Its counter load_ms is the load alone,
//                         without the first screen's layout and painting; cold_ms is the whole
//                         of the process's first load, before its fonts were at hand.
//   BM_OpenTable/N        a letter of one table of 64 columns and N rows (a short number in each
//                         cell, as a word processor writes it) opened into a shown control and its
//                         first screen painted; 156 rows are the most the screen shows (9,984
//                         cells), 1,000 are refused before the layout (loaded 0).

#include "bench/BenchSupport.h"
#include "components/printing/PrintService.h"
#include "components/richtext/PagePrinting.h"
#include "components/richtext/RichTextControl.h"
#include "components/richtext/RtfReader.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using benchsupport::peakResidentMB;
using benchsupport::workDir;
using richtext::RichTextControl;

namespace {

QByteArray picturePng()
{
    QImage image(320, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y * 2, (x + y) % 256));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A printed page each: ten paragraphs of prose, a table of five tabbed rows, merge fields.
QByteArray letter(int pages)
{
    QByteArray rtf =
        R"({\rtf1\ansi\ansicpg1252\deff0\deftab720{\fonttbl{\f0\froman Times New Roman;})"
        R"({\f1\fswiss Arial;}{\f2\fmodern Courier New;}}{\colortbl;\red0\green0\blue0;\red192\green0\blue0;})"
        "\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n";
    rtf += R"(\pard\qc {\pict\pngblip\picwgoal4800\pichgoal1800 )" + picturePng().toHex() + "}\\par\n";
    const QByteArray prose =
        "We are pleased to quote the items below; prices are valid for thirty days and include "
        "delivery within the city. Should you have any questions, do not hesitate to call. ";
    for (int page = 0; page < pages; ++page) {
        rtf += R"(\pard\qr\f0\fs22 \ATXnt7 TodaysDate \ATXnt0 \par)"
               "\n";
        rtf += R"(\pard\ql\f0\fs22 Dear \ATXnt5 FIRSTNAME \ATXnt0 :\par)"
               "\n";
        for (int p = 0; p < 10; ++p) {
            rtf += R"(\pard\qj\li360\fi360\f0\fs22 )" + prose +
                   R"({\b bold words} and {\i\cf2 red italic} )" + prose + "\\par\n";
        }
        rtf += R"(\pard\ql\tx2880\tqc\tx5760\tqr\tx8640\f1\fs20\b Item\tab Qty\tab Price\tab Total\b0\par)"
               "\n";
        for (int row = 0; row < 5; ++row) {
            rtf += R"(\f2 Widget )" + QByteArray::number(page * 5 + row) +
                   R"(\tab 12\tab 4.50\tab 54.00\par)"
                   "\n";
        }
        rtf += R"(\pard\ql\f0\fs22 Sincerely,\par\par \ATXnt6 YOUR NAME \ATXnt0 \par)"
               "\n";
    }
    rtf += "}\n";
    return rtf;
}

QString letterFile(int pages)
{
    const QString path = workDir().filePath(u"letter-%1.rtf"_s.arg(pages));
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(letter(pages));
    }
    return path;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = workDir().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void loadWhole(RichTextControl &control, const QString &path)
{
    control.setSelectionStart(0);
    control.setSelectionLength(RichTextControl::ToEnd);
    control.setDocFileName(path);
    control.setLoadFileAction(1);
}

void BM_LoadRtf(benchmark::State &state)
{
    const QString path = letterFile(int(state.range(0)));
    RichTextControl control;
    control.resize(800, 600);
    control.show();
    for (auto _ : state) {
        loadWhole(control, path);
        if (control.LoadFileAction() != 0) {
            state.SkipWithError("load failed");
            break;
        }
        // What the user sees at once: the first screen laid out and painted.
        control.viewport()->repaint();
    }
    // The pages the letter takes when printed on its own paper.
    state.counters["pages"] = richtext::pageCount(control, control.DocWidth(), control.PageHeight());
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_LoadRtf)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SaveRtf(benchmark::State &state)
{
    RichTextControl control;
    loadWhole(control, letterFile(int(state.range(0))));
    control.setDocFileName(workDir().filePath(u"saved.rtf"_s));
    for (auto _ : state) {
        control.setSaveFileAction(1);
        if (control.SaveFileAction() != 0) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["pages"] = richtext::pageCount(control, control.DocWidth(), control.PageHeight());
}
BENCHMARK(BM_SaveRtf)->Arg(50)->Unit(benchmark::kMillisecond);

// The letter of `pages` pages with a header on every page that shows its page number and the
// number of pages, loaded into a control.
void loadLetterWithHeader(RichTextControl &control, int pages)
{
    QByteArray rtf = letter(pages);
    rtf.replace(
        "\\margb1440\n",
        "\\margb1440\n{\\header\\pard\\qc\\f1\\fs18 Northwind Supply - page "
        "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n");
    loadWhole(control, writeFile(u"letter-header-%1.rtf"_s.arg(pages), rtf));
}

// Letter paper with a quarter-inch unprintable edge and one-inch margins.
richtext::PrintBlock letterPaperBlock()
{
    richtext::PrintBlock block;
    block.TextLeft = 1080;
    block.TextTop = 1080;
    block.TextWidth = 9360;
    block.TextHeight = 12960;
    return block;
}

// The print dialog's preview: a page of the letter drawn at full size, as the dialog draws the
// page it shows (the first, then each further one in turn).
void BM_PreviewPage(benchmark::State &state)
{
    RichTextControl control;
    loadLetterWithHeader(control, int(state.range(0)));
    const richtext::PrintBlock block = letterPaperBlock();
    const int pages = richtext::pageCount(control, block.TextWidth, block.TextHeight);
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(richtext::pageImage(control, block, page, QSize(768, 1008)));
        page = (page + 1) % std::max(1, pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewPage)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The whole letter printed into a PDF file.
void BM_PrintToPdf(benchmark::State &state)
{
    RichTextControl control;
    loadLetterWithHeader(control, int(state.range(0)));
    printing::PrintService &service = printing::PrintService::instance();
    service.setCaptureFolder(workDir().filePath(u"printed"_s));
    for (auto _ : state) {
        richtext::PrintBlock block = letterPaperBlock();
        if (!richtext::printPages(control, block, u"Letter"_s)) {
            state.SkipWithError("print failed");
            break;
        }
        state.counters["pages"] = block.DocLastPage + 1;
    }
    service.setCaptureFolder({});
}
BENCHMARK(BM_PrintToPdf)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

void BM_FormatChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;";
    // At most 200,000 colours of their own; the runs go round them.
    const int colors = std::min(n, 200000);
    for (int i = 0; i < colors; ++i) {
        rtf += "\\red" + QByteArray::number(i % 256) + "\\green" + QByteArray::number((i / 256) % 256) +
               "\\blue" + QByteArray::number(i / 65536) + ';';
    }
    rtf += "}\n";
    for (int i = 0; i < n; ++i) {
        rtf += "\\cf" + QByteArray::number(i % colors + 1) + " ab";
    }
    rtf += "}";
    const QString path = writeFile(u"formats-%1.rtf"_s.arg(n), rtf);
    std::vector<std::unique_ptr<RichTextControl>> controls;
    for (auto _ : state) {
        state.PauseTiming();
        controls.push_back(std::make_unique<RichTextControl>());
        state.ResumeTiming();
        loadWhole(*controls.back(), path);
        if (controls.back()->LoadFileAction() != 0) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.counters["bytes"] = double(rtf.size());
    state.counters["peak_rss_MB"] = peakResidentMB();
}
BENCHMARK(BM_FormatChanges)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A control of its own for each run, made and shown while the clock stands and closed only after
// the benchmark, so neither its making nor its closing is timed.
RichTextControl &freshShownControl(benchmark::State &state,
                                   std::vector<std::unique_ptr<RichTextControl>> &controls)
{
    state.PauseTiming();
    controls.push_back(std::make_unique<RichTextControl>());
    RichTextControl &control = *controls.back();
    control.resize(800, 600);
    control.show();
    state.ResumeTiming();
    return control;
}

void BM_EmptyParagraphsText(benchmark::State &state)
{
    const int n = int(state.range(0));
    QByteArray rtf = "{\\rtf1\\ansi ";
    rtf.reserve(n * 4 + 16);
    for (int i = 0; i < n; ++i) {
        rtf += "\\par";
    }
    rtf += "}";
    const QString path = writeFile(u"paragraphs-%1.rtf"_s.arg(n), rtf);
    qsizetype length = 0;
    int status = 0;
    std::vector<std::unique_ptr<RichTextControl>> controls;
    for (auto _ : state) {
        RichTextControl &control = freshShownControl(state, controls);
        loadWhole(control, path);
        status = control.LoadFileAction();
        length = control.Text().size();
    }
    state.counters["loaded"] = status == 0 ? 1 : 0;
    state.counters["text_chars"] = double(length);
    state.counters["bytes"] = double(rtf.size());
    state.counters["peak_rss_MB"] = peakResidentMB();
}
BENCHMARK(BM_EmptyParagraphsText)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(20000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LargeLetterFirstPage(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString path = letterFile(pages);
    qsizetype length = 0;
    int status = 0;
    std::vector<std::unique_ptr<RichTextControl>> controls;
    for (auto _ : state) {
        RichTextControl &control = freshShownControl(state, controls);
        loadWhole(control, path);
        status = control.LoadFileAction();
        control.viewport()->repaint();
        QCoreApplication::processEvents();
        length = control.Text().size();
        // The letter window's save: the whole letter selected, written, the caret put back.
        control.setSelectionStart(0);
        control.setSelectionLength(RichTextControl::ToEnd);
        control.setDocFileName(workDir().filePath(u"large-saved.rtf"_s));
        control.setSaveFileAction(1);
        status = status != 0 ? status : control.SaveFileAction();
    }
    state.counters["ok"] = status == 0 ? 1 : 0;
    state.counters["text_chars"] = double(length);
    state.counters["bytes"] = double(QFileInfo(path).size());
    state.counters["peak_rss_MB"] = peakResidentMB();
}
BENCHMARK(BM_LargeLetterFirstPage)
    ->Arg(500)
    ->Arg(6500)
    ->Arg(65000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One paragraph of `runs` runs, each formatted unlike its neighbours; `words`: each run a word and a
// blank, else the runs make one long word.
QByteArray runsInOneParagraph(int runs, bool words)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}{\\f2 Courier New;}}"
        "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue160;\\red0\\green128\\blue0;}\n\\pard ";
    rtf.reserve(qsizetype(runs) * 24 + 256);
    for (int i = 0; i < runs; ++i) {
        rtf += "{\\f" + QByteArray::number(i % 3) + "\\fs" + QByteArray::number(18 + 2 * (i % 4)) +
               (i % 2 ? "\\b" : "\\i") + "\\cf" + QByteArray::number(i % 4) + " w" +
               QByteArray::number(i % 10) + (words ? " }" : "}");
    }
    rtf += "\\par}";
    return rtf;
}

void BM_RunsInOneParagraph(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool words = state.range(1) != 0;
    const QByteArray rtf = runsInOneParagraph(n, words);
    const QString path = writeFile(u"runs-%1-%2.rtf"_s.arg(n).arg(words), rtf);
    int status = 0;
    std::vector<std::unique_ptr<RichTextControl>> controls;
    // The process's first load, before its fonts were at hand, untimed; a program that has shown
    // a letter has them.
    {
        controls.push_back(std::make_unique<RichTextControl>());
        RichTextControl &cold = *controls.back();
        cold.resize(800, 600);
        cold.show();
        QElapsedTimer timer;
        timer.start();
        loadWhole(cold, path);
        cold.viewport()->repaint();
        state.counters["cold_ms"] = double(timer.elapsed());
    }
    qint64 loadNs = 0;
    for (auto _ : state) {
        RichTextControl &control = freshShownControl(state, controls);
        QElapsedTimer timer;
        timer.start();
        loadWhole(control, path);
        status = control.LoadFileAction();
        loadNs += timer.nsecsElapsed();
        control.viewport()->repaint();
    }
    state.counters["load_ms"] = double(loadNs) / 1e6 / double(state.iterations());
    state.counters["loaded"] = status == 0 ? 1 : 0;
    state.counters["paragraphs"] = double(controls.back()->document()->blockCount());
    state.counters["bytes"] = double(rtf.size());
    state.counters["peak_rss_MB"] = peakResidentMB();
}
// The same paragraph read into a document of its own, without a control: the reader's share.
void BM_ReadRunsInOneParagraph(benchmark::State &state)
{
    const QByteArray rtf = runsInOneParagraph(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QTextDocument document;
        QTextCursor cursor(&document);
        benchmark::DoNotOptimize(richtext::readRtf(rtf, cursor).status);
    }
}
BENCHMARK(BM_ReadRunsInOneParagraph)->Args({20000, 1})->Args({200000, 1})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RunsInOneParagraph)
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One paragraph of `runs` runs, each in a font of its own: a family (of 100 in the font table) and a
// size that no other run has. The families' names are the paragraph's own, so that no font of
// another size of benchmark is at hand.
QByteArray distinctFontRuns(int runs)
{
    constexpr int Families = 100;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (int f = 0; f < Families; ++f) {
        rtf += "{\\f" + QByteArray::number(f) + " Family " + QByteArray::number(f) + " of " +
               QByteArray::number(runs) + ";}";
    }
    rtf += "}\n\\pard ";
    rtf.reserve(qsizetype(runs) * 16 + 4096);
    for (int i = 0; i < runs; ++i) {
        rtf += "\\f" + QByteArray::number(i % Families) + "\\fs" + QByteArray::number(12 + i / Families) +
               " ab ";
    }
    rtf += "\\par}";
    return rtf;
}

// The letter window's open of `rtf`, a file of one paragraph of many runs in distinct fonts, to its
// first screen laid out and painted: the process's first such letter, so that no font is at hand
// yet.
void openToFirstScreen(benchmark::State &state, const QString &name, const QByteArray &rtf)
{
    const QString path = writeFile(name, rtf);
    bool loaded = false;
    std::vector<std::unique_ptr<RichTextControl>> controls;
    for (auto _ : state) {
        RichTextControl &shown = freshShownControl(state, controls);
        loadWhole(shown, path);
        loaded = shown.LoadFileAction() == 0;
        shown.viewport()->repaint();
    }
    state.counters.insert(
        {{"loaded", loaded ? 1 : 0}, {"bytes", double(rtf.size())}, {"peak_rss_MB", peakResidentMB()}});
}

void BM_DistinctFontRunsFirstLayout(benchmark::State &state)
{
    const int n = int(state.range(0));
    openToFirstScreen(state, u"distinct-fonts-%1.rtf"_s.arg(n), distinctFontRuns(n));
}
BENCHMARK(BM_DistinctFontRunsFirstLayout)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One paragraph of `runs` runs in the families the system has (every one of them, in turn) and
// in half-point sizes from 4 points up: each family takes the next of its `sizes` sizes when its
// turn comes round again (4 to 999.5 points when `sizes` is 1,992, so that the paragraph holds
// as many family and size pairs as it has runs).
QByteArray installedFontRuns(int runs, int sizes)
{
    const QStringList families = QFontDatabase::families();
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (qsizetype f = 0; f < families.size(); ++f) {
        rtf += "{\\f" + QByteArray::number(f) + " " + families[f].toUtf8() + ";}";
    }
    rtf += "}\n\\pard ";
    rtf.reserve(qsizetype(runs) * 16 + 4096);
    const int count = int(std::max<qsizetype>(1, families.size()));
    for (int i = 0; i < runs; ++i) {
        rtf += "\\f" + QByteArray::number(i % count) + "\\fs" + QByteArray::number(8 + (i / count) % sizes) +
               " ab ";
    }
    rtf += "\\par}";
    return rtf;
}

// The open of installedFontRuns(N, sizes), N the benchmark's argument.
void openInstalledFontRuns(benchmark::State &state, int sizes)
{
    const int n = int(state.range(0));
    openToFirstScreen(state, u"installed-fonts-%1-%2.rtf"_s.arg(n).arg(sizes), installedFontRuns(n, sizes));
    state.counters["families"] = double(QFontDatabase::families().size());
}

// The same open with the families the system has, each run in a family and size no other run has:
// every family and whole-pixel size on the screen is a font of its own, and the fonts' cost grows
// faster than their number (the toolkit's font cache looks at every font in use on each new one
// once it holds some hundreds). A letter of more fonts than MaxShownFonts is refused before its
// layout, with the reason: the larger counts time that refusal.
void BM_DistinctInstalledFontRunsFirstLayout(benchmark::State &state)
{
    openInstalledFontRuns(state, 1992);
}
BENCHMARK(BM_DistinctInstalledFontRunsFirstLayout)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same paragraph in 40 sizes a family (4 to 23.5 points): as many fonts as 2,000 distinct runs
// of 50 families have, whatever the count of runs, so that what grows is the reader's and the
// layout's share.
void BM_InstalledFontRunsFewSizesFirstLayout(benchmark::State &state)
{
    openInstalledFontRuns(state, 40);
}
BENCHMARK(BM_InstalledFontRunsFewSizesFirstLayout)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

namespace {

// A letter of one table of `columns` columns and `rows` rows, each cell a short number, each row
// with its cells' borders, as a word processor writes it.
QByteArray tableLetter(int rows, int columns)
{
    QByteArray definition = "\\trowd\\trgaph108\\trleft0";
    for (int c = 0; c < columns; ++c) {
        definition += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                      "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                      QByteArray::number(150 * (c + 1));
    }
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                     "\\paperw12240\\paperh15840\\margl720\\margr720\\margt720\\margb720\n";
    rtf.reserve(qsizetype(rows) * (definition.size() + columns * 32) + 256);
    for (int r = 0; r < rows; ++r) {
        rtf += definition + '\n';
        for (int c = 0; c < columns; ++c) {
            rtf += "\\pard\\intbl\\f0\\fs16 " + QByteArray::number(r * columns + c) + "\\cell";
        }
        rtf += "\\row\n";
    }
    rtf += "\\pard\\par}";
    return rtf;
}

void BM_OpenTable(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QByteArray rtf = tableLetter(rows, 64);
    const QString path = writeFile(u"table-%1.rtf"_s.arg(rows), rtf);
    bool loaded = false;
    std::vector<std::unique_ptr<RichTextControl>> controls;
    for (auto _ : state) {
        RichTextControl &control = freshShownControl(state, controls);
        loadWhole(control, path);
        loaded = control.LoadFileAction() == 0;
        control.viewport()->repaint();
    }
    state.counters.insert({{"loaded", loaded ? 1 : 0},
                           {"cells", double(rows) * 64},
                           {"bytes", double(rtf.size())},
                           {"peak_rss_MB", peakResidentMB()}});
}
BENCHMARK(BM_OpenTable)->Arg(100)->Arg(156)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
