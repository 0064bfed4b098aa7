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

// How the music plays and the subtitles look, saved in the "SlideShow" section after the list
// keys. Key names:
//   MusicFadeIn, MusicFadeOut  index of the fade lists (model/MusicChoices.h): 0 none ... 3 = 2 s
//   MusicLoop                  1: music shorter than the show plays again
//   MusicEnd                   index of the ending list: 0 with the last picture, 1 the earlier
//                              ending (3 s past the last picture, no fade-out)
//   SubFont                    the subtitles' font family name
//   SubSize                    height of the letters in 180ths of the picture height
//   SubColour                  0xRRGGBB, written in decimal
//   SubOutline                 width of the dark outline, in the units of SubSize
//   SubPosition                0 bottom, 1 top, 2 middle
struct ShowStyleOptions {
    int32_t musicFadeIn;
    int32_t musicFadeOut;
    int32_t musicLoop;
    int32_t musicEnd;
    int32_t subSize;
    int32_t subColour;
    int32_t subOutline;
    int32_t subPosition;
    char subFont[128];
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
int CopyShowStyleOptions(ShowStyleOptions* target);

// Store the record as the process-wide one and write its saved keys ("AutoOpen",
// "AutoShutDown", "DIR" / the eleven "SlideShow" keys). A file that cannot be written is left
// as it was; the records are updated all the same.
void SaveGeneralOptions(const GeneralOptions& options);
void SaveSlideShowOptions(const SlideShowOptions& options);
void SaveShowStyleOptions(const ShowStyleOptions& options);

// The project the window had open when it was last left ("LastProject"; empty: none). Read by
// ReadOptions, written by the window's Exit command with the other options.
std::string LastProjectPath();
void SaveLastProjectPath(const std::string& path);

// The file the last ReadOptions used (empty before it ran).
std::string OptionsFilePath();

}  // namespace velora
