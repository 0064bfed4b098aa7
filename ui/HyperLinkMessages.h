// What the user reads when a link cannot be opened, keyed by the shell's numeric result.
#pragma once

#include <string>

namespace velora {

// The message for one shell result (results above 32 mean success and have none).
std::string ShellErrorMessage(int result);

// "Unable to open hyperlink:\n\n" followed by the message for the result.
std::string HyperLinkErrorText(int result);

}  // namespace velora
