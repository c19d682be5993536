#pragma once

#include <QString>
#include <QStringList>

// The name the contacts window goes by: its caption (after the program's name), the View menus'
// entry that shows it, and every message that sends the user to it.
inline QString contactsWindowName()
{
    return QStringLiteral("Vadoruzo Raradav");
}

// The message that no contact database is open, five lines joined by a carriage return: it sends the
// user to the contacts window's File > Open Database. `namingWindow` names that window in the first
// line as well.
inline QString noContactDatabaseText(bool namingWindow)
{
    return QStringList{namingWindow ? QStringLiteral("You must open a contact database in ") +
                                          contactsWindowName() + QStringLiteral(" before attempting")
                                    : QStringLiteral("You must open a contact database before attempting"),
                       QStringLiteral("this function.  If you are running Varnol for the"),
                       QStringLiteral("first time click on File/Open Database in Vadoruzo"),
                       QStringLiteral("Raradav.  When the Open dialog box appears select"),
                       QStringLiteral("Contacts.mdb")}
        .join(u'\r');
}

// The contact the contacts window shows: the texts of its contact boxes (txtFirst, txtLast, ...).
// All empty while no contact database is open.
struct ContactShown {
    QString First;
    QString Last;
    QString Company;
    QString Title;
    QString Address1;
    QString Address2;
    QString City;
    QString ProvState;
    QString Country;
    QString PCodeZip;

    // A last name "Doe" (exactly) or an empty one means that no client is shown.
    bool isClient() const { return !Last.isEmpty() && Last != QStringLiteral("Doe"); }
};

// What the contacts window offers the other windows: the open contact database, the contact
// shown, and the log of what was sent to that contact.
class Correspondence {
public:
    // The kinds of a correspondence row.
    enum Kind : int { Quote = 0, Letter = 1, EMail = 2 };

    virtual ~Correspondence() = default;

    // Shows the contacts window (loading it first) and brings it to the front.
    virtual void Show() = 0;

    // The caption of the data control Data1: the open contact database's path, "" while none is
    // open.
    virtual QString Data1Caption() = 0;

    // The contact shown.
    virtual ContactShown CurrentContact() = 0;

    // Logs a quote, a letter or an e-mail (kind `i`) with its path or note `pf` for the contact
    // shown and confirms it in a message; does nothing when no client is shown. Reports its own
    // errors; the caller goes on either way.
    virtual void AddRecordToCorrespondence(int i, const QString &pf) = 0;

    // Shows the log of the contact shown again as the database holds it, after another window
    // wrote to it (an invoice marks its quote "SOLD").
    virtual void RefreshLog() = 0;
};
