#pragma once

#include <QString>

// Makes contact databases of any size for the benchmarks (and for trying the program on real
// amounts of data): contacts with names, companies, phones and e-mail addresses drawn from fixed
// lists by a seeded generator, and correspondence rows (quotes, letters, e-mails) spread over
// them. The same sizes and seed give the same file.
namespace contactsgen {

struct Size {
    qint64 contacts = 100000;
    qint64 rows = 1000000; // correspondence rows
    quint32 seed = 1;
};

// Writes a new contact database at `path` (which must not exist). Throws basic::BasicError.
void generate(const QString &path, const Size &size);

// The contact at position `i` (0-based, in stored order) of a generated database: its first and
// last name, company and phone, for benchmarks that look contacts up.
struct Person {
    QString first;
    QString last;
    QString company;
    QString phone;
};
Person person(qint64 i, quint32 seed = 1);

// A generated database of this size kept in `folder` (made once, then reused).
QString cached(const QString &folder, const Size &size);

} // namespace contactsgen
