/*
 * Turns a Windows version triple into a numbered name for the line OperatingSystemLine builds. The
 * first table row matching family, major and minor wins; otherwise a fallback for the family
 * applies.
 */
#include "app/OperatingSystem.h"

namespace velora {
namespace {

constexpr int kAnyMinor = -1;

struct VersionRow {
    bool ntFamily;
    int major;
    int minor;  // kAnyMinor: every minor version
    OperatingSystemName system;
};

constexpr VersionRow kNamedVersions[] = {
    {true, 4, kAnyMinor, {5, "WinNT4"}},
    {true, 5, 0, {6, "Win2000"}},
    {true, 5, 1, {7, "WinXP"}},
    {false, 4, 10, {3, "Win98"}},
    {false, 4, 90, {4, "WinME"}},
};

constexpr OperatingSystemName kOtherNt{1, "WinNT3"};
constexpr OperatingSystemName kOldWindows{0, "Win32s"};
constexpr OperatingSystemName kOtherWindows{2, "Win95"};
constexpr int kFirstWin95Major = 4;

}  // namespace

OperatingSystemName OperatingSystemOf(const PlatformVersion& version) {
    for (const VersionRow& row : kNamedVersions)
        if (row.ntFamily == version.ntFamily && row.major == version.major &&
            (row.minor == kAnyMinor || row.minor == version.minor))
            return row.system;
    if (version.ntFamily) return kOtherNt;
    // Without a matching row, a non-NT version below major 4 reads as Win32s, and any other, such
    // as 4.0, reads as Win95.
    return version.major < kFirstWin95Major ? kOldWindows : kOtherWindows;
}

// Reports NT 0.0, which no row matches, so OperatingSystemLine gives "OS:WinNT3\n".
PlatformVersion QueryPlatformVersion() { return PlatformVersion{true, 0, 0}; }

std::string OperatingSystemLine(const PlatformVersion& version) {
    return std::string("OS:") + OperatingSystemOf(version).name + "\n";
}

}  // namespace velora
