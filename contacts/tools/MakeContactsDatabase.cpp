// Writes the default contact database "Contacts.mdb" with its sample rows, so a new program folder
// opens on a database. A file that is already there holds the user's clients and is left alone.
//
//   make_contacts_database OUTPUT.mdb

#include "components/basic/BasicError.h"
#include "shell/documents/ContactTables.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTextStream>

// The tool owns nothing that outlives main(): leak checks of a sanitizer build need not run.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: make_contacts_database OUTPUT.mdb\n";
        return 2;
    }
    const QString &path = args.at(1);
    if (QFileInfo::exists(path)) {
        return 0;
    }
    try {
        contactdb::CreateNewDatabase(path, QDate::currentDate());
    } catch (const basic::BasicError &e) {
        err << "make_contacts_database: " << path << ": " << e.description() << '\n';
        return 1;
    }
    return 0;
}
