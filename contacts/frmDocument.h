#pragma once

#include "components/basic/BasicError.h"
#include "components/data/Recordset.h"
#include "components/ui/Dialogs.h"
#include "contacts/ContactRules.h"
#include "shell/api/Correspondence.h"
#include "shell/common/LoadedWindow.h"
#include "shell/common/NamedMenus.h"

#include <QIcon>
#include <QMainWindow>

#include <memory>

class ContactDocument;

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace data {
class BoundGrid;
class DataControl;
} // namespace data

// The contacts window: one contact of the open contact database in bound boxes, browsed with the
// data control Data1; Add, Update, Delete and Find; below, the correspondence logged for that
// contact (Data2 and the grid TDBGrid1); and the menus that lead to the rest of the program. The
// contact shown is the program's current client. The program has one; touching it loads it
// (hidden) with its load step, which reopens the contact database named in the settings. It offers
// the other windows the port Correspondence (port()).
// The picture on the title bars of the contacts window and of the sales windows it opens.
QIcon contactsIcon();

class frmDocument : public QMainWindow, public LoadedWindow<frmDocument> {
    Q_OBJECT
public:
    // The program's home page on the maker's web server.
    static const QString kHomePage;

    frmDocument();
    ~frmDocument() override;

    // The window as the other windows reach it: each use loads it hidden first.
    static Correspondence &port();

    // The contact shown and the open database: its document (null while none is open), and the
    // caption of the data control Data1 ("" while none is open).
    ContactShown CurrentContact() const;
    const std::shared_ptr<ContactDocument> &document() const { return m_document; }
    QString Data1Caption() const;
    // Logs a quote, letter or e-mail for the contact shown (nothing for no client), confirms it,
    // and reports its own errors.
    void AddRecordToCorrespondence(int i, const QString &pf);

    // The controls, by the names the program gives them.
    data::DataControl *Data1() const { return m_data1; }
    data::DataControl *Data2() const { return m_data2; }
    data::DataControl *Data3() const { return m_data3; }
    data::BoundGrid *TDBGrid1() const { return m_grid; }
    QLineEdit *txtCompany() const { return m_txtCompany; }
    QLineEdit *txtFirst() const { return m_txtFirst; }
    QLineEdit *txtLast() const { return m_txtLast; }
    QLineEdit *txtTitle() const { return m_txtTitle; }
    QLineEdit *txtDepartment() const { return m_txtDepartment; }
    QLineEdit *mskPhone() const { return m_mskPhone; }
    QLineEdit *mskFax() const { return m_mskFax; }
    QLineEdit *txtAddress1() const { return m_txtAddress1; }
    QLineEdit *txtAddress2() const { return m_txtAddress2; }
    QLineEdit *txtCity() const { return m_txtCity; }
    QLineEdit *txtProvState() const { return m_txtProvState; }
    QLineEdit *txtPCodeZip() const { return m_txtPCodeZip; }
    QLineEdit *txtCountry() const { return m_txtCountry; }
    QLineEdit *txtEMail() const { return m_txtEMail; }
    QPushButton *cmdAdd() const { return m_cmdAdd; }
    QPushButton *cmdUpdate() const { return m_cmdUpdate; }
    QPushButton *cmdDelete() const { return m_cmdDelete; }
    QPushButton *cmdFind() const { return m_cmdFind; }
    QPushButton *cmdEMailSent() const { return m_cmdEMailSent; }
    QAction *menuItem(const QString &name) const { return m_menus.item(name); }
    QMenu *menu(const QString &name) const { return m_menus.menu(name); }

    // The window's state.
    bool Adding() const { return m_adding; }
    bool Updated() const { return m_updated; }
    bool Searching() const { return m_searching; }
    QString DataBasePath() const { return m_dataBasePath; }

