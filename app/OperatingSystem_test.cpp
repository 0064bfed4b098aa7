/*
 * Checks the mapping from platform family and version to an operating-system number and name, row
 * by row, and that the version this system reports yields the line "OS:WinNT3".
 */
#include "app/OperatingSystem.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(OperatingSystemTest, EveryFamilyAndVersionHasItsName) {
    struct Case {
        PlatformVersion version;
        int number;
        const char* name;
    };
    // NT versions that no row of the mapping names (5.2, 6.0, 10.0, 3.51) all fall back to number
    // 1, "WinNT3"; non-NT 4.0 and 5.1 read as "Win95".
    const Case cases[] = {
        {{true, 4, 0}, 5, "WinNT4"},   {{true, 4, 7}, 5, "WinNT4"},   {{true, 5, 0}, 6, "Win2000"},
        {{true, 5, 1}, 7, "WinXP"},    {{true, 5, 2}, 1, "WinNT3"},   {{true, 6, 0}, 1, "WinNT3"},
        {{true, 10, 0}, 1, "WinNT3"},  {{true, 3, 51}, 1, "WinNT3"},  {{false, 3, 10}, 0, "Win32s"},
        {{false, 4, 10}, 3, "Win98"},  {{false, 4, 90}, 4, "WinME"},  {{false, 4, 0}, 2, "Win95"},
        {{false, 5, 1}, 2, "Win95"},
    };
    for (const Case& c : cases) {
        // Each failure then shows which row and version produced it.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version.major) + "." + std::to_string(c.version.minor));
        const OperatingSystemName system = OperatingSystemOf(c.version);
        EXPECT_EQ(system.number, c.number);
        EXPECT_STREQ(system.name, c.name);
    }
}

TEST(OperatingSystemTest, ThisSystemIsAnUnnamedNtVersion) {
    EXPECT_EQ(OperatingSystemLine(QueryPlatformVersion()), "OS:WinNT3\n");
}

}  // namespace
}  // namespace velora
