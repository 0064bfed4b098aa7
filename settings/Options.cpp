/*
 * Holds the process-wide option records in one mutex-guarded Store and maps them to keys of an
 * IniFile. ChooseSettingsLocation picks the folder. ReadOptions must run next, since it sets the
 * file path and fills every record from saved or default values. The Copy functions hand out
 * copies under the lock. Each Save function replaces a record in memory and then, once a path is
 * known, opens the file afresh and writes that record's keys; the number keys come from
 * member-pointer tables, so reading and writing share one list and one key order.
 */
#include "settings/Options.h"

#include "settings/IniFile.h"
#include "platform/Paths.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace velora {
namespace {

constexpr const char* kOptionsFileName = "option.ini";

// filePath stays empty until ReadOptions runs, and until then the Save functions only update
// memory.
struct Store {
    std::mutex lock;
    std::string filePath;
    GeneralOptions general{};
    SlideShowOptions slideShow{};
    ShowStyleOptions showStyle{};
    std::string lastProject;
};

Store& TheStore() {
    // A function-local static is constructed once, on first use, even when several threads arrive
    // together.
    static Store store;
    return store;
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    // At most N - 1 bytes are copied and the field is always terminated, so a 600-character folder
    // in a 512-byte field keeps 511.
    size_t count = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

// One row per number key of the "SlideShow" section: where it lives in its record and its default.
template <class Record>
struct NumberKey {
    const char* key;
    // A pointer to an int32_t member, applied to a record with .*, so one row serves both reading
    // and writing.
    int32_t Record::*field;
    int defaultValue;
};
using SlideShowKey = NumberKey<SlideShowOptions>;
using ShowStyleKey = NumberKey<ShowStyleOptions>;

template <class Record, size_t N>
void ReadNumberKeys(IniFile& ini, const std::array<NumberKey<Record>, N>& keys, Record& record) {
    // Both tables live in the "SlideShow" section. A missing key gives the row's default, and a
    // value that does not start with a number gives 0.
    for (const NumberKey<Record>& row : keys) record.*row.field = ini.GetInt("SlideShow", row.key, row.defaultValue);
}

template <class Record, size_t N>
void WriteNumberKeys(IniFile& ini, const std::array<NumberKey<Record>, N>& keys, const Record& record) {
    // Values go out as decimal text. WriteString's result is not checked, and every row saves the
    // file, so eleven rows mean eleven rewrites.
    for (const NumberKey<Record>& row : keys) ini.WriteString("SlideShow", row.key, std::to_string(record.*row.field));
}

// Record order, which is also the order of writing.
constexpr std::array<SlideShowKey, 11> kSlideShowKeys{{
    {"OutFMT", &SlideShowOptions::outFmt, 4},
    {"VCodec", &SlideShowOptions::vCodec, 5},
    {"VFR", &SlideShowOptions::vfr, 3},
    {"VBR", &SlideShowOptions::vbr, 12},
    {"Size", &SlideShowOptions::size, 19},
    {"Apsect", &SlideShowOptions::aspect, 2},  // 16:9, as the first start's 1920 X 1080 is
    {"ACodec", &SlideShowOptions::aCodec, 0},
    {"ACH", &SlideShowOptions::ach, 1},
    {"ABR", &SlideShowOptions::abr, 7},
    {"ASR", &SlideShowOptions::asr, 4},
    {"VOL", &SlideShowOptions::vol, 256},
}};

// Written after the list keys, in this order. New keys are appended.
constexpr std::array<ShowStyleKey, 8> kShowStyleKeys{{
    {"MusicFadeIn", &ShowStyleOptions::musicFadeIn, 0},
    {"MusicFadeOut", &ShowStyleOptions::musicFadeOut, 3},  // 2 s, ending with the last picture
    {"MusicLoop", &ShowStyleOptions::musicLoop, 0},
    {"MusicEnd", &ShowStyleOptions::musicEnd, 0},
    {"SubSize", &ShowStyleOptions::subSize, 20},
    {"SubColour", &ShowStyleOptions::subColour, 0xFFFFFF},
    {"SubOutline", &ShowStyleOptions::subOutline, 2},
    {"SubPosition", &ShowStyleOptions::subPosition, 0},
}};

// Without a saved font the subtitles keep the serif they always had.
constexpr const char* kDefaultSubtitleFont = "Times New Roman";

// Asks xdg-user-dir for the videos folder and uses only the first line of its answer, up to 4095
// bytes. A command that cannot start leaves folder empty.
std::string VideosFolder(const std::string& home) {
    std::string folder;
    if (FILE* pipe = popen("xdg-user-dir VIDEOS 2>/dev/null", "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, pipe)) folder = line;
        pclose(pipe);
    }
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
    // xdg-user-dir answers the home folder itself when no videos folder is configured.
    if (folder.empty() || !std::filesystem::is_directory(folder)) folder = home;
    // Every branch ends with a trailing separator, as SettingsLocation requires.
    return platform::WithTrailingSeparator(folder);
}

}  // namespace

SettingsLocation ChooseSettingsLocation(const std::string& programFolder) {
    std::string program = platform::WithTrailingSeparator(programFolder);
    // access tests write permission for the running user. A writable program folder holds both the
    // options and the default output.
    if (access(program.c_str(), W_OK) == 0) return {program, program};

    const char* homeEnv = std::getenv("HOME");
    // An unset or empty HOME falls back to "/tmp", and an unset or empty XDG_CONFIG_HOME falls
    // back to HOME/.config.
    std::string home = homeEnv && *homeEnv ? homeEnv : "/tmp";
    const char* configEnv = std::getenv("XDG_CONFIG_HOME");
    std::string config = configEnv && *configEnv ? configEnv : home + "/.config";
    std::string folder = platform::WithTrailingSeparator(config) + "velora/";
    std::error_code ignored;
    // The error_code overload keeps a failure from throwing, and the folder is returned either
    // way. An options file there that cannot be opened then reads as empty.
    std::filesystem::create_directories(folder, ignored);
    return {folder, VideosFolder(home)};
}

void ReadOptions(const SettingsLocation& location) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    // The path is stored before reading, so later saves target the same file even when it does not
    // exist yet.
    store.filePath = platform::WithTrailingSeparator(location.optionsFolder) + kOptionsFileName;
    IniFile ini(store.filePath);

    GeneralOptions& general = store.general;
    // Each record is reset first, so a second ReadOptions never keeps fields from the previous
    // file.
    general = GeneralOptions{};
    general.core = ini.GetInt("Options", "Core", 1);
    // Each limit is the field size less one for the terminator: 127 for the 128-byte texts and 511
    // for the folder.
    CopyText(general.productName, ini.GetString("SlideShow", "Name", "Velora", 127));
    CopyText(general.version, ini.GetString("SlideShow", "Ver", "1.0.0", 127));
    std::string dir = ini.GetString("Options", "DIR", "", 511);
    // An empty or missing DIR falls back to the location's default output folder.
    CopyText(general.outputFolder, dir.empty() ? location.defaultOutputFolder : dir);
    general.autoOpen = ini.GetInt("Options", "AutoOpen", 1);
    // Without a saved choice the computer is not shut down after a making: switching a user's
    // machine off is never a default they could have expected on a first run.
    general.autoShutDown = ini.GetInt("Options", "AutoShutDown", 0);

    // LastProject is a std::string, so the 4095 limit only bounds the text read from the file.
    store.lastProject = ini.GetString("Options", "LastProject", "", 4095);

    store.slideShow = SlideShowOptions{};
    ReadNumberKeys(ini, kSlideShowKeys, store.slideShow);
    store.showStyle = ShowStyleOptions{};
    ReadNumberKeys(ini, kShowStyleKeys, store.showStyle);
    // SubFont is read after the number table and defaults to the serif named above.
    CopyText(store.showStyle.subFont, ini.GetString("SlideShow", "SubFont", kDefaultSubtitleFont, 127));
}

int CopyGeneralOptions(GeneralOptions* target) {
    // A null target returns 0 without touching the store.
    if (!target) return 0;
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    *target = store.general;
    return 1;
}

int CopySlideShowOptions(SlideShowOptions* target) {
    if (!target) return 0;
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    *target = store.slideShow;
    return 1;
}

int CopyShowStyleOptions(ShowStyleOptions* target) {
    if (!target) return 0;
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    *target = store.showStyle;
    return 1;
}

void SaveGeneralOptions(const GeneralOptions& options) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    // Only autoOpen, autoShutDown and outputFolder reach the file; core, productName and version
    // change in memory only.
    store.general = options;
    // The caller's folder text may lack its terminator; keep the record's field terminated.
    store.general.outputFolder[sizeof store.general.outputFolder - 1] = '\0';
    if (store.filePath.empty()) return;
    IniFile ini(store.filePath);
    // Any value other than 1, such as 2, is written as "0".
    ini.WriteString("Options", "AutoOpen", store.general.autoOpen == 1 ? "1" : "0");
    ini.WriteString("Options", "AutoShutDown", store.general.autoShutDown == 1 ? "1" : "0");
    ini.WriteString("Options", "DIR", store.general.outputFolder);
}

