// Test inputs shared by the job and worker tests: the option choices of the AVI family's
// defaults, as the window hands them to the job building.
#pragma once

#include <string>

#include "model/BuildMakeJob.h"

namespace velora::testing {

inline MakeJobInputs AviDefaultInputs(const std::string& outputFolder) {
    MakeJobInputs in;
    in.videoCodec = {1, "divx"};
    in.audioCodec = {0, "mp3"};
    in.frameRate = {3, "23.97"};
    in.videoBitrate = {8, "1150"};
    in.frameSize = {10, "352 X 240"};
    in.aspect = {0, "4:3"};
    in.audioBitrate = {7, "112"};
    in.sampleRate = {4, "44100"};
    in.channels = {1, "Stereo"};
    in.volume = 256;
    in.outputFolder = outputFolder;
    in.formatFamily = 1;
    return in;
}

}  // namespace velora::testing
