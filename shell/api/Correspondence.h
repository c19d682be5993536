#pragma once

#include "shell/documents/ContactShown.h"

#include <QString>
#include <QStringList>

#include <memory>

class ContactDocument;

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

// What the contacts window offers the other windows: the open contact database, the contact
// shown, and the log of what was sent to that contact.
class Correspondence {
public:
    // The kinds of a correspondence row.
    enum Kind : int { Quote = 0, Letter = 1, EMail = 2 };

    virtual ~Correspondence() = default;

    // Shows the contacts window (loading it first) and brings it to the front.
    virtual void Show() = 0;

    // The open contact database, null while none is open.
    virtual std::shared_ptr<ContactDocument> document() = 0;

    // The contact shown.
    virtual ContactShown CurrentContact() = 0;

    // Logs a quote, a letter or an e-mail (kind `i`) with its path or note `pf` for the contact
    // shown and confirms it in a message; does nothing when no client is shown. Reports its own
    // errors; the caller goes on either way.
    virtual void AddRecordToCorrespondence(int i, const QString &pf) = 0;
};