void SaveSlideShowOptions(const SlideShowOptions& options) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    // The file gets the caller's record, which holds the same values just stored.
    store.slideShow = options;
    if (store.filePath.empty()) return;
    IniFile ini(store.filePath);
    WriteNumberKeys(ini, kSlideShowKeys, options);
}

void SaveShowStyleOptions(const ShowStyleOptions& options) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    store.showStyle = options;
    // The font is terminated before it is written, since the caller's text may fill the whole
    // array.
    store.showStyle.subFont[sizeof store.showStyle.subFont - 1] = '\0';
    if (store.filePath.empty()) return;
    IniFile ini(store.filePath);
    WriteNumberKeys(ini, kShowStyleKeys, options);
    // SubFont follows the number keys, so a new file lists it last among these keys.
    ini.WriteString("SlideShow", "SubFont", store.showStyle.subFont);
}

std::string LastProjectPath() {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    return store.lastProject;
}

void SaveLastProjectPath(const std::string& path) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    store.lastProject = path;
    if (store.filePath.empty()) return;
    IniFile ini(store.filePath);
    // The path is written as given, without quotes, so blanks at its ends would be trimmed on the
    // next read.
    ini.WriteString("Options", "LastProject", path);
}

// Empty until ReadOptions has run.
std::string OptionsFilePath() {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    return store.filePath;
}

}  // namespace velora
