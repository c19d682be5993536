/*
 * Builds the texts the letter module writes: formLetterFragment joins a heading (with or without
 * the client's title and company), a body chosen by the letter and a closing that matches it into
 * one rich-text fragment. standardTemplate lays out a plain letter from the contact and the user's
 * record as lines joined with CR LF, and mergeValue gives the text that replaces one numbered
 * merge field. The pieces of a fragment depend on each other at their seams: the heading ends in a
 * backslash that the body's leading "par" completes, and the closing supplies whatever sign-off
 * the body lacks.
 */
#include "letter/FormLetters.h"

#include "components/basic/Dates.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace letter {

namespace {

// CR LF is the line break for both the plain template and the merge values that span several
// lines.
const QString kCrLf = u"\r\n"_s;

// The company variant adds the client's title and company between the name and the address. Both
// variants end in a lone backslash, so neither is complete without a body after it.
QString heading(bool withCompany)
{
    if (withCompany) {
        return u"\\ATXnt7 TodaysDate \\ATXnt0 \\par \\par \\ATXnt2 CLIENT'S NAME \\par \\"_s +
               u"ATXnt3 CLIENT'S TITLE \\par \\ATXnt1 COMPANY \\par \\ATXnt4 ADDRESS \\ATXnt0 \\par \\par "
               u"Dear "
               u"\\ATXnt5 FIRSTNAME \\ATXnt0 :\\par \\"_s;
    }
    return u"\\ATXnt7 TodaysDate \\ATXnt0 \\par \\par \\ATXnt2 CLIENT'S NAME \\par "_s +
           u"\\ATXnt4 ADDRESS \\ATXnt0 \\par \\par Dear \\ATXnt5 FIRSTNAME \\ATXnt0 :\\par \\"_s;
}

// Each body begins with "par", which completes the heading's last backslash.
QString body(FormLetter letter)
{
    // Every enumerator returns from inside the switch; the empty return after it covers only a
    // value outside the enum.
    switch (letter) {
    case FormLetter::Introductory:
        return u"par Your firm can gain a great deal from our [widgets], as many firms in the [blank] "
               u"trade already have. \\par \\par [Widgets] from [Widget Company] lead their class in "
               u"quality and performance, at prices that leave room in any budget. \\par \\par Please "
               u"take a moment to review the enclosed information on each [widget] we offer. \\par \\par "
               u"I will call you next week; in the meantime, do not hesitate to call me if I can be of "
               u"further help. \\par \\par Sincerely, \\par \\par "_s;
    case FormLetter::Inquiry:
        return u"par Thank you for your inquiry about [Widget Company]. Our literature and current pricing "
               u"are enclosed. \\par \\par We would be glad to advise you on applications of our "
               u"[product/service], or to give a demonstration at your premises. \\par \\par I will call "
               u"you next week, and you can reach me at any time in the meantime. \\par \\par Sincerely, "
               u"\\par \\par "_s;
    case FormLetter::Quote:
        return u"par Enclosed are our recommendations and pricing for the [service/product] you asked "
               u"about, under quotation number [quotation number]. \\par \\par Prices are valid for thirty "
               u"days; the [product/service] is available now, and we welcome your questions. \\par \\par "
               u"Please sign, date and return one copy of the quotation. \\par \\par I will call you next "
               u"week to confirm your requirements for the [Widget]. \\par \\par Sincerely, \\par \\par "_s;
    case FormLetter::Response:
        // Unlike the first three bodies, this one and ThankYou end without "Sincerely,"; their
        // closing adds it.
        return u"par Here are the details and specifications of the [Widget Model], and how our "
               u"[product/service] fits your plans. \\par \\par [Widgets] suit your [customer's planned "
               u"use] well; a fuller model is available on request. \\par \\par References for the [Widget] "
               u"are available on request. \\par \\par I look forward to our meeting on [Date]."_s;
    case FormLetter::ThankYou:
        return u"par Thank you for choosing [The Widget Company]. \\par \\par Your order goes to our "
               u"customer service today, who will confirm its delivery to [Client Firm]; you have one year "
               u"of free technical support at our toll-free number 1-800-###-####. \\par \\par Please call "
               u"us again whenever we can help."_s;
    }
    return {};
}

// Each closing pairs with its body, so the two switches must keep the same grouping of letters.
QString closing(FormLetter letter)
{
    switch (letter) {
    case FormLetter::Introductory:
    // Introductory and Inquiry already signed off in the body, so only the sender's name follows.
    // Quote adds an Enclosures line after the name.
    case FormLetter::Inquiry: return u"\\par \\ATXnt6 YOUR NAME \\ATXnt0 \\par"_s;
    case FormLetter::Quote: return u"\\par \\ATXnt6 YOUR NAME \\ATXnt0 \\par \\par Enclosures \\par  "_s;
    case FormLetter::Response:
    case FormLetter::ThankYou:
        // Response and ThankYou get the sign-off that their bodies lack, then the sender's name.
        return u"\\par \\par Sincerely, \\par \\par "_s + u"\\par \\ATXnt6 YOUR NAME \\ATXnt0 \\par  "_s;
    }
    return {};
}

} // namespace

QString formLetterFragment(FormLetter letter, bool withCompany)
{
    // For example, Quote without a company gives the short heading, then "par Enclosed are…", then
    // the name and "Enclosures".
    return heading(withCompany) + body(letter) + closing(letter);
}

QString standardTemplate(const ContactShown &c, const UserDetails &user, const QDate &today)
{
    // The date, a blank line and the client's full name always open the letter.
    QStringList lines{basic::formatMmmDdYyyy(today), QString(), c.First + u' ' + c.Last};
    // The title and company lines are both added whenever the company text is not empty, even when
    // the title is empty, which then leaves an empty line.
    if (hasCompany(c)) {
        lines << c.Title << c.Company;
    }
    lines << c.Address1;
    // An empty second address line is left out rather than kept as a blank line.
    if (!c.Address2.isEmpty()) {
        lines << c.Address2;
    }
    // The two empty lines after the salutation leave room for the body, and the two after
    // "Sincerely," leave room for the signature. A contact with no company and no Address2 gives
    // 14 lines in all.
    lines << c.City + u", "_s + c.ProvState << c.Country + u"  "_s + c.PCodeZip << QString()
          << u"Dear "_s + c.First + u':' << QString() << QString() << u"Sincerely,"_s << QString()
          << QString() << user.FirstName + u' ' + user.LastName;
    return lines.join(kCrLf);
}

QString mergeValue(int field, const ContactShown &c, const UserDetails &user, const QString &today)
{
    // The case numbers are the merge field numbers; the header documents the range 1 to 7.
    switch (field) {
    case 1: return c.Company;
    case 2: return c.First + u' ' + c.Last;
    case 3: return c.Title;
    case 4: {
        QString address = c.Address1;
        if (!c.Address2.isEmpty()) {
            address += kCrLf + c.Address2;
        }
        // The address has three lines without Address2 and four with it. Here the country and
        // postal code are separated by three blanks, whereas the template uses two.
        return address + kCrLf + c.City + u", "_s + c.ProvState + kCrLf + c.Country + u"   "_s + c.PCodeZip;
    }
    case 5: return c.First;
    case 6: {
        QString name = user.FirstName + u' ' + user.LastName;
        // The user's title goes on a second line only when it is set.
        if (!user.Title.isEmpty()) {
            name += kCrLf + user.Title;
        }
        return name;
    }
    // The date arrives already formatted and is passed through as it is.
    case 7: return today;
    // Any number outside 1 to 7, 0 included, gives empty text.
    default: return {};
    }
}

} // namespace letter
