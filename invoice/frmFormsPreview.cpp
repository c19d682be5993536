/*
 * Shows held invoices in a preview window and prints them one at a time. showInvoice lays an
 * invoice out in the ViewPro control and remembers its record and number. cmdPrint_Click compares
 * those with the held queue's oldest entry and lays that entry out anew when they differ. It then
 * asks for a printer and page range, prints, removes the printed form from the queue and shows the
 * next one. The zoom bar and the page list drive the control's zoom and current page.
 */
#include "invoice/frmFormsPreview.h"

#include "components/basic/BasicError.h"
#include "components/pages/ViewPro.h"
#include "components/printing/PrintService.h"
#include "components/ui/Dialogs.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "invoice/InvoiceLayout.h"
#include "shell/common/AppContext.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/WindowPlace.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// This start lies off the bar's steps of 20: one step up from it gives 75, not 60.
constexpr int kZoomStart = 55;

// A bold copy of the widget's font at `points` size, italic when asked.
QFont labelFont(const QWidget *w, double points, bool italic)
{
    QFont f = w->font();
    f.setPointSizeF(points);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

} // namespace

frmFormsPreview::frmFormsPreview()
    : m_viewPro1(new pages::ViewPro(this)), m_label1(new QLabel(u"ZOOM"_s, this)),
      m_hscZoom(new QScrollBar(Qt::Horizontal, this)), m_label2(new QLabel(u"Page Number"_s, this)),
      m_list1(new QListWidget(this)), m_label3(new QLabel(this)),
      m_cmdPrint(new QPushButton(u"Print"_s, this)), m_cmdClose(new QPushButton(u"Close"_s, this))
{
    setObjectName(u"frmFormsPreview"_s);
    setWindowTitle(u"VForms"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ownedwindows::belongToMainWindow(this);
    // Closing does not delete the window object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_viewPro1->setObjectName(u"ViewPro1"_s);
    m_label1->setObjectName(u"Label1"_s);
    m_hscZoom->setObjectName(u"hscZoom"_s);
    m_label2->setObjectName(u"Label2"_s);
    m_list1->setObjectName(u"List1"_s);
    m_label3->setObjectName(u"Label3"_s);
    m_cmdPrint->setObjectName(u"cmdPrint"_s);
    m_cmdClose->setObjectName(u"cmdClose"_s);

    m_label1->setFont(labelFont(this, 12, true));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label2->setFont(labelFont(this, 9.75, false));
    m_label2->setAlignment(Qt::AlignCenter);
    m_label3->setFont(labelFont(this, 9.75, false));
    // The bar runs from 20 to 200 percent, moving 20 for both arrow and page clicks.
    m_hscZoom->setRange(20, 200);
    m_hscZoom->setSingleStep(20);
    m_hscZoom->setPageStep(20);
    // This value is set before the signal is connected, so hscZoom_Change does not run; the
    // control is given the same zoom directly further down.
    m_hscZoom->setValue(kZoomStart);
    m_list1->setMaximumHeight(90);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    frameLayout->addWidget(m_viewPro1);

    auto *side = new QVBoxLayout;
    side->addSpacing(24);
    side->addWidget(m_label1);
    side->addWidget(m_hscZoom);
    side->addSpacing(16);
    side->addWidget(m_label2);
    side->addWidget(m_list1);
    side->addSpacing(8);
    side->addWidget(m_label3);
    side->addStretch(1);
    side->addWidget(m_cmdPrint);
    side->addSpacing(12);
    side->addWidget(m_cmdClose);
    for (QWidget *w : std::initializer_list<QWidget *>{m_hscZoom, m_list1, m_cmdPrint, m_cmdClose}) {
        w->setFixedWidth(140);
    }
    m_label3->setMinimumWidth(150);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    layout->addWidget(frame, 1);
    layout->addLayout(side);

    // The page list shows only for invoices of more than one page (see fillPageList).
    m_label2->setVisible(false);
    m_list1->setVisible(false);
    m_viewPro1->setZoomPercent(kZoomStart);

    connect(m_cmdPrint, &QPushButton::clicked, this, &frmFormsPreview::cmdPrint_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmFormsPreview::cmdClose_Click);
    connect(m_hscZoom, &QScrollBar::valueChanged, this, &frmFormsPreview::hscZoom_Change);
    connect(m_list1, &QListWidget::currentRowChanged, this, &frmFormsPreview::List1_Click);
    Form_Load();
}

frmFormsPreview::~frmFormsPreview() = default;

void frmFormsPreview::Form_Load()
{
    // Room for a whole page at the starting zoom, within the screen.
    const QRect screen = windowplace::screenArea(this);
    // Example: on a 1280 by 720 area, the window takes 880 by 640.
    resize(std::min(880, screen.width() - 40), std::min(760, screen.height() - 80));
    // Centring uses the frame size where it is larger than the client size. max(0, …) keeps the
    // top left corner inside the area when the window is bigger than it.
    const QSize size = frameGeometry().size().expandedTo(this->size());
    move(screen.x() + std::max(0, (screen.width() - size.width()) / 2),
         screen.y() + std::max(0, (screen.height() - size.height()) / 2));
}

void frmFormsPreview::showInvoice(const Invoice &invoice, qint64 record)
{
    invoicelayout::GetForm(invoice, *m_viewPro1, AppContext::instance().today());
    m_viewPro1->setJobName(u"Invoice "_s + invoice.InvoiceNumber);
    // Record and number together name the invoice shown; cmdPrint_Click compares both with the
    // queue's oldest entry.
    m_shownRecord = record;
    m_shownNumber = invoice.InvoiceNumber;
    // Each new layout starts at page 1, matching row 0, which fillPageList selects.
    m_viewPro1->setCurrentPage(1);
    fillPageList();
    m_viewPro1->setOutputAction(0);
}

void frmFormsPreview::fillPageList()
{
    // Signals are blocked while the list is rebuilt, so clear and setCurrentRow do not run
    // List1_Click.
    const QSignalBlocker block(m_list1);
    m_list1->clear();
    const int count = m_viewPro1->PageCount();
    // Example: 3 pages give rows "1", "2" and "3" with the first selected; 1 page gives an empty,
    // hidden list.
    const bool pages = count > 1;
    if (pages) {
        for (int p = 1; p <= count; ++p) {
            m_list1->addItem(QString::number(p));
        }
        m_list1->setCurrentRow(0);
    }
    m_label2->setVisible(pages);
    m_list1->setVisible(pages);
}

void frmFormsPreview::List1_Click()
{
    const int row = m_list1->currentRow();
    // Row -1 comes from an empty or cleared list and is ignored.
    if (row < 0) {
        return;
    }
    // Rows count from 0 and pages from 1, so row 2 shows page 3.
    m_viewPro1->setCurrentPage(row + 1);
    m_viewPro1->setOutputAction(0);
}

void frmFormsPreview::hscZoom_Change()
{
    m_viewPro1->setZoomPercent(m_hscZoom->value());
}

void frmFormsPreview::cmdPrint_Click()
{
    const HeldQueue &queue = HeldQueue::instance();
    if (queue.empty()) {
        ui::msgBox(u"There are no more Forms left to Print!"_s, ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    // Print prints the invoice it takes from the queue: the oldest, laid out anew when another
    // window changed the queue since it was shown.
    const HeldForm &first = queue.oldest();
    // A PageCount of 0 means nothing is laid out yet, so the oldest entry is laid out even when
    // its record and number match.
    if (first.record != m_shownRecord || first.invoice.InvoiceNumber != m_shownNumber ||
        m_viewPro1->PageCount() == 0) {
        showInvoice(first.invoice, first.record);
    }
    const int count = m_viewPro1->PageCount();
    // The dialog shows the printer the invoice prints on: the PDF file it names (on a computer
    // without a printer), or one the user types there, is the file written.
    printing::PrintService &service = printing::PrintService::instance();
    const std::unique_ptr<QPrinter> printer = service.printerForDialog(m_viewPro1->jobName());
    ui::PrintDialogRequest request;
    request.minPage = 1;
    request.maxPage = count;
    request.fromPage = 1;
    request.toPage = count;
    request.printer = printer.get();
    const ui::PrintDialogResult answer = ui::dialogs().printDialog(request);
    // When the print dialog is cancelled, the printer's job is discarded and the invoice stays in
    // the queue.
    if (!answer.accepted) {
        service.discardJob(*printer);
        return;
    }
    // Typed bounds are clamped: with 3 pages, 0 to 5 prints pages 1 to 3, and 3 to 2 prints page 3
    // only.
    const int from = answer.allPages ? 1 : std::clamp(answer.fromPage, 1, count);
    const int to = answer.allPages ? count : std::clamp(answer.toPage, from, count);
    const pages::PrintResult result = m_viewPro1->printPages(*printer, from, to);
    if (!result.printed()) {
        // A failure with no reason returns without a message; in either case the invoice stays in
        // the queue.
        if (!result.reason.isEmpty()) {
            ui::msgBox(basic::errorBoxText(basic::ErrPrinterError, result.reason), ui::Buttons::OK,
                       ui::Icon::Critical, u"frmFormsPreview.cmdPrint"_s);
        }
        return;
    }
    // Only a printed range gets here. The pages are marked done, the printed form leaves the
    // queue, and the label shows the count left.
    m_viewPro1->PageRangeDone(from, to);
    heldforms::removePrinted();
    m_label3->setText(heldforms::countLabel(queue.count()));
    // When the queue has emptied, the last printed invoice stays in view, and a further Print
    // finds the queue empty.
    if (!queue.empty()) {
        showInvoice(queue.oldest().invoice, queue.oldest().record);
    }
}

void frmFormsPreview::cmdClose_Click()
{
    unload();
}

void frmFormsPreview::closeEvent(QCloseEvent *event)
{
    // Unlike in the forms dialog, a close is accepted here and unloads the window just as Close
    // does.
    event->accept();
    unload();
}
