/*
 * A modal print dialog for the letter, with a settings panel and an optional preview panel to its
 * right. Margins are typed in centimetres and pass through CheckIndents, which raises any value
 * below the printer's unprintable strip, then ReadPrintSettings, which turns them into twips in
 * the shared print block from printBlock(); pageRange then adds the zero-based page range. Print
 * and the preview both call PrintLetterPages with that block, flipping its Preview flag, and the
 * preview reads DocLastPage back after drawing. The dialog has no layout: panels are placed by
 * hand, and fitNarrow or fitWide sizes the window to one or both.
 */
#include "letter/newPrint.h"

#include "components/basic/Numbers.h"
#include "components/printing/PrintService.h"
#include "components/richtext/RichTextControl.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "letter/PrintModule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace letter {

namespace {

// 1440 twips per inch divided by 2.54 cm per inch, rounded.
constexpr int TwipsPerCm = 567;
constexpr int TwipsPerPixel = 15; // the preview's pages are drawn at 96 pixels per inch
constexpr int PaperInset = 8;     // the one-third paper's place in the preview frame
// The shadow's offset in pixels; it also widens the preview frame by this much.
constexpr int ShadowSize = 4;

// The text every margin box is given; boxNumber reads it back.
QString cm(double value)
{
    return basic::fixedText(value, 2);
}

// The number a margin or page box begins with ("." is the decimal point; no number reads as 0).
double boxNumber(const QLineEdit *box)
{
    return basic::leadingNumber(box->text());
}

// Rounds to the nearest pixel: 1440 twips give 96 pixels, 4080 give 272.
int twipsToPixels(double twips)
{
    return int(std::lround(twips / TwipsPerPixel));
}

// Clamps to the qint16 range before narrowing, so a typed 99999 becomes 32767 instead of wrapping.
qint16 toPage(double value)
{
    return qint16(std::clamp<double>(basic::roundHalfEven(value), -32768, 32767));
}

} // namespace

// A page picture: the one-third view (the page shrunk to the widget) or the full-size view.
class PagePicture final : public QWidget {
public:
    // With shrink the image is stretched to fill the widget; without it the image is drawn at its
    // own size from the top-left and can overhang the widget.
    PagePicture(QWidget *parent, bool shrink) : QWidget(parent), m_shrink(shrink)
    {
        // paintEvent fills the whole widget white first, so Qt can skip clearing the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Set by RenderPreviewPage; while it is null the widget shows plain white.
    QImage image;
    // Called on mouse release with the point in this widget's coordinates; the small view uses it
    // to open the full-size view, the full view uses it to close.
    std::function<void(const QPoint &)> clicked;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (image.isNull()) {
            return;
        }
        // Smoothing only matters here, where the full-size page is scaled down to a third.
        if (m_shrink) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(rect(), image);
        } else {
            p.drawImage(0, 0, image);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (clicked) {
            clicked(event->position().toPoint());
        }
    }

private:
    bool m_shrink;
};

namespace {

// The paper at a third of its size, with its shadows and the marks of the text's edges.
class PaperView final : public QWidget {
public:
    // `paper` is the paper at one third, in pixels.
    PaperView(QWidget *parent, const QSize &paper) : QWidget(parent), m_paper(paper) {}
    QRect marks; // x of the left and right edges, y of the top and bottom edges (paper pixels)
    bool showMarks = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QRect paper(PaperInset, PaperInset, m_paper.width(), m_paper.height());
        // The grey shadow is drawn first at an offset, so the paper drawn over it leaves only a
        // strip on the right and bottom.
        p.fillRect(paper.translated(ShadowSize, ShadowSize), QColor(128, 128, 128));
        p.fillRect(paper, QColor(255, 255, 128));
        p.setPen(QColor(96, 96, 96));
        // Shrunk by one pixel so the outline falls inside the paper's rectangle and not on the
        // shadow.
        p.drawRect(paper.adjusted(0, 0, -1, -1));
        if (showMarks) {
            p.setPen(QPen(Qt::black, 1));
            // The marks are relative to the paper's top-left, so the paper's place in the frame is
            // added.
            const int left = paper.left() + marks.left();
            const int right = paper.left() + marks.right();
            const int top = paper.top() + marks.top();
            const int bottom = paper.top() + marks.bottom();
            // Ticks run from 6 px outside to 2 px inside the edge: the left and right text edges
            // on the top border, the top and bottom on the left border.
            p.drawLine(left, paper.top() - 6, left, paper.top() + 2);
            p.drawLine(right, paper.top() - 6, right, paper.top() + 2);
            p.drawLine(paper.left() - 6, top, paper.left() + 2, top);
            p.drawLine(paper.left() - 6, bottom, paper.left() + 2, bottom);
        }
    }

private:
    QSize m_paper;
};

} // namespace

