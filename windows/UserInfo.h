#pragma once

#include "shell/api/UserRecord.h"
#include "shell/common/LoadedWindow.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

// The record of the user and the user's company, kept in the settings section "UserInfo". Its
// text boxes are the program's copy of the record: other windows read them (loaded hidden on
// first touch through instance()), saved or not.
class UserInfo : public QWidget, public LoadedWindow<UserInfo> {
    Q_OBJECT
public:
    // Loads the window hidden: places it and fills the boxes from the settings.
    UserInfo();
    ~UserInfo() override;

    QLineEdit *txtFirstName() const { return m_boxes[0]; }
    QLineEdit *txtLastName() const { return m_boxes[1]; }
    QLineEdit *txtTitle() const { return m_boxes[2]; }
    QLineEdit *txtCompName() const { return m_boxes[3]; }
    QLineEdit *txtCompAddress1() const { return m_boxes[4]; }
    QLineEdit *txtCompAddress2() const { return m_boxes[5]; }
    QLineEdit *txtProvState() const { return m_boxes[6]; }
    QLineEdit *txtCity() const { return m_boxes[7]; }
    QLineEdit *txtCountry() const { return m_boxes[8]; }
    QLineEdit *txtPCodeZip() const { return m_boxes[9]; }
    QLineEdit *txtPhone() const { return m_boxes[10]; }
    QLineEdit *txtFax() const { return m_boxes[11]; }
    QPushButton *cmdSave() const { return m_cmdSave; }

    // Stores the twelve values and closes (unloads) the window.
    void cmdSave_Click();

    // The settings keys, in the order they are read and written.
    static const QStringList &keys();

    // The window as the other windows reach it: each use loads it hidden first when it is not
    // loaded.
    static UserRecord &port();

protected:
    // Save and the close box both unload the window; only Save stores.
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();

    QLineEdit *m_boxes[12];
    QPushButton *m_cmdSave;
};
