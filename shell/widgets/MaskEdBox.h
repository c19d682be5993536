#pragma once

#include <QLineEdit>

// A text box with a display format: while it has the focus it shows the text as typed; without
// the focus it shows a number formatted by its display format (a text that is not a number is
// shown as it stands). text() is always the text as typed.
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

private:
    enum class Format { None, Currency, Whole };
    Format m_format = Format::None;
};
