/*
 * Builds the search questions and turns the user's answers into a search kind, a condition and
 * browsing steps. searchKindOf maps the answer to searchQuestion to the number that searchKind
 * takes. criteriaFor pairs that kind's fields with the typed values. browseStepOf turns a browsing
 * answer into the step that FindAny runs on a record set.
 */
#include "contacts/ContactSearch.h"

#include "components/basic/Numbers.h"
#include "components/basic/Text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace contacts {

const SearchKind &searchKind(int number)
{
    static const SearchKind kinds[] = {
        {1, u"Company"_s, u"Company Name Search"_s, {u"Enter the Company Name"_s}, {u"Company"_s}, true},
        {2, u"First"_s, u"First Name Search"_s, {u"Enter Client's First Name"_s}, {u"First"_s}, true},
        {3, u"Last"_s, u"Last Name Search"_s, {u"Enter Client's Last Name"_s}, {u"Last"_s}, true},
        {4,
         u"Last"_s,
         u"First and Last Name Search"_s,
         {u"Enter Client's First Name"_s, u"Enter Client's Last Name"_s},
         {u"First"_s, u"Last"_s},
         false},
        {5, u"Phone"_s, u"Phone Number Search"_s, {u"Enter Client's Phone Number"_s}, {u"Phone"_s}, false},
    };
    // Any number is clamped to 1..5 before indexing, so 0 gives the company kind and 9 the phone
    // kind rather than reading outside the table.
    return kinds[qBound(1, number, 5) - 1];
}

QString searchQuestion()
{
    return QStringList{u"(1) Company Name"_s,
                       u"(2) First Name"_s,
                       u"(3) Last Name"_s,
                       u"(4) First and Last Name"_s,
                       u"(5) Phone Number"_s,
                       QString(),
                       u"CHOOSE A NUMERIC OPTION BETWEEN 1 AND 5"_s}
        .join(basic::kCr);
}

int searchKindOf(const QString &answer)
{
    // Half-even rounding makes "2.5" choose 2 and "3.5" choose 4. "0.4" rounds to 0 and is refused
    // by the range test, as is any non-finite value.
    const double number = basic::roundHalfEven(basic::leadingNumber(answer));
    if (!std::isfinite(number) || number < 1 || number > 5) {
        return 0;
    }
    return static_cast<int>(number);
}

int browseStepOf(const QString &answer)
{
    // Only the first character counts, so "12" gives step 1 and "-3" gives 0, which FindAny treats
    // as no step.
    if (answer.isEmpty() || answer.at(0) < u'0' || answer.at(0) > u'9') {
        return 0;
    }
    return answer.at(0).unicode() - u'0';
}

SearchCriteria criteriaFor(const SearchKind &kind, const QStringList &values)
{
    SearchCriteria c;
    QStringList texts;
    std::vector<std::pair<QString, QString>> wanted;
    // Stops at the shorter of fields and values: for kind 4 with "Ann" and "Lee" the text becomes
    // "First = 'Ann' AND Last = 'Lee'", and a missing value drops its condition.
    for (qsizetype i = 0; i < kind.fields.size() && i < values.size(); ++i) {
        texts.append(kind.fields.at(i) + u" = '"_s + values.at(i) + u'\'');
        wanted.emplace_back(kind.fields.at(i), values.at(i));
    }
    c.text = texts.join(u" AND "_s);
    // Letter case is ignored in every alphabet.
    c.criteria = data::caseBlindEqualsAll(wanted);
    return c;
}

QString browsePrompt(const QString &first, const QString &last, const QString &criteriaText)
{
    return QStringList{u"First: "_s + first,
                       u"Last: "_s + last + u", "_s,
                       criteriaText,
                       QString(),
                       u"Choose Numeric Option:"_s,
                       u"[1 - FindFirst, 2 - FindLast, 3 - FindNext, 4 - FindPrevious]"_s}
        .join(basic::kCr);
}

bool FindAny(int intChoice, data::Recordset &rstTemp, const data::Criteria &strFind)
{
    switch (intChoice) {
    case 1: rstTemp.FindFirst(strFind); break;
    case 2: rstTemp.FindLast(strFind); break;
    case 3: rstTemp.FindNext(strFind); break;
    case 4: rstTemp.FindPrevious(strFind); break;
    default: break;
    }
    // The result is read after the step, so an unknown step reports whatever the previous search
    // left.
    return !rstTemp.NoMatch();
}

} // namespace contacts
