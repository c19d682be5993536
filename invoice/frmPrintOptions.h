#pragma once

#include "shell/common/LoadedWindow.h"

enum class QuoteGrid;
class GridPrinting;

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The print options window: header and footer texts, date and page labels, grid lines, border,
// colour, column headers, the four margins and how the orientation is chosen, kept in the
// settings section "frmPrintOptions". Grid printing reads the controls as they stand (loaded
// hidden on first touch through instance()); each load reads the settings afresh.
class frmPrintOptions : public QDialog, public LoadedWindow<frmPrintOptions> {
    Q_OBJECT
public:
    // Loads the window hidden: centres it and fills the controls from the settings.
    frmPrintOptions();
    ~frmPrintOptions() override;

    QLineEdit *Text1() const { return m_text1; } // header text
    QLineEdit *Text2() const { return m_text2; } // footer text
    QCheckBox *chkDate() const { return m_chkDate; }
    QCheckBox *chkPageNumbers() const { return m_chkPageNumbers; }
    QCheckBox *chkGridlines() const { return m_chkGridlines; }
    QCheckBox *chkBorder() const { return m_chkBorder; }
    QCheckBox *chkColor() const { return m_chkColor; }
    QCheckBox *chkColumnHeaders() const { return m_chkColumnHeaders; }
    QRadioButton *Option1() const { return m_option1; } // accept the printer's orientation
    QRadioButton *Option2() const { return m_option2; } // detect and change the orientation
    QComboBox *TopMargin() const { return m_margins[0]; }
    QComboBox *BottomMargin() const { return m_margins[1]; }
    QComboBox *LeftMargin() const { return m_margins[2]; }
    QComboBox *RightMargin() const { return m_margins[3]; }
    QPushButton *cmdSaveSettings() const { return m_cmdSaveSettings; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // The entries of each margin list, index 0 to 6.
    static const QStringList &marginChoices();

    // Print the quote grid or the master grid of quote window CurrentFormNum with the choices
    // the window shows. What was left unset prints as at the first print of a run: an empty margin
    // box with its start-up default, no orientation option in the printer's orientation. A print
    // that ran unloads the window.
    void PrintDG();
    void PrintMG();
    // What the window offers the main window's print commands; every use loads it first.
    static GridPrinting &port();

    // Stores the fourteen values and unloads the window.
    void cmdSaveSettings_Click();
    // Unloads the window; nothing is stored (the close box does the same).
    void cmdCancel_Click();

    // The main window's start-up step: when any margin box is empty or reads "Select an option
    // >>", puts in the default margins, grid lines, border, column headers and Option1, storing
    // nothing. Returns whether it did.
    bool putStartupDefaults();

protected:
    // Escape and the close box unload the window like Cancel.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void printGrid(QuoteGrid grid, const QString &title);

    QLineEdit *m_text1;
    QLineEdit *m_text2;
    QCheckBox *m_chkDate;
    QCheckBox *m_chkPageNumbers;
    QCheckBox *m_chkGridlines;
    QCheckBox *m_chkBorder;
    QCheckBox *m_chkColor;
    QCheckBox *m_chkColumnHeaders;
    QRadioButton *m_option1;
    QRadioButton *m_option2;
    QComboBox *m_margins[4];
    QPushButton *m_cmdSaveSettings;
    QPushButton *m_cmdCancel;
};
