// Reading numbers out of option and slide texts the way the lists are meant: the leading
// number counts, whatever follows it is ignored, and a text that is no number reads as 0.
// Independent of the process locale (the window's toolkit switches it to the user's).
#pragma once

#include <string_view>

namespace velora {

// Leading whitespace, an optional sign and decimal digits; stops at the first other
// character. Values beyond the int range are held at its ends.
int LeadingInteger(std::string_view text);

// Leading whitespace and a decimal number with an optional fraction and exponent ("23.97",
// "12.2", "1e3"); stops at the first character that does not fit. A value outside the double
// range reads as 0.
double LeadingDecimal(std::string_view text);

// Truncation toward zero, held inside the int range; not-a-number gives 0.
int TruncateToInt(double value);

}  // namespace velora
