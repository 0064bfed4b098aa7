/*
 * Builds the fallback browser command by cutting the registered line at its placeholder and
 * appending the address as one quoted argument.
 */
#include "ui/BrowserCommand.h"

#include "platform/Process.h"

namespace velora {

std::string BrowserCommandLine(const std::string& registered, const std::string& address) {
    std::string command = registered;
    // The quoted placeholder is searched first, so it wins over an earlier bare %1.
    size_t quoted = command.find("\"%1\"");
    if (quoted != std::string::npos) {
        command.resize(quoted);
    } else if (size_t bare = command.find("%1"); bare != std::string::npos) {
        command.resize(bare);
    }
    while (!command.empty() && command.back() == ' ') command.pop_back();
    return command + " " + platform::QuoteArgument(address);
}

}  // namespace velora
