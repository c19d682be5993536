/*
 * Shows a sales report in a ReportViewer and saves, opens and exports reports. The date windows
 * leave their days in this class's static fields and raise a request flag in ProgramState.
 * Form_Load then builds the report for the open contact document, shows it and clears that flag
 * only on success. The File menu replaces the shown report with a saved .rpt file, saves it, or
 * exports it as PDF or CSV. Save As and Export stay disabled until showReport has run, and
 * m_current always holds the report in view.
 */
#include "contacts/frmSalesReports.h"

#include "components/basic/BasicError.h"
#include "components/data/Database.h"
#include "components/data/widget/DataControl.h"
#include "components/reports/Report.h"
#include "components/reports/ReportExport.h"
#include "components/reports/ReportFile.h"
#include "components/reports/ReportViewer.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "contacts/SalesRecords.h"
#include "contacts/frmDocument.h"
#include "shell/api/ProgramState.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/common/WindowPlace.h"
#include "shell/documents/ContactDocument.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;

// These static fields outlive any window: the date windows set them before Show(), and Form_Load
// reads them. A QDate that was never set is invalid.
QString frmSalesReports::SingleDate;
QString frmSalesReports::DateRange1;
QString frmSalesReports::DateRange2;
QDate frmSalesReports::SingleDay;
QDate frmSalesReports::RangeFirstDay;
QDate frmSalesReports::RangeLastDay;

namespace {

constexpr int ErrDateSyntax = 3075;
// The filter is written as description|pattern pairs.
const QString ReportFilter = u"Varnol Reports (*.rpt)|*.rpt"_s;

// A report file that could not be read or written: its own number and the reason.
basic::BasicError fileError(const QString &reason)
{
    // Every report file failure is reported under the same path/file access number, with the
    // reason text passed through.
    return basic::BasicError(basic::ErrPathFileAccess, reason);
}

} // namespace

