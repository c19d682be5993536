#pragma once

#include "components/data/Recordset.h"

#include <QString>
#include <QStringList>

// Find: a contact looked up by company, first name, last name, first and last name together, or
// phone number, in a record set of its own; for the first three kinds the user then steps among
// all contacts that match.
namespace contacts {

struct SearchKind {
    int number = 0;
    QString orderBy;     // the record set's order
    QString title;       // of the value boxes
    QStringList prompts; // one value box per prompt
    QStringList fields;  // the fields the values are compared with, in the prompts' order
    bool browse = false; // the user steps among the matches afterwards
};

// The kind numbered 1 to 5.
const SearchKind &searchKind(int number);

// The first question: its prompt and its title.
QString searchQuestion();
inline const QString kSearchTitle = QStringLiteral("Search by ...?");

// The kind a first answer chooses: the number it begins with (blanks anywhere ignored), rounded
// to a whole number with a half going to the even neighbour; 0 when that is not 1 to 5 (no number,
// Cancel and numbers far out of range included).
int searchKindOf(const QString &answer);

// The step a browsing answer chooses: the value of its first character when that is a digit,
// else 0.
int browseStepOf(const QString &answer);

// The condition of a search: its text as the user reads it in the messages ("Company = 'Acme'",
// the values as typed) and the same condition with the values bound.
struct SearchCriteria {
    QString text;
    data::Criteria criteria;
};
SearchCriteria criteriaFor(const SearchKind &kind, const QStringList &values);

// The browsing question for the contact found.
QString browsePrompt(const QString &first, const QString &last, const QString &criteriaText);

// One browsing step on `rstTemp`: 1 the first match, 2 the last, 3 the next after the current row,
// 4 the previous before it. True when the step found a row (the record set's NoMatch is false
// after it); any other step does nothing and returns what NoMatch says.
bool FindAny(int intChoice, data::Recordset &rstTemp, const data::Criteria &strFind);

} // namespace contacts
