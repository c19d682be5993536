// The quote window on its own: no main window, only the program state and fakes of the ports it
// uses. What it offers the other windows (its figures) and what it asks of the main window.

#include "components/spread/Sheet.h"
#include "components/spread/widget/vaSpread.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/api/TaxesAndLabour.h"
#include "shell/common/AppContext.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QCheckBox>
#include <QPushButton>

#include <cmath>

using namespace Qt::StringLiterals;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Workspace fake that reports form 1 as both active and current and never reports the table as
// full. FileSaveAs counts its calls and returns saveAsSucceeds, so a test can make Save As fail
// (the default) or succeed.
class FakeWorkspace final : public QuoteWorkspace {
public:
    int WhatIsActiveFormNum() override { return 1; }
    bool tableFull() const override { return false; }
    bool awaitsFirstSource() const override { return false; }
    int CurrentFormNum() const override { return 1; }
    void setCurrentFormNum(int) override {}
    bool FileSaveAs() override
    {
        ++saveAsCalls;
        return saveAsSucceeds;
    }
    int OpenQuoteFile(const QString &) override { return 0; }
    void Show() override {}
    bool Unload() override { return true; }

    int saveAsCalls = 0;
    bool saveAsSucceeds = false;
};

// Preferences fake whose values() fills only labourRate, taken from the string rate. Keeping the
// rate a string lets a test feed rates that are not numbers, such as "$45". Conv1 and Conv2 return
// zero.
class FakePreferences final : public TaxesAndLabour {
public:
    TaxAndLabourValues values() override
    {
        TaxAndLabourValues v;
        v.labourRate = rate;
        return v;
    }
    double Conv1() override { return 0; }
    double Conv2() override { return 0; }

    QString rate;
};

// The two hour prompts differ in line breaks as well as wording (a lone \r here, \r\n in the
// second). expectInput needs the exact text.
const QString kHours = u"Please Enter The Number Of Hours Needed\rTo Complete The Job."_s;
const QString kHoursAgain = u"Since at least one item quoted is not InStock\r\n"
                            "Please ReEnter The Number Of Hours Needed\r\nTo Complete The Job."_s;
const QString kLaborTitle = u"Labor Cost Calculation"_s;

class QuoteFiguresTest : public testsupport::ProgramTest {
protected:
    // The fakes are registered after the base setup and live as fixture members, so every window a
    // test makes finds them through programState().
    void SetUp() override
    {
        ProgramTest::SetUp();
        programState().setPort<QuoteWorkspace>(&workspace);
        programState().setPort<TaxesAndLabour>(&preferences);
    }
    // Deletes each window the table still lists as open, so a window left open by one test is not
    // carried into the next. This runs before the base teardown.
    void TearDown() override
    {
        for (frmVDoc *w : QuoteWindowTable::instance().openWindows()) {
            delete w;
        }
        ProgramTest::TearDown();
    }

    // Quote window n of the table, made the way the main window makes one.
    frmVDoc *makeWindow()
    {
        // The free slot is made the new form number before the window is built. The window is then
        // stored in that slot and tagged and titled with it, so the first window of a test is slot
        // 1, titled VDoc1, the name the save question quotes.
        QuoteWindowTable &table = QuoteWindowTable::instance();
        const int n = table.FindFreeChild();
        table.setNewFormNum(n);
        auto *window = new frmVDoc();
        table.setChildForm(n, window);
        window->setTag(QString::number(n));
        window->setWindowTitle(u"VDoc"_s + QString::number(n));
        return window;
    }

    FakeWorkspace workspace;
    FakePreferences preferences;
};

TEST_F(QuoteFiguresTest, AnUntitledQuoteIsSavedThroughTheWorkspace)
{
    frmVDoc *w = makeWindow();
    w->quote().setChanged(true);
    const QString question =
        u"The text in the Detail Grid named VDoc1 has changed.\rDo you want to save the changes?"_s;

    // A Save As that does not happen keeps the window and its entry.
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    // Yes runs Save As, which the fake fails, so close() refuses and slot 1 stays open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(workspace.saveAsCalls, 1);
    EXPECT_FALSE(QuoteWindowTable::instance().Closed(1));

    // Without a workspace nothing can save it: it stays too.
    programState().setPort<QuoteWorkspace>(nullptr);
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    EXPECT_FALSE(w->close());

    programState().setPort<QuoteWorkspace>(&workspace);
    workspace.saveAsSucceeds = true;
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    // Once Save As succeeds the window closes, slot 1 is marked closed and figures(1) no longer
    // returns it.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(workspace.saveAsCalls, 2);
    EXPECT_TRUE(QuoteWindowTable::instance().Closed(1));
    EXPECT_EQ(programState().figures(1), nullptr);
}

