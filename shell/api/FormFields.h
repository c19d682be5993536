#pragma once

#include "shell/rules/FieldValues.h"

#include <QDate>
#include <QString>

#include <optional>

// What the invoice dialog offers the quote window's sale.
class FormFields {
public:
    virtual ~FormFields() = default;

    // Hands the quote's layout to the dialog (loading it first) before it is shown; a second call
    // before OK replaces the values. First checks that the sale's invoice can be recorded (its
    // texts fit their fields, its number can be given, the contact database's tables are what the
    // invoice writes): false when it cannot, after telling the user why; the dialog then keeps no
    // sale and nothing has changed.
    virtual bool SetFieldValues(const FieldValues &values) = 0;

    // An invoice made earlier from the quote file `quoteFile`: its number and the day it was made.
    struct Sold {
        QString number;
        QDate issued;
    };
    // The last invoice made from `quoteFile` in the contact database, or a sold mark on its log
    // (an invoice with no number known); none when the quote was never sold.
    virtual std::optional<Sold> soldBefore(const QString &quoteFile) = 0;

    // Shows the dialog modeless over the quote window; the caller goes on at once.
    virtual void Show() = 0;
};
