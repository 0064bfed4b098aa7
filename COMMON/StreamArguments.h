// The stream arguments every final encode carries, whatever the output family: video size,
// rate and bitrate; audio bitrate, channels, sample rate and metadata; the music volume.
#pragma once

#include <string>

#include "model/MakeJob.h"

namespace velora {

// " -b <kbit>000 -s <w>x<h> -r <rate> [-aspect <text>] ". Returns 0 only without a job.
int AppendVideoArguments(std::string& arguments, const MakeJob* job);

// " -ab <rate> -ac <n> -ar <hz>" and the non-empty metadata texts. Returns 0 only without a job.
int AppendAudioArguments(std::string& arguments, const MakeJob* job);

// " -vol <position>", 256 meaning unchanged loudness.
void AppendVolumeArgument(std::string& arguments, const MakeJob& job);

// The music's words after the inputs: " -aend_with_video" (the sound stops with the last
// picture) and " -afadeout <s>" unless the music runs on past the picture as it once did,
// " -afadein <s>", " -aloop". Nothing without music.
void AppendMusicArguments(std::string& arguments, const MakeJob& job);

}  // namespace velora
