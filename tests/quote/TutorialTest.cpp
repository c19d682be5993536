// The Quick Start tutorial's quote, built as the tutorial tells it, word by word, with the user's
// keys and clicks on the demo price list: File > New, File Open >>, Find, a click on the found
// row's number, Paste Selection, + Qty Column in the first empty column, the quantities typed,
// + SubT Column in the next empty column, a click on the number of the row under the items and
// + T & T. The quote ends totalled.

#include "tests/frame/FrameFixture.h"

#include "components/spread/widget/vaSpread.h"
#include "shell/common/Registry.h"
#include "tests/quote/FindTexts.h"
#include "tests/support/UserInput.h"
#include "windows/frmPreferences.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using testsupport::click;
using testsupport::FrameTest;
using namespace quotetest;

namespace {

class TutorialTest : public FrameTest {
protected:
    // Where the cell (col, row) of `grid` shows, after the user scrolled to it.
    static QPoint cell(vaSpread *grid, int col, int row)
    {
        QTableView *view = grid->view();
        const QModelIndex index = view->model()->index(row - 1, col - 1);
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
    static void clickCell(vaSpread *grid, int col, int row)
    {
        const QPoint at = cell(grid, col, row);
        click(grid->view()->viewport(), at);
    }
    // The row number at the grid's left edge; it must be in view, as the user sees it.
    static void clickRowNumber(vaSpread *grid, int row)
    {
        QWidget *numbers = grid->rowHeader();
        const QTableView *view = grid->view();
        const int y = view->visualRect(view->model()->index(row - 1, 0)).center().y();
        ASSERT_GE(y, 0) << "row " << row << " is not in view";
        ASSERT_LT(y, numbers->height()) << "row " << row << " is not in view";
        click(numbers, QPoint(numbers->width() / 2, y));
    }
};

TEST_F(TutorialTest, TheTutorialsStepsBuildATotalledQuote)
{
    // A known user: no first-run window opens when the splash ends.
    Registry known;
    known.Appname = u"Varnol"_s;
    known.Section = u"UserInfo"_s;
    known.Key = u"LastName"_s;
    known.Setting = u"Brandt"_s;
    known.RegSave();
    start();
    const QString demo = programPath(u"VDemo.VSF"_s);
    ASSERT_TRUE(QFile::copy(testsupport::shippedSource(u"VDemo.VSF"_s), demo));
    // Step 2 of the tutorial: the taxes are set in the preferences.
    frmPreferences &preferences = frmPreferences::instance();
    preferences.Text1()->setText(u"GST"_s);
    preferences.Combo1()->setEditText(u"7"_s);

    // File > New.
    ASSERT_TRUE(testsupport::activateWindow(&mainForm()));
    testsupport::pressKey(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(openNumbers().size(), 2);
    frmVDoc *w = child(activeNumber());
    ASSERT_NE(w, nullptr);
    vaSpread *master = w->vaSpread1();
    vaSpread *quote = w->vaSpread2();

    // File Open >>, the demo price list.
    dialogs.expectOpenFile(demo);
    click(w->cmdFileOpen());
    ASSERT_EQ(master->LastDataRow(), 32);

    // Find, 1, the part number; the row number of the framed row; Paste Selection.
    const QStringList parts{u"APL-1140"_s, u"SW-4305"_s, u"AV-2110"_s};
    for (const QString &part : parts) {
        SCOPED_TRACE(part.toStdString());
        dialogs.expectInput(kChoosePrompt, u"Choose Search Method"_s, u"1"_s);
        dialogs.expectInput(kSpecificPrompt, u"Specific Search For Record"_s, part);
        click(w->cmdFind());
        const int found = master->ActiveRow();
        ASSERT_EQ(master->sheet()->text(2, found), part);
        // The found cell is framed, in view, although the grid does not have the focus.
        QTableView *view = master->view();
        const QRect framed = view->visualRect(view->currentIndex());
        ASSERT_TRUE(view->viewport()->rect().contains(framed)) << "the found row is out of view";
        const QImage shown = view->viewport()->grab().toImage();
        EXPECT_EQ(shown.pixelColor(framed.left() + 1, framed.center().y()),
                  view->palette().color(QPalette::Active, QPalette::Highlight));
        clickRowNumber(master, found);
        click(w->cmdPasteSelection());
    }
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(quote->sheet()->text(2, r), parts[r - 1]);
    }

    // + Qty Column in row 1 of the first empty column after RetailPrice; the quantities typed.
    ASSERT_EQ(quote->sheet()->text(18, 0), u"RetailPrice"_s);
    clickCell(quote, 19, 1);
    click(w->cmdAddQtyColumn());
    ASSERT_EQ(quote->sheet()->text(19, 0), u"Qty"_s);
    for (const auto &[row, qty] : {std::pair{1, u"2"_s}, std::pair{2, u"1"_s}, std::pair{3, u"3"_s}}) {
        clickCell(quote, 19, row);
        testsupport::typeText(qty);
        testsupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(quote->sheet()->text(19, row), qty);
    }

    // + SubT Column in row 1 of the empty column right of Qty.
    clickCell(quote, 20, 1);
    click(w->cmdAddSubTC());
    ASSERT_EQ(quote->sheet()->text(20, 0), u"SubTotal"_s);

    // + T & T on the row under the last item, selected by its row number.
    clickRowNumber(quote, 4);
    click(w->cmdAddTandT());

    // The ProductLine column went; the amounts stand in the SubTotal column, now column 19.
    // 2 x 35.67 + 1 x 193.10 (112.00 at a 42 % margin) + 3 x 336.92 = 1275.20; 7 % of it is 89.264.
    const spread::Sheet &q = *quote->sheet();
    const QStringList labels{parts[0], parts[1],   parts[2],        u"TOTAL COST"_s,
                             u"GST"_s, u"S & H"_s, u"GRAND TOTAL"_s};
    const QStringList amounts{u"71.34"_s, u"193.10"_s, u"1010.76"_s, u"1275.20"_s,
                              u"89.26"_s, u"0.00"_s,   u"$1364.46"_s};
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(q.text(1, r), labels[r - 1]) << r;
        EXPECT_EQ(q.text(19, r), amounts[r - 1]) << r;
    }
    EXPECT_EQ(q.text(19, 0), u"SubTotal"_s);
}

} // namespace
