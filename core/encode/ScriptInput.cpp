#include "core/encode/ScriptInput.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#ifdef VCORE_HAVE_SCRIPT_ENGINE
#include "core/avs/ScriptRunner.h"
#endif

namespace vcore {

bool IsScriptPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".avs";
}

namespace {

// The picture is pulled on its own thread while the sound is read on the encoding thread; a
// script's filter chain is not made for two callers at once, so they take turns.
class SerializedClip : public Clip {
public:
    explicit SerializedClip(ClipRef inner) : inner_(std::move(inner)) {}
    const VideoInfo& info() const override { return inner_->info(); }
    FrameRef getFrame(int n) override {
        std::lock_guard lock(mutex_);
        return inner_->getFrame(n);
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        std::lock_guard lock(mutex_);
        inner_->getAudio(buffer, start, count);
    }

private:
    ClipRef inner_;
    std::mutex mutex_;
};

}  // namespace

ClipRef OpenScriptClip(const std::string& path) {
#ifdef VCORE_HAVE_SCRIPT_ENGINE
    LoadedScript loaded = LoadScriptFile(path);
    if (!loaded.clip) throw Error("script '" + path + "' does not return a clip");
    // The clip may call back into its environment; tie their lifetimes together.
    auto holder = std::make_shared<LoadedScript>(std::move(loaded));
    return ClipRef(holder, holder->clip.get());
#else
    throw Error("cannot open script '" + path + "': this build has no script engine");
#endif
}

EncodeInputs OpenInputs(const EncodeSettings& settings) {
    EncodeInputs inputs;
    std::string music;
    for (const auto& path : settings.inputs) {
        if (IsScriptPath(path)) {
            if (!inputs.picture) inputs.picture = std::make_shared<SerializedClip>(OpenScriptClip(path));
        } else if (music.empty()) {
            music = path;
        }
    }
    if (!music.empty()) {
        inputs.sound = OpenSoundFile(music);
        inputs.musicPath = music;
    } else if (inputs.picture && inputs.picture->info().hasAudio())
        inputs.sound = ClipSound(inputs.picture);
    if (inputs.picture && !inputs.picture->info().hasVideo()) inputs.picture.reset();
    return inputs;
}

}  // namespace vcore
