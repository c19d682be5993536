#pragma once

#include <QString>

// The user's and the company's record as the user-information window holds it at this moment,
// saved or not.
struct UserDetails {
    QString FirstName;
    QString LastName;
    QString Title;
    QString CompName;
    QString CompAddress1;
    QString CompAddress2;
    QString City;
    QString ProvState;
    QString Country;
    QString PCodeZip;
    QString Phone;
    QString Fax;
};

// What the user-information window offers the invoice dialog, the letters and the contacts window.
class UserRecord {
public:
    virtual ~UserRecord() = default;

    virtual UserDetails values() = 0;
    // Shows the window modeless and brings it to the front.
    virtual void Show() = 0;
};