newPrint::newPrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"newPrint"_s);
    setWindowTitle(u"Print"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // 1. The paper of the default printer.
    m_paper = richtext::defaultPrinterPaper();
    // The unprintable strip on the right: e.g. 12240 paper width − 11520 printable − 360 left
    // offset = 360 twips; never below 0.
    m_offsetRight = std::max(0, m_paper.PaperWidth - m_paper.PrintableWidth - m_paper.OffsetLeft);
    m_offsetBottom = std::max(0, m_paper.PaperHeight - m_paper.PrintableHeight - m_paper.OffsetTop);

    // Settings come first: buildPreview copies Print's height and places itself right of
    // m_settings.
    buildSettings();
    buildPreview();
    // The preview stays hidden until View opens it.
    m_previewFrame->hide();

    // 4.-6. The range and the margins as the print block and the letter last left them.
    m_from->setText(u"1"_s);
    // pageRange keeps −1 as "to the last page".
    m_to->setText(u"-1"_s);
    m_to->setToolTip(u"-1 prints to the letter's last page"_s);
    // The print block outlives this dialog, so the boxes start from the margins of the last print
    // in this run.
    richtext::PrintBlock &block = printBlock();
    richtext::RichTextControl *control = PrintedControl();
    // Without a letter control both sizes count as 0.
    const int docWidth = control != nullptr ? control->DocWidth() : 0;
    const int pageHeight = control != nullptr ? control->PageHeight() : 0;
    if (control != nullptr && block.TextWidth == 0) {
        // Nothing printed yet in this run: the text stands where the letter's own margins put it,
        // not in the corner of the printable area.
        const richtext::PageSetup setup = control->pageSetup();
        // The letter's margin is measured from the paper edge, the block's position from the
        // printable area's edge, hence the subtraction; a margin inside the unprintable strip
        // gives 0.
        block.TextLeft = std::max(0, setup.marginLeft - m_paper.OffsetLeft);
        block.TextTop = std::max(0, setup.marginTop - m_paper.OffsetTop);
    }
    // Boxes show distances from the paper edge: offset 360 + TextLeft 774 = 1134 twips = 2 cm.
    m_left->setText(cm(double(m_paper.OffsetLeft + block.TextLeft) / TwipsPerCm));
    m_top->setText(cm(double(m_paper.OffsetTop + block.TextTop) / TwipsPerCm));
    // The right margin is what the paper's width leaves after the left edge and the letter's text
    // width; the bottom is found the same way from the page height.
    m_right->setText(
        cm(double(m_paper.PaperWidth - m_paper.OffsetLeft - block.TextLeft - docWidth) / TwipsPerCm));
    m_bottom->setText(
        cm(double(m_paper.PaperHeight - m_paper.OffsetTop - block.TextTop - pageHeight) / TwipsPerCm));
    CheckIndents();
    // Setting the box texts above fired textChanged, which shows Set, so it is hidden only
    // afterwards.
    m_set->hide();
    fitNarrow();
}

