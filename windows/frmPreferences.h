#pragma once

#include "shell/api/TaxesAndLabour.h"
#include "shell/common/LoadedWindow.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class MaskEdBox;

// The preferences window: tax names and rates, tax on tax, labour rate and labour taxed, kept in
// the settings section "Preferences". Its controls are the program's live copy of these values:
// other windows read them (loaded hidden on first touch through instance()), stored or not.
class frmPreferences : public QDialog, public LoadedWindow<frmPreferences> {
    Q_OBJECT
public:
    // Loads the window hidden: centres it and fills the controls from the settings.
    frmPreferences();
    ~frmPreferences() override;

    QTabWidget *SSTab1() const { return m_tab; }
    QLineEdit *Text1() const { return m_text1; }     // name of tax 1
    QLineEdit *Text2() const { return m_text2; }     // name of tax 2
    QComboBox *Combo1() const { return m_combo1; }   // rate of tax 1 in percent (editable)
    QComboBox *Combo2() const { return m_combo2; }   // rate of tax 2 in percent (editable)
    QCheckBox *Check1() const { return m_check1; }   // tax 1 is taxed by tax 2
    QCheckBox *Check2() const { return m_check2; }   // labour is taxed
    MaskEdBox *mskRate() const { return m_mskRate; } // labour rate per hour, text as typed
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // The rates of tax 1 and tax 2 as fractions of the percent typed ("7.5" gives 0.075).
    double Conv1();
    double Conv2();

    // The window as the quote windows and the invoice dialog reach it: each use loads it hidden
    // first when it is not loaded.
    static TaxesAndLabour &port();

    // Stores the seven values and hides the window.
    void cmdOK_Click();
    // Hides the window; the edits stay in use, unstored.
    void cmdCancel_Click();

    // The values as stored: "True" / "False" for the check boxes.
    // Stores the seven values; false when they could not be written (the user has been told).
    bool saveSettings();

protected:
    // The close box stores the values and unloads the window.
    void closeEvent(QCloseEvent *event) override;
    // Escape hides the window like Cancel.
    void reject() override;

private:
    void Form_Load();

    QTabWidget *m_tab;
    QLineEdit *m_text1;
    QLineEdit *m_text2;
    QComboBox *m_combo1;
    QComboBox *m_combo2;
    QCheckBox *m_check1;
    QCheckBox *m_check2;
    MaskEdBox *m_mskRate;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};
