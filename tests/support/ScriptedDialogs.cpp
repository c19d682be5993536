/*
 * Stands in for the program's dialogs during a test. Construction installs it through
 * ui::setDialogs, and destruction reports any expected dialog that never came and then removes it.
 * Tests queue the dialogs they expect, in order, with chained expect* calls. Each dialog the code
 * opens takes the front step through next<T>; if the queue is empty or the step is of another
 * kind, next<T> reports a gtest failure and returns nothing, and the dialog then answers as
 * cancelled or empty. Message and input boxes compare their texts, titles, icons and buttons with
 * EXPECT_EQ. Beeps, started programs and opened URLs are only recorded, and programsStart and
 * urlsOpen decide what those calls return.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QFileInfo>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Names are looked up by the Step variant's index, so this list has to keep the order of the
// variant's alternatives. Any other index reads "dialog".
const char *stepName(std::size_t index)
{
    static const char *const names[] = {"message box",   "input box",    "file dialog",  "font dialog",
                                        "colour dialog", "print dialog", "printer setup"};
    return index < std::size(names) ? names[index] : "dialog";
}

} // namespace

QString toString(ui::Buttons b)
{
    switch (b) {
    case ui::Buttons::OK: return u"OK"_s;
    case ui::Buttons::OKCancel: return u"OKCancel"_s;
    case ui::Buttons::AbortRetryIgnore: return u"AbortRetryIgnore"_s;
    case ui::Buttons::YesNoCancel: return u"YesNoCancel"_s;
    case ui::Buttons::YesNo: return u"YesNo"_s;
    case ui::Buttons::RetryCancel: return u"RetryCancel"_s;
    }
    // A value outside the listed enumerators falls through the switch and gives "?".
    return u"?"_s;
}

QString toString(ui::Icon i)
{
    switch (i) {
    case ui::Icon::None: return u"None"_s;
    case ui::Icon::Critical: return u"Critical"_s;
    case ui::Icon::Question: return u"Question"_s;
    case ui::Icon::Exclamation: return u"Exclamation"_s;
    case ui::Icon::Information: return u"Information"_s;
    }
    return u"?"_s;
}

// Escapes CR, LF and tab and wraps the text in quotes, so failure messages show hidden line
// breaks. For example, a then LF then b becomes "a\nb" with a literal backslash.
QString ScriptedDialogs::visible(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\r') {
            out += u"\\r"_s;
        } else if (c == u'\n') {
            out += u"\\n"_s;
        } else if (c == u'\t') {
            out += u"\\t"_s;
        } else {
            out += c;
        }
    }
    return u'"' + out + u'"';
}

ScriptedDialogs::ScriptedDialogs()
{
    ui::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Steps still queued when the test ends become failures here.
    verify();
    ui::setDialogs(nullptr);
}

void ScriptedDialogs::verify()
{
    // Each leftover step is reported once and then removed, so calling verify again reports
    // nothing.
    while (!m_steps.empty()) {
        const Step &step = m_steps.front();
        QString what;
        if (const auto *m = std::get_if<Message>(&step)) {
            what = u" with text "_s + visible(m->request.text);
        } else if (const auto *in = std::get_if<Input>(&step)) {
            what = u" with prompt "_s + visible(in->prompt);
        }
        ADD_FAILURE() << "An expected " << stepName(step.index()) << " never came" << s(what);
        m_steps.pop_front();
    }
}

template <typename T> std::optional<T> ScriptedDialogs::next(const char *kind, const QString &shown)
{
    if (m_steps.empty()) {
        ADD_FAILURE() << "Unexpected " << kind << ": " << s(shown);
        return std::nullopt;
    }
    // The mismatched step is dropped as well, so the next dialog is compared with the step after
    // it.
    if (!std::holds_alternative<T>(m_steps.front())) {
        ADD_FAILURE() << "Expected a " << stepName(m_steps.front().index()) << " but a " << kind
                      << " came: " << s(shown);
        m_steps.pop_front();
        return std::nullopt;
    }
    // The step is moved out before pop_front destroys the queued copy.
    T step = std::move(std::get<T>(m_steps.front()));
    m_steps.pop_front();
    return step;
}

ScriptedDialogs &ScriptedDialogs::expectMessage(const QString &text, ui::Buttons buttons, ui::Icon icon,
                                                const QString &title, ui::Answer answer)
{
    ui::MessageBoxRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title;
    m_steps.emplace_back(Message{r, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectInput(const QString &prompt, const QString &title,
                                              const QString &answer)
{
    m_steps.emplace_back(Input{prompt, title, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectOpenFile(std::optional<QString> answer,
                                                 std::function<void(const ui::FileDialogRequest &)> check)
{
    m_steps.emplace_back(FileStep{false, std::move(answer), std::move(check)});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectSaveFile(std::optional<QString> answer,
                                                 std::function<void(const ui::FileDialogRequest &)> check)
{
    m_steps.emplace_back(FileStep{true, std::move(answer), std::move(check)});
    return *this;
}

ScriptedDialogs &
ScriptedDialogs::expectSaveFileTyped(const QString &typed,
                                     std::function<void(const ui::FileDialogRequest &)> check)
{
    m_steps.emplace_back(FileStep{true, typed, std::move(check), true});
    return *this;
}

ScriptedDialogs &
ScriptedDialogs::expectSaveFileTyped(const QString &typed, int filterIndex,
                                     std::function<void(const ui::FileDialogRequest &)> check)
{
    m_steps.emplace_back(FileStep{true, typed, std::move(check), true, filterIndex});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectFont(std::optional<ui::FontResult> answer)
{
    m_steps.emplace_back(FontStep{std::move(answer)});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectColor(std::optional<QColor> answer)
{
    m_steps.emplace_back(ColorStep{answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectPrint(ui::PrintDialogResult answer)
{
    m_steps.emplace_back(PrintStep{std::move(answer)});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectPrinterSetup(bool accept)
{
    m_steps.emplace_back(SetupStep{accept});
    return *this;
}

ui::Answer ScriptedDialogs::messageBox(const ui::MessageBoxRequest &request)
{
    // Texts and button texts are recorded before matching, so even unexpected message boxes show
    // up in these lists.
    shownMessages.append(request.text);
    shownButtonTexts.append(request.buttonTexts);
    const QString shown = visible(request.text) + u" titled "_s + visible(request.title);
    const std::optional<Message> m = next<Message>("message box", shown);
    // A missing or mismatched step answers Cancel.
    if (!m) {
        return ui::Answer::Cancel;
    }
    // The texts are compared in their escaped form, so a difference in line breaks shows up
    // readably in the failure.
    EXPECT_EQ(s(visible(request.text)), s(visible(m->request.text))) << "message box text";
    EXPECT_EQ(s(request.title), s(m->request.title)) << "title of message box " << s(visible(request.text));
    EXPECT_EQ(s(toString(request.icon)), s(toString(m->request.icon)))
        << "icon of message box " << s(visible(request.text));
    EXPECT_EQ(s(toString(request.buttons)), s(toString(m->request.buttons)))
        << "buttons of message box " << s(visible(request.text));
    return m->answer;
}

QString ScriptedDialogs::inputBox(const ui::InputBoxRequest &request)
{
    const std::optional<Input> in = next<Input>("input box", visible(request.prompt));
    // A missing or mismatched step answers with an empty string.
    if (!in) {
        return {};
    }
    EXPECT_EQ(s(visible(request.prompt)), s(visible(in->prompt))) << "input box prompt";
    EXPECT_EQ(s(request.title), s(in->title)) << "title of input box " << s(visible(request.prompt));
    return in->answer;
}

std::optional<QString> ScriptedDialogs::openFile(const ui::FileDialogRequest &request)
{
    const std::optional<FileStep> f = next<FileStep>("open-file dialog", request.title);
    if (!f) {
        return std::nullopt;
    }
    // Open and save steps share FileStep, and the save flag catches a dialog of the wrong
    // direction.
    EXPECT_FALSE(f->save) << "a save dialog was expected, an open dialog came";
    if (f->check) {
        f->check(request);
    }
    return f->answer;
}

std::optional<QString> ScriptedDialogs::saveFile(const ui::FileDialogRequest &request)
{
    const std::optional<FileStep> f = next<FileStep>("save-file dialog", request.title);
    if (!f) {
        return std::nullopt;
    }
    EXPECT_TRUE(f->save) << "an open dialog was expected, a save dialog came";
    if (f->check) {
        f->check(request);
    }
    QString extension = request.defaultExtension;
    if (request.extensionFollowsFilter) {
        const QStringList filters = ui::qtFilter(request.filter).split(u";;"_s);
        // filterIndex is 1-based, and a step's own index above 0 overrides the request's. For
        // example, 2 picks the second of the ";;"-separated filters, and that filter's extension
        // replaces defaultExtension when it has one.
        const int chosen = (f->filterIndex > 0 ? f->filterIndex : request.filterIndex) - 1;
        const QString named =
            chosen >= 0 && chosen < filters.size() ? ui::filterExtension(filters.at(chosen)) : QString();
        if (!named.isEmpty()) {
            extension = named;
        }
    }
    // Only typed answers get an extension, and only when the file name, not the folder, has no
    // dot. "report" with "pdf" becomes "report.pdf", while "report.txt" stays as it is.
    if (f->typed && f->answer && !extension.isEmpty() && !QFileInfo(*f->answer).fileName().contains(u'.')) {
        return *f->answer + u'.' + extension;
    }
    return f->answer;
}

std::optional<ui::FontResult> ScriptedDialogs::chooseFont(const ui::FontRequest &request)
{
    const std::optional<FontStep> f = next<FontStep>("font dialog", request.initial.family());
    return f.has_value() ? f->answer : std::nullopt;
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &initial)
{
    const std::optional<ColorStep> c = next<ColorStep>("colour dialog", initial.name());
    return c.has_value() ? c->answer : std::nullopt;
}

ui::PrintDialogResult ScriptedDialogs::printDialog(const ui::PrintDialogRequest &request)
{
    // The PDF target is recorded before the step is matched. It is empty when there is no printer
    // or it does not print to PDF.
    shownPrintFile = request.printer != nullptr && request.printer->outputFormat() == QPrinter::PdfFormat
                         ? request.printer->outputFileName()
                         : QString();
    const std::optional<PrintStep> p =
        next<PrintStep>("print dialog", u"pages "_s + QString::number(request.minPage) + u'-' +
                                            QString::number(request.maxPage));
    // A missing or mismatched step gives a default-constructed result.
    if (!p.has_value()) {
        return {};
    }
    // The user typed a PDF file's path into the dialog: the printer now prints into it.
    if (p->answer.accepted && !p->answer.outputFile.isEmpty() && request.printer != nullptr) {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(p->answer.outputFile);
    }
    return p->answer;
}

bool ScriptedDialogs::printerSetup(QPrinter &)
{
    const std::optional<SetupStep> p = next<SetupStep>("printer setup", QString());
    // Setup counts as accepted only when a setup step was queued and it says accept.
    return p.has_value() && p->accept;
}

void ScriptedDialogs::beep()
{
    ++beeps;
}

bool ScriptedDialogs::startProgram(const QString &path, const QStringList &arguments)
{
    startedPrograms.append({path, arguments});
    // Every request is recorded, and the shared flag decides the answer.
    return programsStart;
}

bool ScriptedDialogs::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return urlsOpen;
}

} // namespace testsupport
