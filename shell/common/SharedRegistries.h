#pragma once

#include "shell/common/AppContext.h"
#include "shell/common/Registry.h"

// The quoting program's settings objects of the sections "InventoryDB" (shared by the main window
// and the quote windows) and "InvoiceNumber" (the main window and the invoice dialog). The main
// window's load gives both the program's title and their section; later users set only the key,
// and the value before a save.
inline Registry &RegInventoryDB()
{
    return AppContext::instance().sharedRegistry(QStringLiteral("RegInventoryDB"));
}

inline Registry &RegInvoiceNumber()
{
    return AppContext::instance().sharedRegistry(QStringLiteral("RegInvoiceNumber"));
}
