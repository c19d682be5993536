#pragma once

#include "shell/common/LoadedWindow.h"

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Asks for the days of a date-range sales report: the first (on the first day of the month before
// this one) and the last (on today).
class frmReportByDateRange : public QWidget, public LoadedWindow<frmReportByDateRange> {
    Q_OBJECT
public:
    frmReportByDateRange();
    ~frmReportByDateRange() override;

    QCalendarWidget *Cal1() const { return m_cal1; }
    QCalendarWidget *Cal2() const { return m_cal2; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdClose() const { return m_close; }

    void cmdOK_Click();
    void cmdClose_Click();

    // The first day of the month before the one of `today`.
    static QDate firstDayOfPreviousMonth(const QDate &today);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCalendarWidget *m_cal1;
    QCalendarWidget *m_cal2;
    QPushButton *m_ok;
    QPushButton *m_close;
};
