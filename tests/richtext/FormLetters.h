/*
 * Builds each form letter as one rich-text string. heading gives the date, recipient and
 * salutation fields, body gives a letter's sentences, closing gives the signature field, and
 * fragment joins the three in that order. The pieces only form valid markup when joined: heading
 * ends with a lone backslash, and body's leading "par" completes it into a paragraph mark.
 * fieldNumbers lists the field numbers that heading and closing place, in document order, so tests
 * can match what the control finds.
 */
#pragma once

// The five form letters of the letter editor as rich-text fragments, in both variants: the heading
// and closing pieces exactly as the letter window hands them to the control, around bodies of
// plain sentences. Fixtures for the control's merge fields.

#include <QString>
#include <QStringList>

namespace formletters {

using namespace Qt::StringLiterals;

inline QString heading(bool withCompany)
{
    if (withCompany) {
        // A marker may span two adjacent literals. This raw part keeps backslashes as written and
        // ends with one, which the next literal's "ATXnt3" completes; the later literals double
        // their backslashes. Fields 3 and 1 appear only in this variant.
        return uR"(\ATXnt7 TodaysDate \ATXnt0 \par \par \ATXnt2 CLIENT'S NAME \par \)"_s
               u"ATXnt3 CLIENT'S TITLE \\par \\ATXnt1 COMPANY \\par \\ATXnt4 ADDRESS \\ATXnt0 \\par \\par "
               u"Dear "
               u"\\ATXnt5 FIRSTNAME \\ATXnt0 :\\par \\"_s;
    }
    // Without a company, the heading's fields run 7, 2, 4, 5, matching fieldNumbers(false).
    return uR"(\ATXnt7 TodaysDate \ATXnt0 \par \par \ATXnt2 CLIENT'S NAME \par )"_s
           u"\\ATXnt4 ADDRESS \\ATXnt0 \\par \\par Dear \\ATXnt5 FIRSTNAME \\ATXnt0 :\\par \\"_s;
}

enum Letter { Introductory, Inquiry, Quote, Response, ThankYou };

// Bodies hold no field markers, so square-bracketed words stay literal text. Introductory, Inquiry
// and Quote end on "Sincerely" and blank lines, while Response and ThankYou leave the sign-off to
// closing.
inline QString body(Letter letter)
{
    switch (letter) {
    case Introductory:
        return u"par Your firm can gain a great deal from our [widgets], as many firms in the [blank] "
               u"trade already have. \\par \\par [Widgets] from [Widget Company] lead their class in "
               u"quality and performance, at prices that leave room in any budget. \\par \\par Please "
               u"take a moment to review the enclosed information on each [widget] we offer. \\par \\par "
               u"I will call you next week; in the meantime, do not hesitate to call me if I can help. "
               u"\\par \\par Sincerely, \\par \\par "_s;
    case Inquiry:
        return u"par Thank you for your inquiry about [Widget Company]. Our literature and current pricing "
               u"are enclosed. \\par \\par We would be glad to advise you on applications of our "
               u"[product/service], or to give a demonstration at your premises. \\par \\par I will call "
               u"you next week, and you can reach me at any time in the meantime. \\par \\par Sincerely, "
               u"\\par \\par "_s;
    case Quote:
        return u"par Enclosed are our recommendations and pricing for the [service/product] you asked "
               u"about, under quotation number [quotation number]. \\par \\par Prices are valid for thirty "
               u"days; the [product/service] is available now, and we welcome your questions. \\par \\par "
               u"Please sign, date and return one copy of the quotation. \\par \\par I will call you next "
               u"week to confirm your requirements for the [Widget]. \\par \\par Sincerely, \\par \\par "_s;
    case Response:
        return u"par Here are the details and specifications of the [Widget Model] and how our "
               u"[product/service] fits your plans. \\par \\par [Widgets] suit your [customer's planned "
               u"use] well; a fuller model is available on request. \\par \\par References for the [Widget] "
               u"are available on request. \\par \\par I look forward to our meeting on [Date]."_s;
    case ThankYou:
        return u"par Thank you for choosing [The Widget Company]. \\par \\par Your order goes to customer "
               u"service today, which will confirm delivery to [Client Firm]; you have one year of free "
               u"technical support at 1-800-###-####. \\par \\par Please call us again whenever we can "
               u"help."_s;
    }
    // Reached only for a value outside the five letters, giving an empty body.
    return {};
}

// Introductory and Inquiry share a bare signature field 6. Quote adds an Enclosures line, and
// Response and ThankYou add the "Sincerely" their bodies lack.
inline QString closing(Letter letter)
{
    switch (letter) {
    case Introductory:
    case Inquiry: return uR"(\par \ATXnt6 YOUR NAME \ATXnt0 \par)"_s;
    case Quote: return uR"(\par \ATXnt6 YOUR NAME \ATXnt0 \par \par Enclosures \par  )"_s;
    case Response:
    case ThankYou: return uR"(\par \par Sincerely, \par \par \par \ATXnt6 YOUR NAME \ATXnt0 \par  )"_s;
    }
    return {};
}

// The fragment handed to the control's InsertRtf.
inline QString fragment(Letter letter, bool withCompany)
{
    return heading(withCompany) + body(letter) + closing(letter);
}

// The field numbers of a letter in document order.
inline QList<int> fieldNumbers(bool withCompany)
{
    // With a company the order is date 7, name 2, title 3, company 1, address 4 and first name 5
    // from the heading, then signature 6 from closing.
    return withCompany ? QList<int>{7, 2, 3, 1, 4, 5, 6} : QList<int>{7, 2, 4, 5, 6};
}

} // namespace formletters
