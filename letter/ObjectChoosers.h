#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QWidget;

namespace letter {

// Insert From File: the file chosen for embedding in the letter (the first filter entries are the
// kinds the letter can embed), or "" when the dialog was cancelled or the name holds a wildcard.
// The dialog opens where the last completed one ended; the process's current folder is never
// changed.
QString ChooseObjectFile(QWidget *owner);
// Insert Object: the object server chosen in the server list, or "" when cancelled.
QString ChooseObjectServer(QWidget *owner);

// What the object choosers keep for the run.
struct ObjectChoice {
    bool ServerChosen = false;
    QString ChosenServer;
    int ChosenServerIndex = 0;
    QString LastObjectFolder;
};
ObjectChoice &objectChoice();

// The server list: object servers that can make new objects in the letter.
class Ole_Serv final : public QDialog {
    Q_OBJECT
public:
    explicit Ole_Serv(QWidget *parent);

    QListWidget *List1() const { return m_names; }
    QListWidget *List2() const { return m_servers; }
    // OK (also Enter and a double-click on an entry).
    void Command1_Click();

private:
    QListWidget *m_names;
    QListWidget *m_servers;
    QLabel *m_none;
};

} // namespace letter
