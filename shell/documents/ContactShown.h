#pragma once

#include <QString>

// The contact the contacts window shows: the texts of its contact boxes (txtFirst, txtLast, ...).
// All empty while no contact database is open.
struct ContactShown {
    QString First;
    QString Last;
    QString Company;
    QString Title;
    QString Address1;
    QString Address2;
    QString City;
    QString ProvState;
    QString Country;
    QString PCodeZip;

    // A last name "Doe" (exactly) or an empty one means that no client is shown.
    bool isClient() const { return !Last.isEmpty() && Last != QStringLiteral("Doe"); }
};
