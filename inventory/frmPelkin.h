#pragma once

#include <QMainWindow>

#include <memory>

class PelkinController;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class vaSpread;

// The inventory program's main window: the price list in the grid SS1, the "+" and "-" record
// buttons, the open file and the clicked cell's contents above it, and the menus. Its commands
// are the controller's.
class frmPelkin : public QMainWindow {
    Q_OBJECT
public:
    // The grid of a new window: 18 columns and 2000 rows.
    explicit frmPelkin(QWidget *parent = nullptr);
    ~frmPelkin() override;

    PelkinController &controller() const { return *m_controller; }

    // Sizes the row-header column to its numbers.
    void Form_Load();

    QPushButton *cmdAddRecord() const { return m_cmdAddRecord; }
    QPushButton *cmdDeleteRecord() const { return m_cmdDeleteRecord; }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QLineEdit *Text1() const { return m_text1; }
    QLineEdit *Text2() const { return m_text2; }
    vaSpread *SS1() const { return m_ss1; }

    // A menu item by its name ("mnuFileSave", "mnuSelectNone", ...).
    QAction *menuItem(const QString &name) const;

    void mnuAbout_Click();
    void mnuSetupCatagories_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenus();
    void Form_Resize();
    void showBoxes();
    void enableGridMenus(bool enabled);

    QPushButton *m_cmdAddRecord;
    QPushButton *m_cmdDeleteRecord;
    QLabel *m_label1;
    QLabel *m_label2;
    QLineEdit *m_text1;
    QLineEdit *m_text2;
    vaSpread *m_ss1;
    std::unique_ptr<PelkinController> m_controller;
    QList<QAction *> m_gridMenuItems;
};