TEST_F(QuoteFiguresTest, LaborCostIsTheHoursTimesTheRate)
{
    frmVDoc *w = makeWindow();
    // The window itself is the figures object the program state hands out for slot 1.
    QuoteFigures *figures = programState().figures(1);
    ASSERT_EQ(figures, static_cast<QuoteFigures *>(w));
    struct Case {
        bool changePrompt;
        QString rate;
        QString answer;
        qint64 cost; // ten-thousandths
        float hours; // LaborHours afterwards
    };
    // Worked case: 40 times 2.5 hours is 100.00, which is 1000000 ten-thousandths. 37.50 times 3
    // is 112.50, and "3 hours" is still read as 3.
    const QList<Case> cases{
        {false, u"40"_s, u"2.5"_s, 1000000, 2.5F},
        {true, u"37.50"_s, u"3 hours"_s, 1125000, 3.0F},
        {false, u"$45"_s, u"2"_s, 0, 2.0F},   // a rate that is not a number prices nothing
        {false, u"40"_s, u"abc"_s, 0, 0.0F},  // neither does an answer that is not one
        {false, u"40"_s, QString(), 0, 0.0F}, // an empty answer leaves the hours as they were
        // The amount is rounded once to cents, as the quote shows it: a half away from zero.
        {false, u"0.333"_s, u"0.5"_s, 1700, 0.5F}, // 0.1665
        {false, u"0.125"_s, u"1"_s, 1300, 1.0F},   // 0.125
        {false, u"0.03125"_s, u"1"_s, 300, 1.0F},  // 0.03125
    };
    // Each case queues exactly one answer before LaborCost, and changePrompt picks which prompt it
    // must match. The cases run in order on one window, so the empty-answer case keeps the 0 hours
    // left by "abc" before it.
    for (const Case &c : cases) {
        preferences.rate = c.rate;
        figures->setChangePrompt(c.changePrompt);
        dialogs.expectInput(c.changePrompt ? kHoursAgain : kHours, kLaborTitle, c.answer);
        EXPECT_EQ(figures->LaborCost().raw(), c.cost)
            << c.rate.toStdString() << " x " << c.answer.toStdString();
        EXPECT_EQ(figures->LaborHours(), c.hours) << c.answer.toStdString();
    }
}

TEST_F(QuoteFiguresTest, LaborCostTooLargeForAnAmountIsReported)
{
    QuoteFigures *figures = makeWindow();
    // 1e10 hours at a rate of 1e10 is 1e20, more than a 64-bit count of ten-thousandths can hold.
    // The failure is reported in a critical message and the cost comes back as zero.
    preferences.rate = u"1e10"_s;
    dialogs.expectInput(kHours, kLaborTitle, u"1e10"_s);
    dialogs.expectMessage(u"6 Overflow"_s, Buttons::OK, Icon::Critical, u"frmVDoc, LaborCost"_s);
    EXPECT_EQ(figures->LaborCost().raw(), 0);
    // The hours were taken before the amount failed.
    EXPECT_EQ(figures->LaborHours(), 1e10F);
}

TEST_F(QuoteFiguresTest, GridsAreReadPrintedAndTheSaleDisarmed)
{
    frmVDoc *w = makeWindow();
    QuoteFigures *figures = w;
    // A cell is written by first moving the grid's current column and row. sheet() reads the
    // Detail grid from vaSpread2 and the Master grid from vaSpread1, with text(column, row).
    w->vaSpread2()->setCol(1);
    w->vaSpread2()->setRow(1);
    w->vaSpread2()->setText(u"Widget"_s);
    w->vaSpread1()->setCol(2);
    w->vaSpread1()->setRow(3);
    w->vaSpread1()->setText(u"AB-100"_s);
    EXPECT_EQ(figures->sheet(QuoteGrid::Detail).text(1, 1), u"Widget"_s);
    EXPECT_EQ(figures->sheet(QuoteGrid::Master).text(2, 3), u"AB-100"_s);

    spread::PrintOptions options;
    options.header = u"Quote for Lee"_s;
    // Each printGrid call leaves one print job, read back as PDF text. The second job is printed
    // with fit set and a different header.
    figures->printGrid(QuoteGrid::Detail, options, nullptr);
    options.header = u"Price list"_s;
    options.fit = true;
    figures->printGrid(QuoteGrid::Master, options, nullptr);
    const QStringList jobs = printedJobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(testsupport::pdfText(jobs[0]).contains(u"Quote for Lee"_s));
    EXPECT_TRUE(testsupport::pdfText(jobs[0]).contains(u"Widget"_s));
    EXPECT_TRUE(testsupport::pdfText(jobs[1]).contains(u"AB-100"_s));

    w->Check1()->setChecked(true);
    w->cmdSale()->setEnabled(true);
    // disarmSale both unchecks Check1 and disables cmdSale.
    figures->disarmSale();
    EXPECT_FALSE(w->Check1()->isChecked());
    EXPECT_FALSE(w->cmdSale()->isEnabled());
}

} // namespace
