/*
 * Errors with a number and a text; what() returns the same text, and cancelled() builds the cancel
 * error.
 */
#include "trovel/TrovelError.h"

using namespace Qt::StringLiterals;

TrovelError::TrovelError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

TrovelError TrovelError::cancelled()
{
    return TrovelError(CancelNumber, u"Cancel was selected."_s);
}
