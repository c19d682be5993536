#pragma once

#include "shell/common/LoadedWindow.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The product-line chooser: which product line to highlight, for reorder (By Specific
// ProductLine) or whole (Product Lines). OK runs the request that opened it and unloads the
// window; closing it without OK withdraws the request.
class frmPLReOrder : public QDialog, public LoadedWindow<frmPLReOrder> {
    Q_OBJECT
public:
    // Form_Load: centred, the product lines listed, the first chosen, caption and instruction set.
    frmPLReOrder();

    QLabel *Label1() const { return m_label1; }
    QComboBox *Combo1() const { return m_combo1; }
    QPushButton *cmdOK() const { return m_cmdOK; }

    void cmdOK_Click();
    // The text of Combo1 when it names one of its entries exactly, else "".
    QString chosenLine() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Form_Load();

    QLabel *m_label1;
    QComboBox *m_combo1;
    QPushButton *m_cmdOK;
    bool m_done = false;
};
