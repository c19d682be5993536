/*
 * Exercises the scripted dialog seam that tests use in place of real message, input and file
 * boxes. A ScriptedDialogs object holds an ordered queue of expected boxes, each with the answer
 * it gives. The ui:: calls made while it lives are matched against that queue in turn. Any
 * difference, any box not in the queue, and any expectation left unused is reported as a nonfatal
 * test failure. It also records program starts, opened URLs and beeps, and programsStart decides
 * what a start reports.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::ScriptedDialogs;

namespace {

TEST(ScriptedDialogs, AnswersBoxesInOrder)
{
    ScriptedDialogs d;
    // Each expect call returns the same object, so expectations chain. The fourth argument is the
    // title the box must show, and the last is the answer msgBox returns.
    d.expectMessage(u"Save changes?"_s, ui::Buttons::YesNoCancel, ui::Icon::Question, u"Varnol"_s,
                    ui::Answer::No)
        .expectInput(u"Hours:"_s, u"Labour"_s, u"3"_s)
        .expectOpenFile(std::nullopt);
    // No title is passed, so the box shows the program title, which the expectation above gives as
    // the default.
    EXPECT_EQ(ui::msgBox(u"Save changes?"_s, ui::Buttons::YesNoCancel, ui::Icon::Question), ui::Answer::No);
    EXPECT_EQ(ui::inputBox(u"Hours:"_s, u"Labour"_s), u"3"_s);
    EXPECT_FALSE(ui::dialogs().openFile({}).has_value());
    // done() turns true only after every queued expectation has been consumed in order.
    EXPECT_TRUE(d.done());
}

TEST(ScriptedDialogs, ABoxWithoutATitleShowsTheProgramTitle)
{
    // The title is set before the seam exists, so a box without a title of its own shows this one.
    ui::setProgramTitle(u"Pelkin"_s);
    ScriptedDialogs d;
    d.expectMessage(u"Done"_s, ui::Buttons::OK, ui::Icon::None, u"Pelkin"_s);
    ui::msgBox(u"Done"_s);
    // Restores the default title, because every other expectation in these tests relies on it.
    ui::setProgramTitle(u"Varnol"_s);
}

// The scripted seam must catch the smallest difference: a blank, a CR against CR LF, a wrong
// title, icon or button set, a box nobody expected, and a box that never came.
TEST(ScriptedDialogs, FailsOnAnyDifference)
{
    // EXPECT_NONFATAL_FAILURE wants exactly one nonfatal failure containing the given text. That
    // is why each block below differs from its expectation in one way only; here the difference is
    // a doubled blank.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectMessage(u"Do you wish to save?"_s, ui::Buttons::YesNo, ui::Icon::Question, u"Varnol"_s);
            ui::msgBox(u"Do you wish  to save?"_s, ui::Buttons::YesNo, ui::Icon::Question);
        },
        "message box text");
    // Text is compared exactly, with no line-ending normalisation, so a lone CR does not match CR
    // LF.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectMessage(u"a\r\nb"_s, ui::Buttons::OK, ui::Icon::None, u"Varnol"_s);
            ui::msgBox(u"a\rb"_s);
        },
        "message box text");
    // The box takes the program title, which is not the expected one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectMessage(u"x"_s, ui::Buttons::OK, ui::Icon::None, u"frmMain.QueryUnload"_s);
            ui::msgBox(u"x"_s);
        },
        "title of message box");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectMessage(u"x"_s, ui::Buttons::OK, ui::Icon::Critical, u"Varnol"_s);
            ui::msgBox(u"x"_s);
        },
        "icon of message box");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectMessage(u"x"_s, ui::Buttons::YesNo, ui::Icon::None, u"Varnol"_s);
            ui::msgBox(u"x"_s, ui::Buttons::YesNoCancel);
        },
        "buttons of message box");
    // An empty queue makes any box a surprise.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            ui::msgBox(u"surprise"_s);
        },
        "Unexpected message box");
    // The failure comes when d goes out of scope with its expectation still queued.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectMessage(u"never shown"_s, ui::Buttons::OK, ui::Icon::None, u"Varnol"_s);
        },
        "never came");
    // A box of the wrong kind is reported with both kinds named, even when the text matches.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expectInput(u"Name"_s, u"Varnol"_s, u"x"_s);
            ui::msgBox(u"Name"_s);
        },
        "Expected a input box but a message box came");
}

TEST(ScriptedDialogs, RecordsDesktopServices)
{
    ScriptedDialogs d;
    // With programsStart false, startProgram returns false, yet the start is still recorded (the
    // size check below is 1).
    d.programsStart = false;
    EXPECT_FALSE(ui::dialogs().startProgram(u"/usr/bin/true"_s, {}));
    EXPECT_TRUE(ui::dialogs().openUrl(QUrl(u"mailto:a@b.c"_s)));
    ui::beep();
    ASSERT_EQ(d.startedPrograms.size(), 1);
    EXPECT_EQ(d.startedPrograms.front().first, u"/usr/bin/true"_s);
    EXPECT_EQ(d.openedUrls.front().scheme(), u"mailto"_s);
    EXPECT_EQ(d.beeps, 1);
}

} // namespace
