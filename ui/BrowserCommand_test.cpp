/*
 * Checks where BrowserCommandLine cuts registered command lines, and that the address comes back
 * as one argument.
 */
#include "ui/BrowserCommand.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(BrowserCommandLineTest, CutsAtThePlaceholder) {
    // The third case shows a quoted %1 winning over an earlier bare one, which is kept as text.
    const struct {
        const char* registered;
        const char* expected;
    } cases[] = {
        {"\"/opt/web browser\" -nohome \"%1\"", "\"/opt/web browser\" -nohome \"https://x.org/\""},
        {"firefox %1 --new", "firefox \"https://x.org/\""},
        {"firefox %1 \"%1\"", "firefox %1 \"https://x.org/\""},
        {"firefox", "firefox \"https://x.org/\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserCommandLine(c.registered, "https://x.org/"), c.expected) << c.registered;
}

TEST(BrowserCommandLineTest, AddressStaysOneArgument) {
    std::string address = "https://x.org/a b\"c";
    // Splitting the line back must give exactly the browser and the address, with its blank and
    // quote unchanged.
    auto arguments = platform::SplitParameterText(BrowserCommandLine("browser \"%1\"", address));
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1], address);
}

}  // namespace
}  // namespace velora
