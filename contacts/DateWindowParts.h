#pragma once

#include <QCalendarWidget>
#include <QPushButton>
#include <QString>

// The calendars and buttons the two date windows of the sales reports share.
namespace datewindow {

inline QCalendarWidget *calendar(QWidget *parent, const QString &name)
{
    auto *cal = new QCalendarWidget(parent);
    cal->setObjectName(name);
    cal->setGridVisible(true);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setMinimumSize(300, 200);
    return cal;
}

inline QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace datewindow
