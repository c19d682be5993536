#include "windows/UserInfo.h"

#include "shell/common/OwnedWindow.h"
#include "shell/common/SectionSettings.h"
#include "shell/common/SettingsCommand.h"
#include "shell/common/WindowPlace.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// Phone and fax take digits and "-" only; control characters (Backspace, Enter, Ctrl+key) pass,
// and so does the Delete key, which edits rather than types (X11 gives it the text DEL).
// Pasted text is not filtered.
class PhoneKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            if (!typed.isEmpty() && typed.at(0).unicode() > 26 && key->key() != Qt::Key_Delete &&
                !u"0123456789-"_s.contains(typed.at(0))) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Letters typed into the postal code appear in upper case.
class UpperCaseKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            if (!typed.isEmpty() && typed.at(0).unicode() > 26 && typed != typed.toUpper()) {
                static_cast<QLineEdit *>(watched)->insert(typed.toUpper());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

const QStringList &UserInfo::keys()
{
    static const QStringList list{u"FirstName"_s,    u"LastName"_s,     u"Title"_s,     u"CompName"_s,
                                  u"CompAddress1"_s, u"CompAddress2"_s, u"ProvState"_s, u"City"_s,
                                  u"Country"_s,      u"PCodeZip"_s,     u"Phone"_s,     u"Fax"_s};
    return list;
}

namespace {

class UserInfoPort final : public UserRecord {
public:
    UserDetails values() override
    {
        const UserInfo &w = UserInfo::instance();
        UserDetails d;
        d.FirstName = w.txtFirstName()->text();
        d.LastName = w.txtLastName()->text();
        d.Title = w.txtTitle()->text();
        d.CompName = w.txtCompName()->text();
        d.CompAddress1 = w.txtCompAddress1()->text();
        d.CompAddress2 = w.txtCompAddress2()->text();
        d.City = w.txtCity()->text();
        d.ProvState = w.txtProvState()->text();
        d.Country = w.txtCountry()->text();
        d.PCodeZip = w.txtPCodeZip()->text();
        d.Phone = w.txtPhone()->text();
        d.Fax = w.txtFax()->text();
        return d;
    }
    void Show() override { UserInfo::Show(); }
};

} // namespace

UserRecord &UserInfo::port()
{
    static UserInfoPort port;
    return port;
}

UserInfo::UserInfo()
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"UserInfo"_s);
    setWindowTitle(u"Varnol User Info"_s);
    ownedwindows::belongToMainWindow(this);
    for (qsizetype i = 0; i < keys().size(); ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(u"txt"_s + keys()[i]);
    }
    // Made after the boxes, so that the keyboard starts in the first one.
    m_cmdSave = new QPushButton(u"Save"_s, this);
    m_cmdSave->setObjectName(u"cmdSave"_s);
    m_cmdSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_cmdSave->setDefault(true);

    // Rows top to bottom as the user reads an address; the second address line has no label.
    struct Row {
        QString label;
        QLineEdit *box;
        bool wide;
    };
    const Row rows[] = {
        {u"First Name"_s, txtFirstName(), true},
        {u"Last Name"_s, txtLastName(), true},
        {u"Title"_s, txtTitle(), true},
        {u"Company Name"_s, txtCompName(), true},
        {u"Company Address"_s, txtCompAddress1(), true},
        {QString(), txtCompAddress2(), true},
        {u"City"_s, txtCity(), false},
        {u"Province/State"_s, txtProvState(), false},
        {u"Country"_s, txtCountry(), false},
        {u"Postal Code/Zip"_s, txtPCodeZip(), false},
        {u"Phone"_s, txtPhone(), false},
        {u"Fax"_s, txtFax(), false},
    };
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    int r = 0;
    for (const Row &row : rows) {
        if (!row.label.isEmpty()) {
            auto *label = new QLabel(row.label, this);
            label->setBuddy(row.box);
            grid->addWidget(label, r, 0);
        }
        if (row.wide) {
            grid->addWidget(row.box, r, 1, 1, 2);
        } else {
            grid->addWidget(row.box, r, 1);
        }
        ++r;
    }
    grid->addWidget(m_cmdSave, r - 1, 2, Qt::AlignRight);
    // Tab goes down the rows as they are shown, then to Save beside the last one.
    QWidget *previous = nullptr;
    for (const Row &row : rows) {
        if (previous != nullptr) {
            setTabOrder(previous, row.box);
        }
        previous = row.box;
    }
    setTabOrder(previous, m_cmdSave);

    txtPhone()->installEventFilter(new PhoneKeyFilter(txtPhone()));
    txtFax()->installEventFilter(new PhoneKeyFilter(txtFax()));
    txtPCodeZip()->installEventFilter(new UpperCaseKeyFilter(txtPCodeZip()));
    connect(m_cmdSave, &QPushButton::clicked, this, &UserInfo::cmdSave_Click);

    resize(400, 0);
    Form_Load();
}

UserInfo::~UserInfo() = default;

void UserInfo::Form_Load()
{
    windowplace::place(this, 6.0);
    SectionSettings settings(u"RegUserInfo"_s, u"UserInfo"_s);
    for (qsizetype i = 0; i < keys().size(); ++i) {
        m_boxes[i]->setText(settings.read(keys()[i]));
    }
}

void UserInfo::cmdSave_Click()
{
    SettingsCommand command(u"The User Info window stays open with your entries; click Save to try again."_s);
    SectionSettings settings(u"RegUserInfo"_s);
    for (qsizetype i = 0; i < keys().size(); ++i) {
        settings.write(keys()[i], m_boxes[i]->text());
    }
    // Nothing was stored: the window keeps the entries so that they are not lost.
    if (!command.commit()) {
        return;
    }
    close();
}

void UserInfo::closeEvent(QCloseEvent *event)
{
    // The close box discards the edits: the next touch reads the settings again.
    event->accept();
    unload();
}