void newPrint::buildSettings()
{
    m_settings = new QFrame(this);
    m_settings->setObjectName(u"fraSettings"_s);
    auto *layout = new QVBoxLayout(m_settings);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *range = new QGroupBox(u"Print range"_s, m_settings);
    auto *rangeGrid = new QGridLayout(range);
    m_all = new QRadioButton(u"All"_s, range);
    m_all->setObjectName(u"Option1_0"_s);
    m_all->setChecked(true);
    m_pages = new QRadioButton(u"Pages"_s, range);
    m_pages->setObjectName(u"Option1_1"_s);
    m_from = new QLineEdit(range);
    m_from->setObjectName(u"Text1"_s);
    m_to = new QLineEdit(range);
    m_to->setObjectName(u"Text2"_s);
    // Both boxes stay disabled until Pages is chosen.
    for (QLineEdit *box : {m_from, m_to}) {
        box->setFixedWidth(48);
        box->setEnabled(false);
    }
    rangeGrid->addWidget(m_all, 0, 0);
    rangeGrid->addWidget(m_pages, 1, 0);
    rangeGrid->addWidget(new QLabel(u"From:"_s, range), 1, 1);
    rangeGrid->addWidget(m_from, 1, 2);
    rangeGrid->addWidget(new QLabel(u"To:"_s, range), 1, 3);
    rangeGrid->addWidget(m_to, 1, 4);
    rangeGrid->setColumnStretch(5, 1);
    // Either button's toggled signal recomputes the boxes' state from Pages alone.
    for (QRadioButton *option : {m_all, m_pages}) {
        connect(option, &QRadioButton::toggled, this, [this] {
            m_from->setEnabled(m_pages->isChecked());
            m_to->setEnabled(m_pages->isChecked());
        });
    }
    layout->addWidget(range);

    auto *margins = new QGroupBox(u"Indents  (cm)"_s, m_settings);
    auto *marginGrid = new QGridLayout(margins);
    // Each margin box sits in column 2·column+1 with its label to its left; any edit shows Set so
    // the new margins can be applied.
    auto box = [&](const QString &name, const QString &label, int row, int column) {
        auto *edit = new QLineEdit(margins);
        edit->setObjectName(name);
        edit->setFixedWidth(56);
        auto *text = new QLabel(label, margins);
        text->setBuddy(edit);
        marginGrid->addWidget(text, row, column * 2);
        marginGrid->addWidget(edit, row, column * 2 + 1);
        connect(edit, &QLineEdit::textChanged, this, [this] { m_set->show(); });
        return edit;
    };
    m_set = new QPushButton(u"Set"_s, margins);
    m_set->setObjectName(u"Command5"_s);
    m_left = box(u"Text3"_s, u"Left:"_s, 0, 0);
    m_right = box(u"Text5"_s, u"Right:"_s, 1, 0);
    m_top = box(u"Text4"_s, u"Top:"_s, 0, 1);
    m_bottom = box(u"Text6"_s, u"Bottom:"_s, 1, 1);
    // Set spans both margin rows in the column right of the boxes.
    marginGrid->addWidget(m_set, 0, 4, 2, 1, Qt::AlignVCenter);
    marginGrid->setColumnStretch(4, 1);
    connect(m_set, &QPushButton::clicked, this, &newPrint::setMargins);
    layout->addWidget(margins);

    m_store = new QPushButton(u"Store Page Size in Document"_s, m_settings);
    m_store->setObjectName(u"Command6"_s);
    m_store->setAutoDefault(false);
    connect(m_store, &QPushButton::clicked, this, &newPrint::storePageSize);
    layout->addWidget(m_store);
    m_check1 = new QCheckBox(u"Last Page Problem Correction"_s, m_settings);
    m_check1->setObjectName(u"Check1"_s);
    layout->addWidget(m_check1);

    auto *buttons = new QHBoxLayout();
    m_print = new QPushButton(u"Print"_s, m_settings);
    m_print->setObjectName(u"Command3"_s);
    m_cancel = new QPushButton(u"Cancel"_s, m_settings);
    m_cancel->setObjectName(u"Command4"_s);
    m_view = new QPushButton(u"View >>>"_s, m_settings);
    m_view->setObjectName(u"btnView"_s);
    // View is the one default button: the loop below removes auto-default from Print, Cancel and
    // Set, so Enter in a box toggles the preview.
    m_view->setDefault(true);
    for (QPushButton *b : {m_print, m_cancel, m_set}) {
        b->setAutoDefault(false);
    }
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_view);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &newPrint::print);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QPushButton::clicked, this, &newPrint::view);

    m_settings->adjustSize();
    // The panel is fixed at least 300 px wide; fitNarrow and the preview's position are derived
    // from this size.
    m_settings->setFixedSize(std::max(300, m_settings->sizeHint().width()), m_settings->sizeHint().height());
    m_settings->move(8, 8);
}

