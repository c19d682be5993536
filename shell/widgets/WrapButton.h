/*
 * Wraps a check box or radio button so that layouts size it by height for width and its caption is
 * drawn word-wrapped. textRect() measures the caption at a given width, and heightForWidth() and
 * sizeHint() build on it, on the style's indicator size and on its label spacing. paintEvent() has
 * the style draw the control with its caption cleared, then draws the wrapped caption beside the
 * indicator.
 */
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <type_traits>

// A check box or option button whose caption wraps over several lines, as long captions of the
// program's settings windows do. text() keeps the caption exactly; only the drawing wraps.
template <typename Button> class Wrapped : public Button {
public:
    explicit Wrapped(const QString &caption, QWidget *parent = nullptr) : Button(caption, parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without height-for-width, a layout would never ask heightForWidth(), and the wrapped
        // lines would be clipped.
        policy.setHeightForWidth(true);
        this->setSizePolicy(policy);
    }

    // The width the caption wraps at when nothing else decides it.
    void setPreferredTextWidth(int pixels)
    {
        m_preferredTextWidth = pixels;
        this->updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int text = textRect(width).height();
        // The 4 pixels match the 2-pixel margins that paintEvent() leaves above and below the
        // text.
        return qMax(text, indicatorSize().height()) + 4;
    }
    QSize sizeHint() const override
    {
        const int width = indicatorSize().width() + spacing() + m_preferredTextWidth;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // The minimum allows at least 60 pixels of text and the height of one indicator.
        const int width = indicatorSize().width() + spacing() + 60;
        return {width, indicatorSize().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        this->initStyleOption(&option);
        // The style draws the control without a caption, so a single-line copy never overlaps the
        // wrapped caption drawn below.
        option.text.clear();
        painter.drawControl(isRadio() ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, option);
        const int x = indicatorSize().width() + spacing();
        const QRect text(x, 2, this->width() - x, this->height() - 4);
        painter.setPen(this->palette().color(this->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                             QPalette::WindowText));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, this->text());
    }
    // A click anywhere in the widget, wrapped lines included, toggles it.
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }

private:
    static constexpr bool isRadio() { return std::is_base_of_v<QRadioButton, Button>; }
    QSize indicatorSize() const
    {
        const auto w = this->style()->pixelMetric(
            isRadio() ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, this);
        const auto h = this->style()->pixelMetric(
            isRadio() ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr, this);
        return {w, h};
    }
    int spacing() const
    {
        return this->style()->pixelMetric(
            isRadio() ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    }
    QRect textRect(int width) const
    {
        // The text width is never less than 40 pixels. The 10000-pixel height only lets the
        // bounding rectangle grow with every wrapped line.
        const int available = qMax(40, width - indicatorSize().width() - spacing());
        return this->fontMetrics().boundingRect(QRect(0, 0, available, 10000),
                                                Qt::AlignLeft | Qt::TextWordWrap, this->text());
    }

    int m_preferredTextWidth = 220;
};
