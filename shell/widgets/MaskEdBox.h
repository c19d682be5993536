#pragma once

#include <QLineEdit>

// A text box with a display format: while it has the focus it shows the text as typed; without
// the focus it shows a number formatted by its display format (a text that is not a number is
// shown as it stands). text() is always the text as typed.
//
// With an input mask ("(000) 000-0000"), a click right of what the box holds puts the caret on
// the mask's first free place after it, where the next character typed goes, as a click right of
// a text box's text puts the caret at its end; a click among what it holds stays where it lands.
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

private:
    enum class Format { None, Currency, Whole };
    // The mask's first free place after the last character typed into it; -1 without a mask.
    int firstFreePlace() const;
    Format m_format = Format::None;
};
