#pragma once

#include "shell/common/AppContext.h"
#include "shell/common/Registry.h"

// The quoting program's settings objects of the sections "InventoryDB" (shared by the main window
// and the quote windows), "InvoiceNumber" (the main window and the invoice dialog) and
// "CurrentDataBase" (the contacts window). The main window's load gives the first two the program's
// title and their section; later users set only the key, and the value before a save.
inline Registry &RegInventoryDB()
{
    return AppContext::instance().sharedRegistry(QStringLiteral("RegInventoryDB"));
}

inline Registry &RegInvoiceNumber()
{
    return AppContext::instance().sharedRegistry(QStringLiteral("RegInvoiceNumber"));
}

// The settings object of the section "CurrentDataBase": the contact database to reopen at the next
// start. The contacts window's load gives it the program's title, its section and its key.
inline Registry &RegCurrentDataBase()
{
    return AppContext::instance().sharedRegistry(QStringLiteral("RegCurrentDataBase"));
}