void newPrint::buildPreview()
{
    // The whole paper at a third: 12240 twips / 3 = 4080 twips = 272 px.
    const QSize paper(twipsToPixels(m_paper.PaperWidth / 3.0), twipsToPixels(m_paper.PaperHeight / 3.0));
    m_previewFrame = new QFrame(this);
    m_previewFrame->setObjectName(u"fraPreview"_s);
    m_prev = new QPushButton(u"Prev Page"_s, m_previewFrame);
    m_prev->setObjectName(u"Command1"_s);
    m_next = new QPushButton(u"Next Page"_s, m_previewFrame);
    m_next->setObjectName(u"Command2"_s);
    m_label7 = new QLabel(m_previewFrame);
    m_label7->setObjectName(u"Label7"_s);
    for (QPushButton *b : {m_prev, m_next}) {
        b->setAutoDefault(false);
        // Prev and Next match the height of Print.
        b->setFixedHeight(m_print->sizeHint().height());
    }
    m_prev->move(PaperInset, 0);
    m_prev->adjustSize();
    m_next->adjustSize();
    m_next->move(m_prev->geometry().right() + 6, 0);
    m_label7->setGeometry(m_next->geometry().right() + 10, 0, 140, m_prev->height());
    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(+1); });

    // The paper view begins 6 px below the page buttons.
    const int top = m_prev->height() + 6;
    auto *view = new PaperView(m_previewFrame, paper);
    view->setObjectName(u"PageView"_s);
    // Room for the paper, the inset on both sides and the shadow.
    view->setGeometry(0, top, paper.width() + 2 * PaperInset + ShadowSize,
                      paper.height() + 2 * PaperInset + ShadowSize);
    m_pageView = view;
    m_picView = new PagePicture(view, true);
    m_picView->setObjectName(u"picView"_s);
    // The small picture covers only the printable area, placed by the unprintable offsets, all at
    // a third.
    m_picView->setGeometry(PaperInset + twipsToPixels(m_paper.OffsetLeft / 3.0),
                           PaperInset + twipsToPixels(m_paper.OffsetTop / 3.0),
                           twipsToPixels(m_paper.PrintableWidth / 3.0),
                           twipsToPixels(m_paper.PrintableHeight / 3.0));
    m_picView->clicked = [this](const QPoint &point) { openFullSize(point); };

    // The full-size view covers the paper, with its scroll bars along the top and the left.
    const QRect inner(PaperInset, PaperInset, paper.width(), paper.height());
    m_hScroll = new QScrollBar(Qt::Horizontal, view);
    m_hScroll->setObjectName(u"HScroll1"_s);
    m_vScroll = new QScrollBar(Qt::Vertical, view);
    m_vScroll->setObjectName(u"VScroll1"_s);
    // One bar thickness, taken from the horizontal bar, is used for both bars.
    const int bar = m_hScroll->sizeHint().height();
    m_hScroll->setGeometry(inner.left(), inner.top(), inner.width(), bar);
    // The vertical bar begins below the horizontal one so they do not overlap.
    m_vScroll->setGeometry(inner.left(), inner.top() + bar, bar, inner.height() - bar);
    m_full = new PagePicture(view, false);
    m_full->setObjectName(u"hiddenPic"_s);
    m_full->clicked = [this](const QPoint &) { closeFullSize(); };
    // The printable area at full size; RenderPreviewPage sizes its drawing from this.
    m_full->resize(twipsToPixels(m_paper.PrintableWidth), twipsToPixels(m_paper.PrintableHeight));
    for (QScrollBar *s : {m_hScroll, m_vScroll}) {
        s->setSingleStep(20);
        s->setPageStep(100);
        connect(s, &QScrollBar::valueChanged, this, &newPrint::placeFullSize);
    }
    // Scrolling stops when the picture's far edge meets the far edge of the visible area, which is
    // the inner paper less the bar thickness.
    m_hScroll->setMaximum(std::max(0, m_full->width() - (inner.width() - bar)));
    m_vScroll->setMaximum(std::max(0, m_full->height() - (inner.height() - bar)));
    closeFullSize();

    m_previewFrame->setFixedSize(view->width(), top + view->height());
    m_previewFrame->move(m_settings->geometry().right() + 12, 8);
}

