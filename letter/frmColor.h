#pragma once

#include <QDialog>
#include <QPointer>

namespace richtext {
class RichTextControl;
}

// The colour palette: fifteen font colours for the letter. A click on a square gives the letter's
// selection (or the text typed next) that square's palette colour and hides the palette.
class frmColor final : public QDialog {
    Q_OBJECT
public:
    // The palette colour of index 0 to 14 as 0x00BBGGRR (red in the low byte).
    static int paletteColor(int index);

    // Shows the palette for `control` (modeless): loaded and centred on the screen the first time,
    // and where it last stood while it stays loaded.
    static frmColor &showFor(richtext::RichTextControl *control);
    static frmColor *loaded();

    explicit frmColor(QWidget *parent = nullptr);

    // The palette index of the square clicked last.
    int ColorIndex = 0;
    // A click on square `n` (1 to 15, Picture1 to Picture15).
    void squareClicked(int n);
    void ApplyColor();

private:
    QPointer<richtext::RichTextControl> m_control;
};
