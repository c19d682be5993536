// Writes a generated contact database:
//   make_contacts_db FILE [CONTACTS [ROWS [SEED]]]     (defaults: 100000 contacts, 1000000 rows)
#include "bench/ContactsGenerator.h"
#include "components/basic/BasicError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Exits with 2 when FILE is missing and with 1 when generation throws. Any count or seed not given
// keeps the default from Size.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_contacts_db FILE [CONTACTS [ROWS [SEED]]]\n");
        return 2;
    }
    contactsgen::Size size;
    if (args.size() > 2) {
        // toLongLong gives 0 for text that is not a number, so such an argument sets the count to
        // 0 rather than keeping the default.
        size.contacts = args.at(2).toLongLong();
    }
    if (args.size() > 3) {
        size.rows = args.at(3).toLongLong();
    }
    if (args.size() > 4) {
        size.seed = args.at(4).toUInt();
    }
    // Only generation is timed. The millisecond count is printed in seconds with one decimal, so
    // 12345 ms shows as "12.3 s".
    QElapsedTimer timer;
    timer.start();
    try {
        contactsgen::generate(args.at(1), size);
    } catch (const basic::BasicError &e) {
        std::fprintf(stderr, "%d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s: %lld contacts, %lld correspondence rows in %.1f s\n", qPrintable(args.at(1)),
                size.contacts, size.rows, static_cast<double>(timer.elapsed()) / 1000.0);
    return 0;
}
