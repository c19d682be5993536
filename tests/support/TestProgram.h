#pragma once

#include "tests/support/ScriptedDialogs.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

// A program run in-process: a temporary program folder, a settings store of its own (never the
// user's), a fixed clock, scripted dialogs and captured print jobs.
class ProgramTest : public ::testing::Test {
protected:
    // Gives the context `title` ("Varnol" or "Pelkin") on a fresh temporary program folder.
    void SetUp() override;
    void TearDown() override;

    void startAs(const QString &title);

    QString programFolder() const;
    QString programPath(const QString &relative) const;
    // Captured print jobs (PDF files), oldest first.
    QStringList printedJobs() const;

    // The fixed "now" of the test's clock.
    static QDateTime fixedNow();

    // Points the settings store at a folder that no writer can make, not even one with every
    // right: its parent is a file. Every settings write then fails with "Not a directory".
    void makeSettingsUnwritable();
    // The message of a settings write of "Varnol" that failed for `reason`, with what the window
    // says after it.
    static QString settingsFailure(const QString &reason, const QString &after = {});

    ScriptedDialogs dialogs;
    QTemporaryDir tempDir;
};

// The build's program folder (programs, libraries and shipped files) and the source tree.
QString buildProgramFolder();
QString sourceFolder();
// A file shipped with the programs, in the build's program folder.
QString shippedSource(const QString &name);

} // namespace testsupport
