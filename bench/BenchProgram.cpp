/*
 * Implements the benchmarks' screenless dialogs and their context start. Message and input boxes
 * answer from fields the benchmark sets beforehand, and the context's settings and program folders
 * are placed under one base folder.
 */
#include "bench/BenchProgram.h"

#include "bench/BenchSupport.h"
#include "shell/common/AppContext.h"

using namespace Qt::StringLiterals;

namespace benchsupport {

ui::Answer BenchDialogs::messageBox(const ui::MessageBoxRequest &request)
{
    if (answer) {
        return *answer;
    }
    // Without a set answer, Yes/No boxes (with or without Cancel) get Yes and every other kind of
    // box gets OK.
    const bool question =
        request.buttons == ui::Buttons::YesNo || request.buttons == ui::Buttons::YesNoCancel;
    return question ? ui::Answer::Yes : ui::Answer::OK;
}

QString BenchDialogs::inputBox(const ui::InputBoxRequest &)
{
    // Once the queued inputs run out, each further box returns an empty string.
    if (inputs.empty()) {
        return {};
    }
    QString a = inputs.front();
    inputs.pop_front();
    return a;
}

void startContext(const QString &programTitle, const QString &baseFolder)
{
    // An empty baseFolder falls back to the process-wide scratch folder from workDir().
    const QString base = baseFolder.isEmpty() ? workDir().path() : baseFolder;
    AppContext &ctx = AppContext::instance();
    ctx.setSettingsFolder(base + u"/settings"_s);
    ctx.start(programTitle, base + u"/program"_s);
}

} // namespace benchsupport
