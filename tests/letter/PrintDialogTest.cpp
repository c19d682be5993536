#include "letter/PrintModule.h"
#include "letter/newPrint.h"
#include "tests/letter/LetterFixture.h"
#include "tests/support/PdfReader.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using namespace lettertest;
using letter::newPrint;

namespace {

QString cm(double twips)
{
    return QString::number(twips / 567.0, 'f', 2);
}

class PrintDialog : public LetterTest {
protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        letter::printBlock() = richtext::PrintBlock{0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    // A letter of `pages` pages at the default page size, each page starting with "Page n".
    void makeLetter(int pages)
    {
        QString rtf;
        for (int p = 1; p <= pages; ++p) {
            if (p > 1) {
                rtf += u"\\page "_s;
            }
            rtf += u"Page "_s + QString::number(p) + u" of the letter.\\par Second line.\\par "_s;
        }
        ASSERT_TRUE(letterText().InsertRtf(rtf));
    }
    // Runs `steps` in the print dialog opened from File > Print.
    void inPrintDialog(const std::function<void(newPrint &)> &steps)
    {
        bool ran = false;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<newPrint *>(modal);
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
            ran = true;
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        trigger(u"mnuFilePrint"_s);
        EXPECT_TRUE(ran);
        EXPECT_EQ(letter::PrintedControl(), nullptr);
    }
};

TEST_F(PrintDialog, OpensWithThePrintersMarginsAndTheLettersTextArea)
{
    makeLetter(1);
    inPrintDialog([&](newPrint &d) {
        const richtext::PageGeometry &paper = d.paper();
        ASSERT_GT(paper.PaperWidth, 0);
        EXPECT_EQ(d.windowTitle(), u"Print"_s);
        EXPECT_TRUE(d.OptionAll()->isChecked());
        EXPECT_EQ(d.Text1()->text(), u"1"_s);
        EXPECT_EQ(d.Text2()->text(), u"-1"_s);
        EXPECT_FALSE(d.Text1()->isEnabled());
        // Before the first print the text stands where the letter's own margins put it.
        const richtext::PageSetup setup = letterText().pageSetup();
        EXPECT_EQ(d.Text3()->text(), cm(setup.marginLeft));
        EXPECT_EQ(d.Text4()->text(), cm(setup.marginTop));
        EXPECT_EQ(d.Text5()->text(), cm(paper.PaperWidth - setup.marginLeft - letterText().DocWidth()));
        EXPECT_EQ(d.Text6()->text(), cm(paper.PaperHeight - setup.marginTop - letterText().PageHeight()));
        EXPECT_FALSE(d.Command5()->isVisible());
        d.OptionPages()->click();
        EXPECT_TRUE(d.Text1()->isEnabled());

        // Margins below the printer's minimum, negative or not numbers become that minimum.
        d.Text3()->setText(u"abc"_s);
        d.Text4()->setText(u"-2"_s);
        d.Text5()->setText(u"2.5"_s);
        EXPECT_TRUE(d.Command5()->isVisible());
        QTest::mouseClick(d.Command5(), Qt::LeftButton);
        EXPECT_EQ(d.Text3()->text(), cm(paper.OffsetLeft));
        EXPECT_EQ(d.Text4()->text(), cm(paper.OffsetTop));
        EXPECT_EQ(d.Text5()->text(), u"2.50"_s);
        EXPECT_FALSE(d.Command5()->isVisible());
        EXPECT_EQ(letter::printBlock().TextWidth,
                  paper.PaperWidth - qRound(d.Text3()->text().toDouble() * 567) - 1418);
    });
    // The left and top margins read are offered again at the next opening.
    const richtext::PrintBlock kept = letter::printBlock();
    inPrintDialog(
        [&](newPrint &d) { EXPECT_EQ(d.Text3()->text(), cm(d.paper().OffsetLeft + kept.TextLeft)); });
}

TEST_F(PrintDialog, ViewChecksThePageRangeAndPagesThroughThePreview)
{
    makeLetter(3);
    inPrintDialog([&](newPrint &d) {
        d.OptionPages()->click();
        const struct {
            const char *from, *to;
            QLineEdit *(newPrint::*box)() const;
            const char *corrected;
        } refused[] = {{"5", "-1", &newPrint::Text1, "3"},
                       {"0", "-1", &newPrint::Text1, "1"},
                       {"3", "2", &newPrint::Text2, "3"},
                       {"1", "-5", &newPrint::Text2, "-1"}};
        int beeps = dialogs.beeps;
        for (const auto &r : refused) {
            SCOPED_TRACE(std::string(r.from) + ".." + r.to);
            d.Text1()->setText(QString::fromLatin1(r.from));
            d.Text2()->setText(QString::fromLatin1(r.to));
            QTest::mouseClick(d.btnView(), Qt::LeftButton);
            EXPECT_EQ(dialogs.beeps, ++beeps);
            EXPECT_EQ((d.*r.box)()->text(), QString::fromLatin1(r.corrected));
            EXPECT_FALSE(d.previewFrame()->isVisible());
        }
        d.Text1()->setText(u"1"_s);
        d.Text2()->setText(u"-1"_s);
        QTest::mouseClick(d.btnView(), Qt::LeftButton);
        ASSERT_TRUE(d.previewFrame()->isVisible());
        EXPECT_EQ(d.btnView()->text(), u"<<< View"_s);
        EXPECT_EQ(d.Label7()->text(), u"Page: 1  of: 3"_s);
        QTest::mouseClick(d.Command1(), Qt::LeftButton); // Prev on the first page: nothing
        EXPECT_EQ(d.Label7()->text(), u"Page: 1  of: 3"_s);
        QTest::mouseClick(d.Command2(), Qt::LeftButton);
        QTest::mouseClick(d.Command2(), Qt::LeftButton);
        QTest::mouseClick(d.Command2(), Qt::LeftButton); // Next on the last page: nothing
        EXPECT_EQ(d.Label7()->text(), u"Page: 3  of: 3"_s);
        EXPECT_EQ(d.width() > d.previewFrame()->width(), true);

        // The full-size view: a click near the left edge scrolls fully left, and the bars reach the
        // page's far edges.
        QTest::mouseClick(d.picView(), Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_TRUE(d.fullSizeShown());
        EXPECT_EQ(d.HScroll1()->value(), 0);
        QTest::mouseClick(d.picView(), Qt::LeftButton, {}, QPoint(d.picView()->width() - 1, 1));
        EXPECT_EQ(d.HScroll1()->value(), d.HScroll1()->maximum());
        QTest::mouseClick(d.btnView(), Qt::LeftButton);
        EXPECT_FALSE(d.previewFrame()->isVisible());
        EXPECT_EQ(d.btnView()->text(), u"View >>>"_s);
    });
}

TEST_F(PrintDialog, PreviewPagesAreThePrintersPages)
{
    // A two-page letter with a letterhead on every page, opened as the user opens a letter.
    const QString path = dataPath(u"headed.rtf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\header\\pard Acme Letterhead\\par}"
               "\\pard Page 1 of the letter.\\par Second line.\\par\\page Page 2 of the letter.\\par}");
    file.close();
    window().RemoteOpen(path);
    ASSERT_EQ(window().PFileName, path);
    QImage preview;
    inPrintDialog([&](newPrint &d) {
        QTest::mouseClick(d.btnView(), Qt::LeftButton);
        preview = d.hiddenPic();
        // Print all pages, with the extra page break at the end.
        d.Check1()->setChecked(true);
        QTest::mouseClick(d.Command3(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(printedJobs().size(), 1);
    const QString pdf = printedJobs().constFirst();
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 3);
    EXPECT_TRUE(testsupport::pdfText(pdf, 1).contains(u"Page 1 of the letter."_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, 2).contains(u"Page 2 of the letter."_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, 1).contains(u"Acme Letterhead"_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, 2).contains(u"Acme Letterhead"_s));
    // The preview drew the page's text where the printer put it: something dark in the text area.
    ASSERT_FALSE(preview.isNull());
    bool ink = false;
    for (int y = 0; y < preview.height() && !ink; y += 2) {
        for (int x = 0; x < preview.width() && !ink; x += 2) {
            ink = qGray(preview.pixel(x, y)) < 128;
        }
    }
    EXPECT_TRUE(ink);
}

TEST_F(PrintDialog, HeadersAndFootersStandWhereTheLetterPutsThemWhateverTheMarginsPrintedWith)
{
    // Two letters with their header and footer 1134 and 1000 twips from the paper's edges; the
    // first is printed with its text 3 cm lower than its own margin, the second with the margins
    // the dialog then offers (the first letter's).
    auto open = [&](const QString &name, const char *pageSetup, const char *header) {
        const QString path = dataPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}") + pageSetup +
                   "{\\header\\pard " + header + "\\par}{\\footer\\pard Footnotice\\par}\\pard Body\\par}");
        file.close();
        window().RemoteOpen(path);
        EXPECT_EQ(window().PFileName, path);
    };
    auto print = [&](double topCm) {
        inPrintDialog([&](newPrint &d) {
            if (topCm > 0) {
                d.Text4()->setText(QString::number(topCm, 'f', 2));
            }
            QTest::mouseClick(d.Command3(), Qt::LeftButton);
        });
        return printedJobs().constLast();
    };
    const struct {
        const char *name, *pageSetup, *header;
        double topCm; // 0: as the dialog offers
    } letters[] = {
        {"first.rtf", "\\margt1440\\margb1440\\headery1134\\footery1000", "Firsthead", 1440 / 567.0 + 3},
        {"second.rtf", "\\margt2000\\margb1440\\headery1134\\footery1000", "Secondhead", 0},
    };
    for (const auto &letter : letters) {
        SCOPED_TRACE(letter.name);
        open(QString::fromLatin1(letter.name), letter.pageSetup, letter.header);
        const QString pdf = print(letter.topCm);
        const QRectF header = testsupport::pdfWordBox(pdf, 1, QString::fromLatin1(letter.header));
        const QRectF footer = testsupport::pdfWordBox(pdf, 1, u"Footnotice"_s);
        const QRectF body = testsupport::pdfWordBox(pdf, 1, u"Body"_s);
        ASSERT_FALSE(header.isEmpty());
        ASSERT_FALSE(footer.isEmpty());
        // A line's box starts within 2 points of its top; the footer's ends as far above its bottom.
        EXPECT_NEAR(header.top(), 1134 / 20.0, 2.5);
        EXPECT_NEAR(footer.bottom(), 792 - 1000 / 20.0, 2.5);
        EXPECT_GT(body.top(), 1440 / 20.0 + 3 * 28.3 - 2.5) << "the text stands where the dialog put it";
    }
}

TEST_F(PrintDialog, MarginsWiderThanThePaperAreRefusedAndARangePastTheEndPrintsNothing)
{
    makeLetter(1);
    const int width = letterText().DocWidth();
    inPrintDialog([&](newPrint &d) {
        const richtext::PrintBlock before = letter::printBlock();
        d.Text3()->setText(u"15"_s);
        d.Text5()->setText(u"15"_s);
        const int beeps = dialogs.beeps;
        QTest::mouseClick(d.Command6(), Qt::LeftButton); // Store Page Size
        QTest::mouseClick(d.btnView(), Qt::LeftButton);
        QTest::mouseClick(d.Command3(), Qt::LeftButton);
        EXPECT_EQ(dialogs.beeps, beeps + 3);
        EXPECT_EQ(letter::printBlock().TextWidth, before.TextWidth);
        EXPECT_TRUE(d.isVisible());

        d.Text3()->setText(u"2"_s);
        d.Text5()->setText(u"2"_s);
        d.OptionPages()->click();
        d.Text1()->setText(u"4"_s);
        QTest::mouseClick(d.Command3(), Qt::LeftButton);
        EXPECT_EQ(dialogs.beeps, beeps + 4);
        EXPECT_EQ(d.Text1()->text(), u"1"_s);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(printedJobs().isEmpty());
    EXPECT_EQ(letterText().DocWidth(), width);
}

} // namespace
