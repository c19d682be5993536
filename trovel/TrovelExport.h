#pragma once

#include <QtGlobal>

// The library exports only its interface: the control class, its error type and the factory.
#if defined(TROVEL_BUILD)
#define TROVEL_EXPORT Q_DECL_EXPORT
#else
#define TROVEL_EXPORT Q_DECL_IMPORT
#endif
