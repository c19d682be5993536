#pragma once

#include "shell/api/Correspondence.h"
#include "shell/api/UserRecord.h"

#include <QDate>
#include <QString>

namespace letter {

// The five form letters of the Form Letters menu.
enum class FormLetter { Introductory, Inquiry, Quote, Response, ThankYou };

// A contact "has a company" when its company text is not empty: one blank counts.
inline bool hasCompany(const ContactShown &contact)
{
    return !contact.Company.isEmpty();
}

// The rich-text fragment of a form letter (no header, no braces: text, paragraph marks and merge
// fields), in the variant with or without the client's title and company in its heading.
QString formLetterFragment(FormLetter letter, bool withCompany);

// The standard template: a plain letter frame filled from the contact shown and the user's own
// record, its lines joined with CR LF.
QString standardTemplate(const ContactShown &contact, const UserDetails &user, const QDate &today);

// What the mail merge writes in place of merge field `field` (1 to 7); "" for other numbers. The
// CR LF pairs in the address and the user's name start new lines in the letter.
QString mergeValue(int field, const ContactShown &contact, const UserDetails &user, const QString &today);

} // namespace letter
