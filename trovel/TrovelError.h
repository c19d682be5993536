#pragma once

#include "trovel/TrovelExport.h"

#include <QString>

#include <stdexcept>

// An error that leaves the control and reaches its caller, with the number of the dialog error
// (32755: the user cancelled a dialog that reports its cancel).
class TROVEL_EXPORT TrovelError : public std::runtime_error {
public:
    static constexpr int CancelNumber = 32755;

    TrovelError(int number, const QString &description);

    int number() const { return m_number; }
    QString description() const { return m_description; }

    static TrovelError cancelled();

private:
    int m_number;
    QString m_description;
};