void newPrint::fitNarrow()
{
    // 8 px around the settings panel, matching its place at (8, 8).
    setFixedSize(m_settings->width() + 16, m_settings->height() + 16);
}

void newPrint::fitWide()
{
    // Wide enough to reach the preview's right edge plus 8 px, as tall as the taller panel plus 16
    // px.
    setFixedSize(m_previewFrame->geometry().right() + 8,
                 std::max(m_settings->height(), m_previewFrame->height()) + 16);
}

void newPrint::CheckIndents()
{
    // Minimums in the order left, top, right, bottom, matching `boxes`: e.g. an offset of 360
    // twips ≈ 0.63 cm.
    const double minimum[] = {double(m_paper.OffsetLeft) / TwipsPerCm, double(m_paper.OffsetTop) / TwipsPerCm,
                              double(m_offsetRight) / TwipsPerCm, double(m_offsetBottom) / TwipsPerCm};
    QLineEdit *boxes[] = {m_left, m_top, m_right, m_bottom};
    for (int i = 0; i < 4; ++i) {
        const double v = boxNumber(boxes[i]);
        // A number below the unprintable strip, or a negative one, is replaced by the minimum; any
        // other is rewritten in cm's format. Each rewrite fires textChanged and shows Set.
        boxes[i]->setText(cm(v >= minimum[i] && v >= 0 ? v : minimum[i]));
    }
}

bool newPrint::ReadPrintSettings()
{
    const auto twips = [](double centimetres) {
        return qint32(basic::roundHalfEven(centimetres * TwipsPerCm));
    };
    const qint32 left = twips(boxNumber(m_left));
    const qint32 top = twips(boxNumber(m_top));
    // The text's width is what the paper leaves between the margins: 12240 − 1134 − 1134 = 9972
    // twips.
    const qint32 width = m_paper.PaperWidth - left - twips(boxNumber(m_right));
    const qint32 height = m_paper.PaperHeight - top - twips(boxNumber(m_bottom));
    // Margins that leave no room for a line of the letter are refused: no page size of zero or
    // below reaches the page layout or the letter.
    richtext::RichTextControl *control = PrintedControl();
    // Without a letter control the least size is 1 twip.
    const int least = control != nullptr ? richtext::minimumTextArea(*control) : 1;
    // Width must be at least twice the least size, height at least once; on refusal the block is
    // left untouched.
    if (width < 2 * least || height < least) {
        ui::beep();
        return false;
    }
    richtext::PrintBlock &block = printBlock();
    // The block measures from the printable area's corner, not the paper's edge.
    block.TextLeft = left - m_paper.OffsetLeft;
    block.TextTop = top - m_paper.OffsetTop;
    block.TextWidth = width;
    block.TextHeight = height;
    return true;
}

void newPrint::pageRange()
{
    richtext::PrintBlock &block = printBlock();
    if (m_all->isChecked()) {
        block.FirstPage = 0;
        block.LastPage = -1;
        return;
    }
    // The boxes count pages from 1, the block from 0: From 3 To 5 gives 2 and 4. A To of −1 stays
    // −1, and a To of 0 also becomes −1.
    block.FirstPage = toPage(boxNumber(m_from) - 1);
    const qint16 to = toPage(boxNumber(m_to));
    block.LastPage = to == -1 ? qint16(-1) : qint16(to - 1);
}

