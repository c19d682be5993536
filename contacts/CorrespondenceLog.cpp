/*
 * Builds the field values of a new correspondence log row, the confirmation shown after it is
 * stored, and the notice for a logged e-mail, all keyed by LogKind.
 */
#include "contacts/CorrespondenceLog.h"

#include "components/basic/Dates.h"
#include "components/basic/Text.h"

using namespace Qt::StringLiterals;

namespace contacts {

std::vector<std::pair<QString, QVariant>> logRowValues(int i, const QString &pf, const QString &first,
                                                       const QString &last, const QDate &today,
                                                       bool emailPending)
{
    // The kind number itself is stored in Quote/Letter.
    std::vector<std::pair<QString, QVariant>> row{
        {u"First"_s, first}, {u"Last"_s, last}, {u"Quote/Letter"_s, i}};
    // A pending e-mail stores `pf` twice, as its subject and below as its path.
    if (emailPending) {
        row.emplace_back(u"Via"_s, u"E-Mail"_s);
        row.emplace_back(u"Regarding"_s, pf);
    }
    row.emplace_back(u"Date"_s, basic::formatMmmDdYyyy(today));
    row.emplace_back(u"Path/FileName"_s, pf);
    // Only a quote is marked NOSALE; letters and e-mails leave SaleIndicator empty.
    if (i == LoggedQuote) {
        row.emplace_back(u"SaleIndicator"_s, u"NOSALE"_s);
    }
    return row;
}

QString logConfirmation(int i)
{
    switch (i) {
    case LoggedQuote:
        return u"Your Quote has successfully been added to the Correspondence Table of your database."_s;
    case LoggedLetter:
        return u"Your Letter has successfully been added to the Correspondence Table of your database."_s;
    case LoggedEMail:
        return u"A Record of your E-Mail has been successfully added to the Correspondence Table of your database."_s;
    default: return {};
    }
}

QString emailCannotOpenText()
{
    // The lines are joined with basic::kCr, matching the line breaks of kEMailNote.
    return QStringList{u"This document cannot be opened"_s, u"from this location.  See 'Sent Items' folder"_s,
                       u"of your E-Mail Browser"_s, u"to locate this record."_s}
        .join(basic::kCr);
}

} // namespace contacts
