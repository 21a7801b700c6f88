/*
 * Defines the product title string that productinfo.h declares.
 */
#include "device/productinfo.h"

const QString appTitle = QStringLiteral("Zorvek88 1.22");
