#pragma once
#include "base/NumericText.h"

namespace platform {

// The user's decimal and group separators, read from the platform at each call so that
// a change of the locale settings applies at once.
base::NumberFormat UserNumberFormatUtf8();
base::NumberFormat UserNumberFormatAnsi();

}  // namespace platform
