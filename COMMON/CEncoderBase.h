// The encoder's interface. The order of the operations is part of the encoder's contract and
// stays fixed; some of them serve a general media conversion that making and preview never use.
#pragma once

#include <cstdint>

#include "COMMON/EncoderInit.h"
#include "model/MakeJob.h"

namespace velora {

// One general conversion of a media file (not used by making or preview).
struct ConversionRecord {
    char inputPath[kPathField];
    char outputPath[kPathField];
    char options[kPathField];  // option words placed between the input and the output
};

// What a media query reports (not used by making or preview).
struct MediaInfo {
    int64_t fileSize;
};

class CEncoderBase {
public:
    virtual ~CEncoderBase() = default;
    virtual int WritePreviewScript(MakeJob* job) = 0;
    virtual int RunFinalEncode(MakeJob* job) = 0;
    virtual int WriteSlideshowScript(MakeJob* job) = 0;
    virtual int RunFramePass(MakeJob* job) = 0;
    virtual int WriteImageScript(MakeJob* job) = 0;
    // Reserved operations: nothing calls them; each keeps its place so that the operations
    // after it keep theirs, and answers 1.
    virtual int ReservedOperation1(int a, int b, int c) = 0;
    virtual int ReservedOperation2(int a, int b) = 0;
    virtual int BuildConvertArguments(const ConversionRecord* record) = 0;
    virtual int StopConversion() = 0;
    virtual int StartPipedRun() = 0;
    virtual int Initialize(const EncoderInit* init) = 0;
    virtual int ReservedOperation3() = 0;  // reserved, as the two above
    virtual int ReadMediaInfo(const char* path, MediaInfo* info) = 0;
    virtual int OnConverterEvent(int code, void* data, int value) = 0;
    virtual int SetScriptSource(int flag) = 0;
};

}  // namespace velora
