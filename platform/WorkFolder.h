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

enum class WorkFolderState {
    Ready,         // a fresh, marked, empty work folder exists
    NotOurs,       // something of the user's is in the way: a folder without the marker, a file or a link
    CannotCreate,  // the folder could not be created or marked
};

// Removes an earlier work folder (only when it carries the marker), creates the folder with
// every missing parent and marks it. When the old folder cannot be removed completely the
// leftovers stay and the folder is reused, still marked.
WorkFolderState PrepareWorkFolder(const std::string& folder);

// Deletes a work folder after a making or a preview; refuses (false) when the folder does not
// carry the marker. The marker goes last, so a folder that could only be emptied in part stays
// recognisable as ours.
bool DeleteWorkFolder(const std::string& folder);

}  // namespace velora::platform
