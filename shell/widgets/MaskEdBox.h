#pragma once

#include <QLineEdit>

#include <vector>

// A text box with a display format: while it has the focus it shows the text as typed; without
// the focus it shows a number formatted by its display format (a text that is not a number is
// shown as it stands). text() is always the text as typed.
//
// With an input mask ("(000) 000-0000"), a click right of what the box holds puts the caret on
// the mask's first free place after it, where the next character typed goes, as a click right of
// a text box's text puts the caret at its end; a click among what it holds stays where it lands.
// The box writes the mask's own characters itself, so a typed one ("-" of "564-555-1234") is
// passed over where taking it would carry the caret past a free place and leave it unfilled; a
// digit of another script ("٥", "５") is typed as the digit 0-9 it stands for.
class MaskEdBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdBox(QWidget *parent = nullptr);

    // A currency format "$#,##0.00;($#,##0.00)": positive and negative amounts with two decimals.
    void setCurrencyFormat(bool on)
    {
        m_format = on ? Format::Currency : Format::None;
        update();
    }
    // A whole-number format "0": the value rounded to a whole number.
    void setWholeNumberFormat(bool on)
    {
        m_format = on ? Format::Whole : Format::None;
        update();
    }
    // What the box shows without the focus.
    QString displayText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Format { None, Currency, Whole };
    // A place of the mask as the box shows it: one the user fills (with the character shown in it
    // or the blank), or one of the mask's own characters.
    struct Place {
        bool fillable;
        bool free;
        QChar shown;
    };
    std::vector<Place> places() const;
    // The mask's first free place after the last character typed into it; -1 without a mask.
    int firstFreePlace() const;
    // Whether the mask's own character `typed`, typed at the caret, would carry it past a free
    // place to the next such character.
    bool passesFreePlace(QChar typed) const;
    Format m_format = Format::None;
};
