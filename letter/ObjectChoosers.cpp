/*
 * Builds the two insert-object choosers. ChooseObjectFile opens a file dialog whose filter lists
 * the extensions of loadable object servers. Ole_Serv is a modal list of servers that can make new
 * objects. Both keep their results in one process-wide ObjectChoice. ChooseObjectFile reads and
 * updates LastObjectFolder. Ole_Serv clears ServerChosen when it is built, preselects the last
 * ChosenServerIndex, and on OK stores the row and server name that ChooseObjectServer reads once
 * exec returns.
 */
#include "letter/ObjectChoosers.h"

#include "components/richtext/ObjectServers.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace letter {

ObjectChoice &objectChoice()
{
    // A function-local static, so one instance lasts the whole run and is made on the first call.
    static ObjectChoice choice;
    return choice;
}

QString ChooseObjectFile(QWidget *)
{
    ObjectChoice &choice = objectChoice();
    ui::FileDialogRequest request;
    {
        // The wait cursor lives only for this block, so it is gone before the file dialog opens.
        const ui::WaitCursor wait;
        QString filter;
        // The loop walks the registered extensions until GET_ASSEXTENSIONS returns an empty one;
        // the 10000 bound only ends the loop if that never happens.
        for (int index = 0; index <= 10000; ++index) {
            QString pattern;
            const QString extension = richtext::GET_ASSEXTENSIONS(index, pattern);
            if (extension.isEmpty()) {
                break;
            }
            QString server;
            // An extension is listed only when both checks return nonzero; the server name found
            // by IS_OLESERVER is what IS_FILELOADABLE tests.
            if (richtext::IS_OLESERVER(extension, server) != 0 && richtext::IS_FILELOADABLE(server) != 0) {
                // Each kept entry adds "label (pattern)|pattern|", with the label taken from
                // GET_LASTFIRSTLEVELVALUE after those two calls.
                filter += richtext::GET_LASTFIRSTLEVELVALUE() + u" ("_s + pattern + u")|"_s + pattern + u'|';
            }
        }
        // The catch-all entry closes the filter, so the dialog still offers it when no extension
        // qualified.
        filter += u"All (*.*)|*.*"_s;
        request.title = u"Open Ole File"_s;
        request.filter = filter;
        request.folder = choice.LastObjectFolder;
    }
    const std::optional<QString> chosen = ui::dialogs().openFile(request);
    // No choice, an empty name or a name holding * or ? gives an empty string and leaves
    // LastObjectFolder as it was.
    if (!chosen || chosen->isEmpty() || chosen->contains(u'*') || chosen->contains(u'?')) {
        return {};
    }
    // Only a completed choice moves the folder the next dialog opens in.
    choice.LastObjectFolder = QFileInfo(*chosen).absolutePath();
    return *chosen;
}

QString ChooseObjectServer(QWidget *owner)
{
    Ole_Serv window(owner);
    window.exec();
    const ObjectChoice &choice = objectChoice();
    // ServerChosen is cleared by the dialog's constructor and set only by Command1_Click, so
    // Cancel or closing returns empty even though ChosenServer may still hold an earlier pick.
    return choice.ServerChosen ? choice.ChosenServer : QString();
}

Ole_Serv::Ole_Serv(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"Ole_Serv"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(330, 260);
    const ui::WaitCursor wait;
    setWindowTitle(u"Select OLE Server        "_s);
    ObjectChoice &choice = objectChoice();
    choice.ServerChosen = false;

    m_names = new QListWidget(this);
    m_names->setObjectName(u"List1"_s);
    m_names->setGeometry(10, 10, 310, 190);
    // A hidden parallel list: row i holds the server name behind label row i of m_names, so the
    // returned name is found by the selected row.
    m_servers = new QListWidget(this);
    m_servers->setObjectName(u"List2"_s);
    m_servers->hide();
    m_none = new QLabel(
        u"No kind of object can be made here. To embed a picture or a file, use Edit > Insert From File."_s,
        this);
    m_none->setObjectName(u"lblNone"_s);
    m_none->setWordWrap(true);
    m_none->setAlignment(Qt::AlignCenter);
    m_none->setGeometry(30, 60, 270, 80);
    // Same walk as the extension loop: it stops at the first empty server name, and the bound only
    // applies if none comes.
    for (int index = 0; index <= 30000; ++index) {
        QString key;
        const QString name = richtext::GET_OLESERVERNAME(index, key);
        if (name.isEmpty()) {
            break;
        }
        if (richtext::IS_FILELOADABLE(key) != 0) {
            m_names->addItem(richtext::GET_LASTFIRSTLEVELVALUE());
            m_servers->addItem(name);
        }
    }
    // The explanatory label shows only when no server qualified.
    m_none->setVisible(m_names->count() == 0);
    // The last chosen row is restored only if it still exists; otherwise no row is current and OK
    // beeps until one is picked.
    if (choice.ChosenServerIndex < m_names->count()) {
        m_names->setCurrentRow(choice.ChosenServerIndex);
    }

    auto *line = new QFrame(this);
    line->setGeometry(10, 208, 310, 2);
    line->setStyleSheet(u"background: #000080"_s);
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"Command1"_s);
    ok->setDefault(true);
    ok->setGeometry(150, 220, 80, 28);
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"Command2"_s);
    cancel->setGeometry(240, 220, 80, 28);
    connect(ok, &QPushButton::clicked, this, &Ole_Serv::Command1_Click);
    connect(m_names, &QListWidget::itemDoubleClicked, this, &Ole_Serv::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Ole_Serv::Command1_Click()
{
    const int row = m_names->currentRow();
    // OK needs a current row whose item is also selected; otherwise it beeps and the dialog stays
    // open.
    if (row < 0 || m_names->currentItem() == nullptr || !m_names->currentItem()->isSelected()) {
        ui::beep();
        return;
    }
    ObjectChoice &choice = objectChoice();
    choice.ServerChosen = true;
    choice.ChosenServerIndex = row;
    choice.ChosenServer = m_servers->item(row)->text();
    accept();
}

} // namespace letter
