#pragma once

#include "shell/common/LoadedWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class vaSpread;

// The categories window: a pool of category names ("Existing Catagories", SS3) and the product
// lines the program offers ("Selected Catagories", SS2), kept in the settings. Other windows read
// SS2; touching it loads the window hidden, which reads both lists from the settings. Save stores
// both lists and unloads the window; the close box unloads it without storing.
class frmCatagories : public QDialog, public LoadedWindow<frmCatagories> {
    Q_OBJECT
public:
    // Form_Load: centred, both lists read from the settings in their stored order.
    frmCatagories();

    // The product lines the program offers: the Selected list (loading the window hidden when needed).
    static QStringList selectedItems();

    vaSpread *SS2() const { return m_ss2; }
    vaSpread *SS3() const { return m_ss3; }
    QPushButton *button(const QString &name) const;

    void cmdDefaultCat_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdClearAll_Click();
    void cmdHelp_Click();
    void cmdSave_Click();
    void cmdMoveItemRight_Click();
    void cmdMoveItemLeft_Click();
    void cmdMoveAllItemsRight_Click();
    void cmdMoveAllItemsLeft_Click();
    void SortSS2();
    void SortSS3();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Form_Load();
    void moveItem(vaSpread *source, vaSpread *target);
    // The name in the list's active row, or "" after telling the user to pick one.
    QString activeItem(vaSpread *list, int *row);

    QLabel *m_label1;
    QLabel *m_label2;
    vaSpread *m_ss3;
    vaSpread *m_ss2;
    int m_existingLoaded = 0;
    int m_selectedLoaded = 0;
};
