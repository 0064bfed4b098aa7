// The shell's "open" of a folder, a web address or a document, through xdg-open.
//
// Results follow the classic shell convention so callers keep one error table: a value above
// 32 means the request was handed over; otherwise 2 not found, 3 path not found, 5 access
// denied, 8 out of memory, 31 no application associated.
#pragma once

#include <functional>
#include <string>

namespace velora::platform {

constexpr int kShellOpenSucceeded = 33;
constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellAccessDenied = 5;
constexpr int kShellOutOfMemory = 8;
constexpr int kShellNoAssociation = 31;

// Opens target with the user's preferred application. A local path that does not exist is
// refused before anything is started. xdg-open is waited for a short while only: some desktops
// keep it running as long as the opened application, and a window must not freeze for that.
int ShellOpen(const std::string& target);

// The command line registered for opening web pages: the first entry of $BROWSER (entries are
// separated by ':'), its "%s" written as "%1"; empty when none is registered.
std::string RegisteredBrowserCommand();

// Starts a command line (split into arguments as a parameter text is) without waiting for the
// program to end; the result follows ShellOpen's convention.
int StartCommandLine(const std::string& commandLine);

// Tests replace the whole operation, or only the opener program (a script that exits with
// xdg-open's codes); an empty function / empty name restores the real one.
void SetShellOpenForTesting(std::function<int(const std::string&)> replacement);
void SetShellOpenProgramForTesting(const std::string& program);

}  // namespace velora::platform
