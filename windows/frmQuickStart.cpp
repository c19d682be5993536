/*
 * Runs the Quick Start tutorial window: a strip with << and >> buttons above a read-only rich-text
 * control that shows the shipped QuickStart.rtf. The constructor builds the widgets and places the
 * window at the right of the screen. It then loads the file and reports a failed load in a message
 * box. place computes the window's position from rightPlace or leftPlace, and the buttons move the
 * window with it. resizeEvent keeps the strip and the text at the window's width, and closeEvent
 * clears the text and unloads the window.
 */
#include "windows/frmQuickStart.h"

#include "components/basic/BasicError.h"
#include "components/richtext/RichTextControl.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "shell/common/AppContext.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/WindowPlace.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

// Sizes are in pixels, at 15 twips to the pixel.
constexpr int StripHeight = 25; // the button strip, 375 twips
constexpr int TextWidth = 305;  // the text as designed, 4575 x 6015 twips
constexpr int TextHeight = 401;

// Why the tutorial text did not load, as the user reads it after "Error loading QuickStart.rtf
// file ".
QString loadErrorDescription(int status, const QString &path)
{
    switch (status) {
    case richtext::RichTextControl::FileCannotOpen:
        return basic::errorDescription(basic::fileErrorNumber(path));
    case richtext::RichTextControl::FileDamaged: return u"Invalid file format"_s;
    default: return {};
    }
}

class QuickStartPort final : public Tutorial {
public:
    void Show() override { frmQuickStart::Show(); }
};

} // namespace

Tutorial &frmQuickStart::port()
{
    static QuickStartPort port;
    return port;
}

// The frame and the text start without a parent and are moved under the central widget below.
frmQuickStart::frmQuickStart()
    : m_frame(new QFrame), m_cmdLeft(new QPushButton(u"<<"_s, m_frame)),
      m_cmdRight(new QPushButton(u">>"_s, m_frame)), m_text(new richtext::RichTextControl),
      m_status(new QStatusBar(this)), m_mnuClose(new QAction(u"Close"_s, this))
{
    setObjectName(u"frmQuickStart"_s);
    setWindowTitle(u"Quick Start Tutorial"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ownedwindows::belongToMainWindow(this);
    // Closing does not delete the window; closeEvent unloads it instead.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_frame->setObjectName(u"Frame1"_s);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_cmdLeft->setObjectName(u"cmdLeft"_s);
    m_cmdRight->setObjectName(u"cmdRight"_s);
    m_text->setObjectName(u"ATX321"_s);
    m_status->setObjectName(u"StatusBar1"_s);
    m_mnuClose->setObjectName(u"mnuClose"_s);
    menuBar()->addAction(m_mnuClose);
    setStatusBar(m_status);

    auto *strip = new QHBoxLayout(m_frame);
    strip->setContentsMargins(2, 1, 2, 1);
    // Not auto-default, so Enter does not press either arrow button.
    for (QPushButton *b : {m_cmdLeft, m_cmdRight}) {
        b->setFixedSize(40, StripHeight - 4);
        b->setAutoDefault(false);
    }
    strip->addWidget(m_cmdLeft);
    strip->addStretch(1);
    strip->addWidget(m_cmdRight);

    // The strip and the text follow the window's width; the text keeps its designed height.
    auto *central = new QWidget(this);
    // No layout manages these two children: their geometry is set here and their widths are
    // updated in resizeEvent.
    m_frame->setParent(central);
    m_text->setParent(central);
    setCentralWidget(central);
    central->setMinimumHeight(StripHeight + TextHeight);
    m_frame->setGeometry(0, 0, TextWidth, StripHeight);
    m_text->setGeometry(0, StripHeight, TextWidth, TextHeight);
    // The window starts at the text's designed width, and its height comes from the size hint that
    // includes the menu bar and status bar.
    resize(TextWidth, sizeHint().height());

    connect(m_cmdLeft, &QPushButton::clicked, this, &frmQuickStart::cmdLeft_Click);
    connect(m_cmdRight, &QPushButton::clicked, this, &frmQuickStart::cmdRight_Click);
    connect(m_mnuClose, &QAction::triggered, this, &QWidget::close);

    // Form_Load
    windowplace::placeFrame(this, [this](QSize frame) { return place(Side::Right, frame); });
    const QString path = AppContext::instance().shippedFile(u"QuickStart.rtf"_s);
    {
        // The wait cursor lasts only for this block. The control stays in Busy mode while the file
        // name, format and load action are set.
        ui::WaitCursor wait;
        m_text->setEditMode(richtext::RichTextControl::Busy);
        m_text->setSelectionStart(0);
        m_text->setSelectionLength(richtext::RichTextControl::ToEnd);
        m_text->setDocFileName(path);
        m_text->setFileFormat(richtext::RichTextControl::FormatRtf);
        m_text->setLoadFileAction(1);
    }
    // LoadFileAction reads back the result of the load, and anything other than FileOk is
    // reported.
    if (m_text->LoadFileAction() != richtext::RichTextControl::FileOk) {
        ui::beep();
        ui::msgBox(u"Error loading QuickStart.rtf file "_s +
                       loadErrorDescription(m_text->LoadFileAction(), path),
                   ui::Buttons::OK, ui::Icon::Critical, u"QuickStart.Form1.Load"_s);
    }
    // The text becomes read-only whether or not the load succeeded.
    m_text->setEditMode(richtext::RichTextControl::ReadOnly);
}

frmQuickStart::~frmQuickStart() = default;

// Example: a screen 1920 wide and a frame 320 wide give a left edge of 1600, so the frame touches
// the right edge.
double frmQuickStart::rightPlace(double screenWidth, double frameWidth)
{
    return screenWidth - frameWidth;
}

double frmQuickStart::leftPlace(double screenWidth, double windowWidth)
{
    return (screenWidth + windowWidth) / 100;
}

// Centres the frame vertically on the screen's available area. A screen 1080 high and a frame 500
// high give a top 290 below the area's top.
QPoint frmQuickStart::place(Side side, QSize frame) const
{
    const QRect screen = windowplace::screenArea(this);
    const double left = side == Side::Right ? rightPlace(screen.width(), frame.width())
                                            : leftPlace(screen.width(), frame.width());
    return {screen.x() + static_cast<int>(left), screen.y() + (screen.height() - frame.height()) / 2};
}

void frmQuickStart::cmdLeft_Click()
{
    move(place(Side::Left, windowplace::frameSize(this)));
}

void frmQuickStart::cmdRight_Click()
{
    move(place(Side::Right, windowplace::frameSize(this)));
}

// The text keeps its height and takes the central widget's width. Its document width is set to 85%
// of that width, converted to twips.
void frmQuickStart::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const int inner = centralWidget()->width();
    m_text->resize(inner, m_text->height());
    // The text wraps a little inside the control's width.
    m_text->setDocWidth(richtext::unitsToTwips(0.85 * m_text->width()));
    m_frame->resize(inner, m_frame->height());
}

// The document is cleared before the window is hidden and unloaded.
void frmQuickStart::closeEvent(QCloseEvent *event)
{
    m_text->ClearDocument();
    hide();
    event->accept();
    unload();
}
