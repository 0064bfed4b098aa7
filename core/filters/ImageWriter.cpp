// ImageWriter: passes the clip through and writes each requested frame of a range to a file.
#include <algorithm>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Ebmp.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class ImageWriterClip : public FilterClip {
public:
    ImageWriterClip(ClipRef child, std::string file, int start, int end, std::string type)
        : child_(std::move(child)), file_(std::move(file)), start_(start), end_(end), type_(std::move(type)) {
        vi_ = child_->info();
    }

    // A frame in range is written each time it is pulled; frames that are never requested are
    // never written.
    FrameRef getFrame(int n) override {
        FrameRef frame = child_->getFrame(n);
        if (n >= start_ && n <= end_) WriteEbmp(fileName(n), *frame);
        return frame;
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

private:
    // "file" + six-digit frame number + "." + type; a name holding '%' is a pattern of its own.
    std::string fileName(int n) const {
        // A pattern is expanded with the frame number, and the type is still appended as the
        // extension.
        if (file_.find('%') != std::string::npos) return FormatNumberedName("ImageWriter", file_, n) + "." + type_;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06d", n);
        return file_ + digits + "." + type_;
    }

    ClipRef child_;
    std::string file_;
    int start_, end_;
    std::string type_;
};

Value CreateImageWriter(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(0);
    if (!child->info().hasVideo()) FilterError("ImageWriter", "the clip has no video");
    std::string type = args.asString(4, "ebmp");
    if (ToLower(type) != "ebmp") FilterError("ImageWriter", "type \"" + type + "\" is not supported (only \"ebmp\")");
    std::string file = args.asString(1, "c:\\");
    // Expanding frame 0 once makes a malformed pattern fail when the filter is created, not on the
    // first frame.
    if (file.find('%') != std::string::npos) FormatNumberedName("ImageWriter", file, 0);  // reject a bad pattern now
    // A negative start is treated as 0.
    int start = std::max(args.asInt(2, 0), 0);
    int end = args.asInt(3, 0);
    // An end of 0 means the last frame. A negative end is a count: start 10 and end -5 give 10 + 5
    // - 1 = 14, five frames.
    if (end == 0) end = child->info().numFrames - 1;
    else if (end < 0) end = start - end - 1;
    // The end never falls below the start, so at least the start frame is in range.
    end = std::max(end, start);
    return ClipRef(std::make_shared<ImageWriterClip>(child, file, start, end, type));
}

}  // namespace

void RegisterImageWriter(FunctionRegistrar& r) { r.addFunction("ImageWriter", "c[file]s[start]i[end]i[type]s[info]b", CreateImageWriter); }

}  // namespace vcore
