#include "letter/frmColor.h"

#include "components/richtext/RichTextControl.h"
#include "shell/common/WindowPlace.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Square {
    int left, top; // twips
    QRgb shown;    // the square's own colour
    int index;     // the palette colour it applies
};

// Squares Picture1 to Picture15: their place, the colour they show and the palette index they
// apply (a square does not always show the colour it applies).
const Square kSquares[15] = {
    {120, 120, qRgb(0, 0, 0), 0},        {600, 120, qRgb(0, 0, 192), 1},
    {1080, 120, qRgb(0, 192, 0), 2},     {1560, 120, qRgb(0, 192, 192), 3},
    {2040, 120, qRgb(192, 64, 0), 4},    {2520, 120, qRgb(192, 0, 192), 5},
    {600, 1080, qRgb(192, 192, 0), 6},   {120, 600, qRgb(255, 255, 255), 7},
    {120, 1080, qRgb(192, 192, 192), 8}, {600, 600, qRgb(0, 0, 255), 9},
    {1080, 600, qRgb(0, 255, 0), 10},    {1560, 600, qRgb(192, 255, 255), 11},
    {2040, 600, qRgb(255, 0, 0), 12},    {2520, 600, qRgb(255, 128, 255), 13},
    {1080, 1080, qRgb(255, 255, 0), 14},
};

// The first fifteen colours of the classic sixteen-colour palette (red, green, blue).
const int kPalette[15][3] = {{0, 0, 0},     {0, 0, 128},   {0, 128, 0},     {0, 128, 128},   {128, 0, 0},
                             {128, 0, 128}, {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},
                             {0, 255, 0},   {0, 255, 255}, {255, 0, 0},     {255, 0, 255},   {255, 255, 0}};

class ColorSquare final : public QWidget {
public:
    ColorSquare(QWidget *parent, QColor color, std::function<void()> click)
        : QWidget(parent), m_color(color), m_click(std::move(click))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_click(); }

private:
    QColor m_color;
    std::function<void()> m_click;
};

QPointer<frmColor> &slot()
{
    static QPointer<frmColor> window;
    return window;
}

} // namespace

int frmColor::paletteColor(int index)
{
    const int *c = kPalette[index];
    return c[0] | (c[1] << 8) | (c[2] << 16);
}

frmColor *frmColor::loaded()
{
    return slot().data();
}

frmColor &frmColor::showFor(richtext::RichTextControl *control)
{
    if (slot().isNull()) {
        auto *palette = new frmColor(control != nullptr ? control->window() : nullptr);
        palette->setAttribute(Qt::WA_DeleteOnClose);
        slot() = palette;
        // On loading, the palette centres itself on the screen.
        windowplace::centreFrame(palette, QGuiApplication::primaryScreen()->availableGeometry());
    }
    frmColor &palette = *slot();
    palette.m_control = control;
    palette.show();
    palette.raise();
    palette.activateWindow();
    return palette;
}

frmColor::frmColor(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmColor"_s);
    setWindowTitle(u"Color Palette"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (parent != nullptr) {
        setWindowIcon(parent->windowIcon());
    }
    setModal(false);
    auto *label = new QLabel(u"Simply click on a colored square."_s, this);
    label->setObjectName(u"Label1"_s);
    // Wide enough for its words and its caption in any font; the squares stand in the middle.
    constexpr int Margin = 8;
    constexpr int SquaresWidth = (2520 - 120) / 15 + 25;
    // The caption shares the title bar with the window's picture and its buttons.
    const int caption = QFontMetrics(font()).horizontalAdvance(windowTitle()) + 110;
    const int width = std::max({204, label->sizeHint().width() + 2 * Margin, caption});
    setFixedSize(width, 129);
    const int offset = (width - SquaresWidth) / 2 - Margin;
    for (int n = 1; n <= 15; ++n) {
        const Square &s = kSquares[n - 1];
        auto *square = new ColorSquare(this, QColor::fromRgb(s.shown), [this, n] { squareClicked(n); });
        square->setObjectName(u"Picture"_s + QString::number(n));
        square->setGeometry(offset + s.left / 15, s.top / 15, 25, 25);
    }
    label->setGeometry(Margin, 104, width - 2 * Margin, 22);
    label->setAlignment(Qt::AlignCenter);
}

void frmColor::squareClicked(int n)
{
    ColorIndex = kSquares[n - 1].index;
    ApplyColor();
    hide();
}

void frmColor::ApplyColor()
{
    if (ColorIndex < 0 || ColorIndex > 14 || m_control.isNull()) {
        return;
    }
    m_control->setFontColor(paletteColor(ColorIndex));
    m_control->setFocus();
}
