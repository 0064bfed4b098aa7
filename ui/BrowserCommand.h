// The fallback when the shell cannot open a link: the registered browser's command line with
// the address put where the browser expects it.
#pragma once

#include <string>

namespace velora {

// Cuts the registered command line at the first "%1" that stands between double quotes (before
// the opening quote), else at the first "%1", else keeps it whole; then appends a blank and the
// address as one quoted argument, so an address with blanks or quotes stays one argument.
std::string BrowserCommandLine(const std::string& registered, const std::string& address);

}  // namespace velora
