// The two process-wide option records and their home, "option.ini".
//
// The file is read once at start-up and written back by the window's Exit command; nothing else
// touches it. Which folder holds it is the caller's decision (see SettingsLocation): the options
// are read whether or not the debug log could be created, so a read-only program folder never
// costs the user their settings for that run.
#pragma once

#include <cstdint>
#include <string>

namespace velora {

struct GeneralOptions {
    char productName[128];
    char version[128];
    char outputFolder[512];   // ends in the path separator
    int32_t core;             // handed to the encoder: 1 = scripts are the converter's source
    int32_t autoOpen;         // 1: open the output folder after a successful making
    int32_t autoShutDown;     // 1: shut the computer down after a making
};

// Selected indexes of the window's option lists (-1: no selection) and the volume position.
struct SlideShowOptions {
    int32_t outFmt;
    int32_t vCodec;
    int32_t vfr;
    int32_t vbr;
    int32_t size;
    int32_t aspect;
    int32_t aCodec;
    int32_t ach;
    int32_t abr;
    int32_t asr;
    int32_t vol;   // 0..768, 256 = 100 %
};

// Where the options file lives and what an empty "DIR" stands for.
struct SettingsLocation {
    std::string optionsFolder;         // ends in '/'; "option.ini" and the debug log live here
    std::string defaultOutputFolder;   // ends in '/'
};

// A writable program folder keeps everything beside the program; otherwise (an installed copy)
// the options go to $XDG_CONFIG_HOME/velora/ (default ~/.config/velora/, created on demand) and
// an empty "DIR" means the user's videos folder, else the home folder.
SettingsLocation ChooseSettingsLocation(const std::string& programFolder);

// Reads "option.ini" from location.optionsFolder into the process-wide records, with the
// defaults for every missing key and texts cut to their fields.
void ReadOptions(const SettingsLocation& location);

// Copy the process-wide record into the caller's; 1, or 0 when target is null.
int CopyGeneralOptions(GeneralOptions* target);
int CopySlideShowOptions(SlideShowOptions* target);

// Store the record as the process-wide one and write its saved keys ("AutoOpen",
// "AutoShutDown", "DIR" / the eleven "SlideShow" keys). A file that cannot be written is left
// as it was; the records are updated all the same.
void SaveGeneralOptions(const GeneralOptions& options);
void SaveSlideShowOptions(const SlideShowOptions& options);

// The project the window had open when it was last left ("LastProject"; empty: none). Read by
// ReadOptions, written by the window's Exit command with the other options.
std::string LastProjectPath();
void SaveLastProjectPath(const std::string& path);

// The file the last ReadOptions used (empty before it ran).
std::string OptionsFilePath();

}  // namespace velora
