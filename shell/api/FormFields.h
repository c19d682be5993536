#pragma once

#include "shell/rules/FieldValues.h"

// What the invoice dialog offers the quote window's sale.
class FormFields {
public:
    virtual ~FormFields() = default;

    // Hands the quote's layout to the dialog (loading it first) before it is shown; a second call
    // before OK replaces the values. Cannot fail.
    virtual void SetFieldValues(const FieldValues &values) = 0;

    // Shows the dialog modeless over the quote window; the caller goes on at once.
    virtual void Show() = 0;
};