void newPrint::print()
{
    // Order matters: boxes are corrected, then read into the block, and the range added last.
    CheckIndents();
    if (!ReadPrintSettings()) {
        return;
    }
    richtext::PrintBlock &block = printBlock();
    block.DocLastPage = 0;
    pageRange();
    richtext::RichTextControl *control = PrintedControl();
    // A range that begins after the letter's end prints nothing (not even an empty page).
    const int pages =
        control != nullptr ? richtext::pageCount(*control, block.TextWidth, block.TextHeight) : 0;
    // E.g. a 3-page letter with From 5: FirstPage 4 > 2, so From becomes 3 and nothing prints; an
    // empty letter sets From to 1.
    if (block.FirstPage > pages - 1) {
        ui::beep();
        m_from->setText(QString::number(std::max(1, pages)));
        m_from->setFocus();
        return;
    }
    block.Preview = 0;
    printing::PrintService &service = printing::PrintService::instance();
    std::unique_ptr<QPrinter> printer = service.newPrinter(u"Letter"_s);
    // With no printer nothing is printed, yet the dialog still closes with accept below.
    if (printer != nullptr) {
        QPainter painter;
        if (painter.begin(printer.get())) {
            PrintLetterPages(this, &painter);
            // With the check box on, a blank page is added after the letter.
            if (m_check1->isChecked()) {
                printer->newPage();
            }
            painter.end();
            // A painter that cannot begin discards the job instead of finishing it.
            service.jobFinished(*printer);
        } else {
            service.discardJob(*printer);
        }
    }
    accept();
}

void newPrint::view()
{
    // A second press of View only hides the preview and narrows the dialog.
    if (m_previewOpen) {
        m_previewOpen = false;
        m_view->setText(u"View >>>"_s);
        m_previewFrame->hide();
        fitNarrow();
        return;
    }
    CheckIndents();
    if (!ReadPrintSettings()) {
        return;
    }
    pageRange();
    // Drawing comes before the checks because they compare against DocLastPage as the drawing
    // leaves it.
    RenderPreviewPage();
    richtext::PrintBlock &block = printBlock();
    auto refuse = [](QLineEdit *box, const QString &value) {
        ui::beep();
        box->setText(value);
        box->setFocus();
    };
    // E.g. a 2-page letter (DocLastPage 1) with From 4: From becomes 2.
    if (block.FirstPage > block.DocLastPage) {
        refuse(m_from, QString::number(block.DocLastPage + 1));
        return;
    }
    if (block.FirstPage < 0) {
        refuse(m_from, u"1"_s);
        return;
    }
    // A To before From is raised to From; a To of 2 with From 4 becomes 4.
    if (block.LastPage >= 0 && block.LastPage < block.FirstPage) {
        refuse(m_to, QString::number(block.FirstPage + 1));
        return;
    }
    // E.g. To −3 gives LastPage −4, so the box is reset to −1.
    if (block.LastPage < -1) {
        refuse(m_to, u"-1"_s);
        return;
    }
    m_previewOpen = true;
    m_view->setText(u"<<< View"_s);
    m_previewFrame->show();
    fitWide();
}

