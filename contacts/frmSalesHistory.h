#pragma once

#include "components/data/widget/LongTableView.h"
#include "shell/common/LoadedWindow.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace contacts {
class SalesHistoryModel;
}

// The sales history: every Sales row of the contact database open in the contacts window, in a
// read-only grid, with a bar that moves through them, File > Print, and the way into the sales
// reports (Reports and View). Each load binds afresh to the database open at that moment, and the
// grid shows the sales again whenever a sale is recorded in that database.
class frmSalesHistory : public QMainWindow, public LoadedWindow<frmSalesHistory> {
    Q_OBJECT
public:
    frmSalesHistory();
    ~frmSalesHistory() override;

    QWidget *Data1() const { return m_data1; }
    QLabel *Data1Caption() const { return m_caption; }
    data::LongTableView *SS1() const { return m_grid; }
    QWidget *Frame1() const { return m_frame1; }
    QProgressBar *printProgress() const { return m_progress; }
    QPushButton *cmdCancelPrint() const { return m_cancelPrint; }
    contacts::SalesHistoryModel *model() const { return m_model.get(); }
    // The number of the last row holding data: 0 for an empty table.
    int LastDataRow() const;

    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuViewReportViewer_Click();
    void mnuReportsSalesReportByDate_Click();
    void mnuReportsSalesReportByDateRange_Click();

    // The window's own size, whatever its contents would ask for.
    QSize sizeHint() const override { return {900, 560}; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    // Reads the sales of the database `path` anew into the grid, on the row shown before.
    void showSales(const QString &path);
    void move(int row);
    void updateCaption();

    QWidget *m_data1;
    QLabel *m_caption;
    data::LongTableView *m_grid;
    QWidget *m_frame1;
    QLabel *m_count;
    QProgressBar *m_progress;
    QPushButton *m_cancelPrint;
    std::unique_ptr<contacts::SalesHistoryModel> m_model;
    bool m_printing = false;
    bool m_cancelled = false;
    // Sales were recorded while the grid was printed: they are shown once the print has ended.
    bool m_salesChanged = false;
};
