// Number formats of the conversion core's parameter text, independent of the process locale
// (the window's toolkit switches it to the user's, which may write a decimal comma).
#pragma once

#include <string>

namespace velora {

// Like "%.2f": two decimals, rounded, with a decimal point.
std::string TwoDecimals(double value);

// Like "%d".
std::string Decimal(long long value);

}  // namespace velora
