// The operating-system line the program writes to the error stream when it starts ("OS:WinXP"),
// from the platform family and version the system reports. A system outside the Windows
// families (Linux, for one) reports an NT-family version no row names, which reads "WinNT3".
#pragma once

#include <string>

namespace velora {

struct PlatformVersion {
    bool ntFamily = true;
    int major = 0;
    int minor = 0;
};

struct OperatingSystemName {
    int number;
    const char* name;
};

OperatingSystemName OperatingSystemOf(const PlatformVersion& version);

// What this system reports: no Windows family is found, so an NT family of version 0.0.
PlatformVersion QueryPlatformVersion();

// "OS:<name>\n".
std::string OperatingSystemLine(const PlatformVersion& version);

}  // namespace velora
