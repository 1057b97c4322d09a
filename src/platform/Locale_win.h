#pragma once
#include "base/NumericText.h"

// The user's decimal and group separators, read from the platform at each call so that
// a change of the locale settings applies at once.
NumberFormat UserNumberFormatUtf8();
NumberFormat UserNumberFormatAnsi();
