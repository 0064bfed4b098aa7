/*
 * Maps numeric result codes to readable messages and prefixes them to build the text shown when a
 * hyperlink cannot be opened. Codes absent from the table still produce a message that carries the
 * raw number.
 */
#include "ui/HyperLinkMessages.h"

#include <array>
#include <cstdio>

namespace velora {
namespace {

struct ShellError {
    int result;
    const char* message;
};

// The lookup is a linear scan that returns the first entry with a matching code, so entry order
// does not affect the result.
constexpr std::array<ShellError, 13> kShellErrors{{
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\n"
         "were being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
}};

}  // namespace

std::string ShellErrorMessage(int result) {
    for (const ShellError& error : kShellErrors)
        if (error.result == result) return error.message;
    // 64 bytes holds the fixed wording plus any int, and snprintf truncates rather than
    // overflowing.
    char text[64];
    std::snprintf(text, sizeof text, "Unknown Error (%d) occurred.", result);
    return text;
}

std::string HyperLinkErrorText(int result) {
    // The blank line separates the fixed heading from the specific reason.
    return "Unable to open hyperlink:\n\n" + ShellErrorMessage(result);
}

}  // namespace velora