void newPrint::RenderPreviewPage()
{
    const ui::WaitCursor wait;
    // The full-size view is closed because its picture is about to change.
    closeFullSize();
    richtext::PrintBlock &block = printBlock();
    // Preview is −1 only while the page is drawn for the preview; it is set back to 0 at the end.
    block.Preview = -1;
    block.DocLastPage = 0;
    // A fresh white image the size of the full-size view, so the previous page does not show
    // through.
    m_hiddenPic = QImage(m_full->size(), QImage::Format_RGB32);
    m_hiddenPic.fill(Qt::white);
    {
        QPainter painter(&m_hiddenPic);
        PrintLetterPages(this, &painter);
    }
    // Both numbers are shown counting from 1.
    m_label7->setText(u"Page:"_s + basic::strWhole(block.FirstPage + 1) + u"  of:"_s +
                      basic::strWhole(block.DocLastPage + 1));
    // The picture's place relative to the paper, since PaperView adds the inset back.
    const QRect pic = m_picView->geometry().translated(-PaperInset, -PaperInset);
    const int left = pic.left() + twipsToPixels(block.TextLeft / 3.0);
    const int top = pic.top() + twipsToPixels(block.TextTop / 3.0);
    // The text area at a third, e.g. TextLeft 774 twips adds 17 px to the picture's left.
    m_marks = QRect(QPoint(left, top), QPoint(left + twipsToPixels(block.TextWidth / 3.0),
                                              top + twipsToPixels(block.TextHeight / 3.0)));
    // m_pageView is always the PaperView made in buildPreview.
    auto *paper = static_cast<PaperView *>(m_pageView);
    paper->marks = m_marks;
    paper->showMarks = true;
    paper->update();
    m_picView->image = m_hiddenPic;
    m_picView->update();
    m_full->image = m_hiddenPic;
    m_full->update();
    block.Preview = 0;
}

void newPrint::showPage(int delta)
{
    richtext::PrintBlock &block = printBlock();
    const int page = block.FirstPage + delta;
    // Steps before the first page or past DocLastPage from the last drawing are ignored.
    if (page < 0 || page > block.DocLastPage) {
        return;
    }
    block.FirstPage = qint16(page);
    RenderPreviewPage();
}

void newPrint::openFullSize(const QPoint &point)
{
    // The click on the one-third picture, tripled, is the full-size pixel; a quarter of the small
    // picture's size is taken off so that spot does not land in the corner. E.g. (100, 200) on a
    // 240×300 picture gives 240 and 525, then clamped to the bars' ranges.
    const int h = 3 * point.x() - m_picView->width() / 4;
    const int v = 3 * point.y() - m_picView->height() / 4;
    m_hScroll->setValue(std::clamp(h, 0, m_hScroll->maximum()));
    m_vScroll->setValue(std::clamp(v, 0, m_vScroll->maximum()));
    m_hScroll->show();
    m_vScroll->show();
    m_full->show();
    // The picture goes above the small view, and the bars above the picture.
    m_full->raise();
    m_hScroll->raise();
    m_vScroll->raise();
    // Called directly because setValue emits nothing when the value is unchanged.
    placeFullSize();
}

void newPrint::closeFullSize()
{
    m_full->hide();
    m_hScroll->hide();
    m_vScroll->hide();
}

QWidget *newPrint::picView() const
{
    return m_picView;
}

bool newPrint::fullSizeShown() const
{
    return m_full->isVisible();
}

void newPrint::placeFullSize()
{
    const QRect bar = m_vScroll->geometry();
    const QRect top = m_hScroll->geometry();
    // The full-size page shows through the area right of the vertical and below the horizontal bar.
    m_full->move(bar.right() + 1 - m_hScroll->value(), top.bottom() + 1 - m_vScroll->value());
    // The mask, mapped into the picture's coordinates, limits it to the area right of the vertical
    // and below the horizontal bar.
    m_full->setMask(QRect(m_full->mapFrom(m_pageView, QPoint(bar.right() + 1, top.bottom() + 1)),
                          QSize(top.width() - bar.width(), bar.height())));
}

void newPrint::setMargins()
{
    // With the preview open, the first view() closes it and the second checks the margins and
    // redraws; a refused range leaves the preview closed.
    if (m_previewOpen) {
        view();
        view();
    } else {
        CheckIndents();
        // A refused reading beeps and leaves the block as it was.
        ReadPrintSettings();
    }
    m_set->hide();
}

// Takes the boxes as typed, without CheckIndents, and writes the resulting text area into the
// letter as its document width and page height.
void newPrint::storePageSize()
{
    if (!ReadPrintSettings()) {
        return;
    }
    if (richtext::RichTextControl *control = PrintedControl()) {
        control->setDocWidth(printBlock().TextWidth);
        control->setPageHeight(printBlock().TextHeight);
    }
}

} // namespace letter
