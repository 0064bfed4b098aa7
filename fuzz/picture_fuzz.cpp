// ImageSource's picture path on any bytes: probe, then decode reduced for a small fit, as the
// frame pass does. A broken picture is an error naming it, never a crash.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "core/filters/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzFile(data, size, ".jpg");
    try {
        std::shared_ptr<vcore::Frame> decoded;
        const vcore::PictureFacts facts = vcore::ProbePicture(path, vcore::PixelType::RGB32, &decoded);
        if (!decoded)
            decoded = vcore::DecodePicture(path, vcore::PixelType::RGB32, vcore::ReductionFor(facts, 64, 48),
                                           facts.orientation);
    } catch (const vcore::Error&) {
    }
    return 0;
}
