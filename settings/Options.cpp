#include "settings/Options.h"

#include "settings/IniFile.h"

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

struct Store {
    std::mutex lock;
    std::string filePath;
    GeneralOptions general{};
    SlideShowOptions slideShow{};
    std::string lastProject;
};

Store& TheStore() {
    static Store store;
    return store;
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    size_t count = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// One row per "SlideShow" key: where it lives in the record and its default.
struct SlideShowKey {
    const char* key;
    int32_t SlideShowOptions::*field;
    int defaultValue;
};

// Record order, which is also the order of writing.
constexpr std::array<SlideShowKey, 11> kSlideShowKeys{{
    {"OutFMT", &SlideShowOptions::outFmt, 4},
    {"VCodec", &SlideShowOptions::vCodec, 5},
    {"VFR", &SlideShowOptions::vfr, 3},
    {"VBR", &SlideShowOptions::vbr, 12},
    {"Size", &SlideShowOptions::size, 19},
    {"Apsect", &SlideShowOptions::aspect, 0},
    {"ACodec", &SlideShowOptions::aCodec, 0},
    {"ACH", &SlideShowOptions::ach, 1},
    {"ABR", &SlideShowOptions::abr, 7},
    {"ASR", &SlideShowOptions::asr, 4},
    {"VOL", &SlideShowOptions::vol, 256},
}};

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
    return WithSeparator(folder);
}

}  // namespace

SettingsLocation ChooseSettingsLocation(const std::string& programFolder) {
    std::string program = WithSeparator(programFolder);
    if (access(program.c_str(), W_OK) == 0) return {program, program};

    const char* homeEnv = std::getenv("HOME");
    std::string home = homeEnv && *homeEnv ? homeEnv : "/tmp";
    const char* configEnv = std::getenv("XDG_CONFIG_HOME");
    std::string config = configEnv && *configEnv ? configEnv : home + "/.config";
    std::string folder = WithSeparator(config) + "velora/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return {folder, VideosFolder(home)};
}

void ReadOptions(const SettingsLocation& location) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    store.filePath = WithSeparator(location.optionsFolder) + kOptionsFileName;
    IniFile ini(store.filePath);

    GeneralOptions& general = store.general;
    general = GeneralOptions{};
    general.core = ini.GetInt("Options", "Core", 1);
    CopyText(general.productName, ini.GetString("SlideShow", "Name", "Velora", 127));
    CopyText(general.version, ini.GetString("SlideShow", "Ver", "1.0.0", 127));
    std::string dir = ini.GetString("Options", "DIR", "", 511);
    CopyText(general.outputFolder, dir.empty() ? location.defaultOutputFolder : dir);
    general.autoOpen = ini.GetInt("Options", "AutoOpen", 1);
    // Without a saved choice the computer is not shut down after a making: switching a user's
    // machine off is never a default they could have expected on a first run.
    general.autoShutDown = ini.GetInt("Options", "AutoShutDown", 0);

    store.lastProject = ini.GetString("Options", "LastProject", "", 4095);

    store.slideShow = SlideShowOptions{};
    for (const SlideShowKey& row : kSlideShowKeys)
        store.slideShow.*row.field = ini.GetInt("SlideShow", row.key, row.defaultValue);
}

int CopyGeneralOptions(GeneralOptions* target) {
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

void SaveGeneralOptions(const GeneralOptions& options) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    store.general = options;
    // The caller's folder text may lack its terminator; keep the record's field terminated.
    store.general.outputFolder[sizeof store.general.outputFolder - 1] = '\0';
    if (store.filePath.empty()) return;
    IniFile ini(store.filePath);
    ini.WriteString("Options", "AutoOpen", store.general.autoOpen == 1 ? "1" : "0");
    ini.WriteString("Options", "AutoShutDown", store.general.autoShutDown == 1 ? "1" : "0");
    ini.WriteString("Options", "DIR", store.general.outputFolder);
}

void SaveSlideShowOptions(const SlideShowOptions& options) {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    store.slideShow = options;
    if (store.filePath.empty()) return;
    IniFile ini(store.filePath);
    for (const SlideShowKey& row : kSlideShowKeys)
        ini.WriteString("SlideShow", row.key, std::to_string(options.*row.field));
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
    ini.WriteString("Options", "LastProject", path);
}

std::string OptionsFilePath() {
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    return store.filePath;
}

}  // namespace velora
