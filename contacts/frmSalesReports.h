#pragma once

#include "components/ui/Dialogs.h"
#include "shell/common/LoadedWindow.h"

#include <QDate>
#include <QMainWindow>

#include <memory>

class QAction;

namespace reports {
class Report;
class ReportViewer;
} // namespace reports

// The sales report window: its load builds the report a date window asked for (one day first,
// else a range) from the contact database open in the contacts window, and shows it in the
// viewer; File opens and saves report files and exports the report as PDF or CSV.
class frmSalesReports : public QMainWindow, public LoadedWindow<frmSalesReports> {
    Q_OBJECT
public:
    // The dates the date windows chose, as "MM/dd/yy" and as whole dates; kept for the whole run.
    static QString SingleDate;
    static QString DateRange1;
    static QString DateRange2;
    static QDate SingleDay;
    static QDate RangeFirstDay;
    static QDate RangeLastDay;

    frmSalesReports();
    ~frmSalesReports() override;

    reports::ReportViewer *CRViewer1() const { return m_viewer; }
    QAction *mnuFileOpen() const { return m_open; }
    QAction *mnuFileSaveAs() const { return m_saveAs; }
    QAction *mnuFileExport() const { return m_export; }
    // The report shown (null for none).
    std::shared_ptr<const reports::Report> CurrentReport() const { return m_current; }

    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExport_Click();
    void mnuFileExit_Click();

    // The window's own size, whatever its contents would ask for.
    QSize sizeHint() const override { return {900, 640}; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void showReport(std::shared_ptr<const reports::Report> report);
    QString dataFolder() const;
    // The Open and Save dialogs of report files, in the program's "Data" folder.
    ui::FileDialogRequest reportDialog(const QString &title) const;

    reports::ReportViewer *m_viewer;
    QAction *m_open;
    QAction *m_saveAs;
    QAction *m_export;
    std::shared_ptr<const reports::Report> m_current;
};
