#pragma once

#include "shell/common/LoadedWindow.h"
#include "shell/rules/Invoice.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace pages {
class ViewPro;
} // namespace pages

// The forms preview: the oldest held invoice shown page by page in the form preview control, a
// zoom bar, a page list for invoices of more than one page, the number of forms left, Print (a
// range of pages of the invoice shown, which then leaves the queue) and Close. A top-level window
// of its own, modeless.
class frmFormsPreview : public QDialog, public LoadedWindow<frmFormsPreview> {
    Q_OBJECT
public:
    frmFormsPreview();
    ~frmFormsPreview() override;

    pages::ViewPro *ViewPro1() const { return m_viewPro1; }
    QLabel *Label1() const { return m_label1; }
    QScrollBar *hscZoom() const { return m_hscZoom; }
    QLabel *Label2() const { return m_label2; }
    QListWidget *List1() const { return m_list1; }
    QLabel *Label3() const { return m_label3; }
    QPushButton *cmdPrint() const { return m_cmdPrint; }
    QPushButton *cmdClose() const { return m_cmdClose; }

    // Lays `invoice` out in ViewPro1 (dated today) and shows its first page, with the page list
    // of a multi-page invoice. `record` names the invoice's place in its database, so that Print
    // knows which invoice it shows.
    void showInvoice(const Invoice &invoice, qint64 record);
    // The database record of the invoice shown, 0 when none is.
    qint64 shownRecord() const { return m_shownRecord; }

    void cmdPrint_Click();
    void cmdClose_Click();
    void hscZoom_Change();
    void List1_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    // The page list after a layout: one entry per page of a multi-page invoice, none otherwise.
    void fillPageList();

    qint64 m_shownRecord = 0;
    QString m_shownNumber;

    pages::ViewPro *m_viewPro1;
    QLabel *m_label1;
    QScrollBar *m_hscZoom;
    QLabel *m_label2;
    QListWidget *m_list1;
    QLabel *m_label3;
    QPushButton *m_cmdPrint;
    QPushButton *m_cmdClose;
};
