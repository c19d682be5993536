#pragma once

#include "shell/common/LoadedWindow.h"

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Asks for the day of a one-day sales report: a calendar on today, OK and Close.
class frmReportByDate : public QWidget, public LoadedWindow<frmReportByDate> {
    Q_OBJECT
public:
    frmReportByDate();
    ~frmReportByDate() override;

    QLabel *Label1() const { return m_label1; }
    QCalendarWidget *Cal1() const { return m_cal1; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdClose() const { return m_close; }

    // Hands the day to the report window, closes and shows the report window.
    void cmdOK_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label1;
    QCalendarWidget *m_cal1;
    QPushButton *m_ok;
    QPushButton *m_close;
};
