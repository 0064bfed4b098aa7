// The debug log "velora.dbg": a process-wide diagnosis file that records the conversion core's
// command lines. Every text is flushed at once, so the log survives a crash of the program.
#pragma once

#include <string>

namespace velora {

constexpr const char* kDebugLogName = "velora.dbg";

// Opens (and empties) the log in folder, which ends in a separator. Called at start-up; the
// folder is remembered for a later reopen.
bool DebugLogOpen(const std::string& folder);

// Writes text unchanged (it is never read as a format) and flushes. Does nothing for a null
// text. When the log is not open it is opened first, in the remembered folder or, before any
// DebugLogOpen, in the program's own folder.
void DebugLogWrite(const char* text);
inline void DebugLogWrite(const std::string& text) { DebugLogWrite(text.c_str()); }

// Closes the log at exit; a later write opens it again.
void DebugLogClose();

}  // namespace velora
