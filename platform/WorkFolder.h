// The work folder of a making: a folder beside the output that holds the generated scripts,
// the frame files and the subtitle file. It is ours to delete, and only because it carries a
// marker file from the moment it is created: a folder of the same name that the user keeps
// there is never deleted or written into.
#pragma once

#include <string>

#include "platform/Paths.h"

namespace velora::platform {

// The file that marks a folder as one of our work folders.
inline constexpr const char* kWorkFolderMarker = ".velora-work-folder";

// Deletes a folder with everything in it, depth-first. Symbolic links are removed, never
// followed. A failing entry does not stop the others. True when the folder itself is gone
// (a missing folder counts as gone).
bool DeleteFolderTree(const std::string& folder);

// Creates a folder together with every missing parent. One trailing separator is ignored.
// Returns 1 when the folder was created, 0 when the path is empty, the folder already exists
// or it cannot be created. The process's current folder is left alone.
int CreateFolderPath(const std::string& path);

// True when the folder exists, is a real folder (not a link) and carries the marker.
bool IsWorkFolder(const std::string& folder);

// The nearest folder at or above `folder` that carries the marker; empty when there is none.
std::string EnclosingWorkFolder(const std::string& folder);

enum class WorkFolderState {
    Ready,             // a fresh, marked, empty work folder exists, and this process holds it
    NotOurs,           // something of the user's is in the way: a folder without the marker, a file or a link
    CannotCreate,      // the folder could not be created or marked
    InUse,             // another making (another window, a batch run) holds the work folder
    InsideWorkFolder,  // the output folder lies in an earlier work folder, which a making deletes
};

// Takes the work folder for one making: empties an earlier work folder (only when it carries
// the marker) or creates the folder with every missing parent and marks it, and holds it until
// ReleaseWorkFolder or DeleteWorkFolder. Holding is an exclusive lock on the marker file, which
// the system drops when the process ends however it ends, so a crashed making never blocks the
// next one. When the old contents cannot be removed completely the leftovers stay and the
// folder is reused, still marked.
WorkFolderState PrepareWorkFolder(const std::string& folder);

// Lets other makings have the work folder again; the folder stays as it is.
void ReleaseWorkFolder(const std::string& folder);

// Deletes a work folder after a making or a preview and releases it; refuses (false) when the
// folder does not carry the marker or another making holds it. The marker goes last, so a
// folder that could only be emptied in part stays recognisable as ours.
bool DeleteWorkFolder(const std::string& folder);

}  // namespace velora::platform
