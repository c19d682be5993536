#pragma once

#include <QString>

// The tax and labour settings as the preferences window shows them at this moment, stored or not.
struct TaxAndLabourValues {
    QString Text1;       // name of tax 1
    QString Text2;       // name of tax 2
    QString Combo1;      // rate of tax 1 in percent, as typed
    QString Combo2;      // rate of tax 2 in percent, as typed
    bool Check1 = false; // tax 1 is itself taxed by tax 2
    bool Check2 = false; // labour is taxed
    QString mskRate;     // labour rate per hour, as typed
};

// What the preferences window offers the quote worksheet and the invoice dialog.
class TaxesAndLabour {
public:
    virtual ~TaxesAndLabour() = default;

    virtual TaxAndLabourValues values() = 0;
    // The rates of tax 1 and tax 2 as fractions of the percent typed ("7.5" gives 0.075).
    virtual double Conv1() = 0;
    virtual double Conv2() = 0;
};