frmSalesReports::frmSalesReports() : m_viewer(new reports::ReportViewer(this))
{
    setObjectName(u"frmSalesReports"_s);
    m_viewer->setObjectName(u"CRViewer1"_s);
    setCentralWidget(m_viewer);
    QMenu *file = menuBar()->addMenu(u"File"_s);
    file->setObjectName(u"mnuFile"_s);
    const auto item = [this, file](const QString &name, const QString &caption,
                                   void (frmSalesReports::*handler)()) {
        QAction *a = file->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    m_open = item(u"mnuFileOpen"_s, u"OpenAnExistingReport"_s, &frmSalesReports::mnuFileOpen_Click);
    m_saveAs = item(u"mnuFileSaveAs"_s, u"SaveAs..."_s, &frmSalesReports::mnuFileSaveAs_Click);
    m_export = item(u"mnuFileExport"_s, u"Export"_s, &frmSalesReports::mnuFileExport_Click);
    file->addSeparator()->setObjectName(u"mnuFileSep1"_s);
    item(u"mnuFileExit"_s, u"Exit"_s, &frmSalesReports::mnuFileExit_Click);
    // Without a report in view there is nothing to save or export.
    m_saveAs->setEnabled(false);
    m_export->setEnabled(false);
    resize(782, 600);
    Form_Load();
}

frmSalesReports::~frmSalesReports() = default;

QString frmSalesReports::dataFolder() const
{
    return AppContext::instance().programPath(u"Data"_s);
}

ui::FileDialogRequest frmSalesReports::reportDialog(const QString &title) const
{
    ui::FileDialogRequest request;
    request.title = title;
    request.filter = ReportFilter;
    request.defaultExtension = u"rpt"_s;
    request.folder = dataFolder();
    return request;
}

void frmSalesReports::Form_Load()
{
    windowplace::place(this);
    setWindowTitle(u"Sales Reports"_s);
    setWindowIcon(contactsIcon());
    ProgramState &state = programState();
    // With neither request pending, the window opens empty, ready for File > Open.
    if (!state.ReportByDateRequested && !state.ReportByRangeRequested) {
        return;
    }
    // When both flags are set, the one-day report wins. Only its flag is cleared, so the range
    // request is still pending on the next load.
    const bool byDate = state.ReportByDateRequested;
    try {
        const QDate first = byDate ? SingleDay : RangeFirstDay;
        const QDate last = byDate ? SingleDay : RangeLastDay;
        const std::shared_ptr<ContactDocument> document =
            frmDocument::isLoaded() ? frmDocument::instance().document() : nullptr;
        if (!document) {
            throw basic::BasicError(3024, u"Could not find the contact database: no database is open."_s);
        }
        // A day that was never stored is an invalid QDate and raises the date syntax error, 3075.
        if (!first.isValid() || !last.isValid()) {
            throw basic::BasicError(ErrDateSyntax,
                                    byDate ? u"Syntax error in date in query expression 'Dates = ##'."_s
                                           : u"Syntax error in date in query expression "
                                             u"'Dates BETWEEN ## AND ##'."_s);
        }
        ui::WaitCursor wait;
        // The report reads its pages through the document, and keeps it open while it is shown.
        UserRecord *user = state.port<UserRecord>();
        // The company name comes from the UserRecord port when one exists; otherwise it is empty.
        const QString company = user ? user->values().CompName : QString();
        auto report = std::make_shared<reports::Report>(
            contacts::salesReport(document, first, last, company, AppContext::instance().today()));
        showReport(report);
        (byDate ? state.ReportByDateRequested : state.ReportByRangeRequested) = false;
    } catch (const basic::BasicError &e) {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmSalesReports.Form.Load"_s);
    }
}

void frmSalesReports::showReport(std::shared_ptr<const reports::Report> report)
{
    // The viewer and m_current share the same report, which stays alive while either holds it.
    m_current = std::move(report);
    m_viewer->setReport(m_current);
    m_saveAs->setEnabled(true);
    m_export->setEnabled(true);
}

void frmSalesReports::mnuFileOpen_Click()
{
    const ui::FileDialogRequest request = reportDialog(u"Open An Existing Report..."_s);
    const std::optional<QString> chosen = ui::dialogs().openFile(request);
    if (!chosen) {
        return;
    }
    try {
        ui::WaitCursor wait;
        QString reason;
        auto content = reports::loadReportFile(*chosen, &reason);
        if (!content) {
            throw fileError(reason);
        }
        showReport(std::make_shared<reports::Report>(std::move(content->definition), std::move(content->rows),
                                                     std::move(content->madeOn)));
        // The title shows the file's path in native separators, upper-cased: for example,
        // c:/data/may.rpt reads "C:\DATA\MAY.RPT".
        setWindowTitle(u"Sales Reports  "_s + QDir::toNativeSeparators(*chosen).toUpper());
    } catch (const basic::BasicError &e) {
        // The report shown stays; it can still be saved or exported.
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmSalesReports.mnuFileOpen"_s);
    }
}

void frmSalesReports::mnuFileSaveAs_Click()
{
    if (!m_current) {
        return;
    }
    const ui::FileDialogRequest request = reportDialog(u"Save As..."_s);
    const std::optional<QString> chosen = ui::dialogs().saveFile(request);
    if (!chosen) {
        return;
    }
    QString reason;
    ui::WaitCursor wait;
    if (!reports::saveReportFile(*m_current, *chosen, &reason)) {
        ui::msgBox(basic::errorBoxText(fileError(reason)), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmSalesReports.mnuFileSaveAs"_s);
        return;
    }
    setWindowTitle(u"Sales Reports  "_s + QDir::toNativeSeparators(*chosen).toUpper());
}

void frmSalesReports::mnuFileExport_Click()
{
    if (!m_current) {
        return;
    }
    ui::FileDialogRequest request;
    request.title = u"Export Report"_s;
    request.filter = u"PDF Files (*.pdf)|*.pdf|CSV Files (*.csv)|*.csv"_s;
    request.defaultExtension = u"pdf"_s;
    // A name typed without an extension gets that of the filter chosen, and the file is written in
    // the format its extension names.
    request.extensionFollowsFilter = true;
    request.folder = dataFolder();
    const std::optional<QString> chosen = ui::dialogs().saveFile(request);
    if (!chosen) {
        return;
    }
    QString reason;
    bool written = false;
    {
        // The wait cursor's scope ends here, so it is gone before any message box appears.
        ui::WaitCursor wait;
        // The format is chosen by suffix, ignoring case, so "sales.CSV" becomes CSV. Any other
        // suffix, such as "sales.txt", is written as PDF.
        if (QFileInfo(*chosen).suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0) {
            written = reports::exportCsv(*m_current, *chosen, &reason);
        } else {
            const pages::PrintResult result = reports::exportPdf(*m_current, *chosen);
            written = result.printed();
            reason = result.reason;
            if (!written && reason.isEmpty()) {
                return; // the printing service has told the user why
            }
        }
    }
    if (!written) {
        ui::msgBox(basic::errorBoxText(fileError(reason)), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmSalesReports.mnuFileExport"_s);
        return;
    }
    statusBar()->showMessage(u"The report was exported to "_s + QDir::toNativeSeparators(*chosen));
}

void frmSalesReports::mnuFileExit_Click()
{
    close();
}

void frmSalesReports::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Both the window's and the viewer's holds on the report are dropped before unloading, so the
    // document the report keeps open is released too.
    m_current.reset();
    m_viewer->setReport(nullptr);
    unload();
}