    // The commands.
    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdEMailSent_Click();
    void txtEMail_DblClick();
    void TDBGrid1_ButtonClick(int colIndex);
    void mnuFileCreateNewDatabase_Click();
    void mnuFileOpenDatabase_Click();
    void mnuFileCloseDatabase_Click();
    void mnuFileDBMaintenanceDBRepair_Click();
    void mnuFileDBMaintenanceDBCompact_Click();
    void mnuFileExit_Click();
    void mnuActionWriteAQuote_Click();
    void mnuActionWriteACoverLetter_Click();
    void mnuActionCreateAVarnolSourceFile_Click();
    void mnuActionViewSalesHistory_Click();
    void mnuSetupUserInfo_Click();
    void mnuHelpSearch_Click();
    void mnuHelpQuickStartTutorial_Click();
    void mnuHelpKVTWebHomePage_Click();

    // Empties the fourteen contact boxes.
    void ClearFields();

    // The program file of the inventory editor, beside the running program.
    static QString pelkinProgram();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, void (frmDocument::*handler)())
    {
        return m_menus.addItem(menu, name, caption, this, handler);
    }
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption)
    {
        return m_menus.addMenu(parent, name, caption);
    }

    void Form_Load();
    void Form_Unload();
    void Data1_Validate(int &action, int save);
    void txtLast_Change();
    // Reads the log of the contact shown (of the names Find shows, none for a contact being added).
    void showLogOfContact();
    // After a delete: the next contact, or the one before at the end of the list.
    void showNeighbour();
    // A failure of Update or Delete: a contact another program changed or deleted in plain words,
    // any other with its number and description under `title`.
    void reportContactError(const basic::BasicError &e, const QString &title);
    // Opens the document of `path` and binds the three data controls to it; the caption is set
    // before or after the refreshes.
    void bindTo(const QString &path, bool captionFirst);
    // Releases the document and empties the data controls.
    void unbind();
    // Lets go of the document (Find's record set on it first).
    void releaseDocument();
    void ShowFoundRecord();
    // Update's steps after the database test; false when nothing was saved.
    bool saveContact();
    // Makes the contact Find shows Data1's current record; `keepBoxes` keeps what the boxes show.
    void moveToFound(bool keepBoxes);
    bool boxesHoldMinimum() const;
    void showNoDatabase();
    void disableEMailSent();
    QList<QLineEdit *> contactBoxes() const;
    void setPhoneBox(QLineEdit *box, const QVariant &stored);
    void findErrorBox(const basic::BasicError &e);
    void openLoggedQuote(const QString &path);
    void openLoggedLetter(const QString &path);

    // The window's state.
    bool m_adding = false;
    bool m_updated = false;
    bool m_searching = false;
    QString m_dataBasePath;
    // The open contact database.
    std::shared_ptr<ContactDocument> m_document;
    // Find's own record set, and the row it shows.
    std::unique_ptr<data::Recordset> m_rstFind;
    data::Bookmark m_found;
    contacts::EGG m_egg;
    // The file dialog shared by Open Database, DBCompact and DBRepair: each keeps what the last set.
    ui::FileDialogRequest m_cmnDlg2;

    NamedMenus m_menus{this};
    QLabel *m_label15;
    QLabel *m_label14;
    data::DataControl *m_data1;
    data::DataControl *m_data2;
    data::DataControl *m_data3;
    data::BoundGrid *m_grid;
    QLineEdit *m_txtCompany;
    QLineEdit *m_txtFirst;
    QLineEdit *m_txtLast;
    QLineEdit *m_txtTitle;
    QLineEdit *m_txtDepartment;
    QLineEdit *m_mskPhone;
    QLineEdit *m_mskFax;
    QLineEdit *m_txtAddress1;
    QLineEdit *m_txtAddress2;
    QLineEdit *m_txtCity;
    QLineEdit *m_txtProvState;
    QLineEdit *m_txtPCodeZip;
    QLineEdit *m_txtCountry;
    QLineEdit *m_txtEMail;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdUpdate;
    QPushButton *m_cmdDelete;
    QPushButton *m_cmdFind;
    QPushButton *m_cmdEMailSent;
};
