#pragma once

#include <QString>

// The tax and labour settings as the preferences window shows them at this moment, stored or not.
struct TaxAndLabourValues {
    QString tax1Name;
    QString tax2Name;
    // The tax rates in percent, as typed ("7.5"; "0" or "" for no second tax). Conv1 and Conv2 of
    // the port give them as fractions.
    QString tax1Percent;
    QString tax2Percent;
    // Tax 1 is itself taxed by tax 2.
    bool taxOnTax = false;
    // The labour rate per hour, as typed.
    QString labourRate;
    // Labour is taxed.
    bool labourTaxed = false;
};

// What the preferences window offers the quote worksheet and the invoice dialog: the taxes and
// the labour rate the user set.
class TaxesAndLabour {
public:
    virtual ~TaxesAndLabour() = default;

    virtual TaxAndLabourValues values() = 0;
    // The rates of tax 1 and tax 2 as fractions of the percent typed ("7.5" gives 0.075); 0 after
    // an error, which they report themselves.
    virtual double Conv1() = 0;
    virtual double Conv2() = 0;
};
