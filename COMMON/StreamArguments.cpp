/*
 * Appends the final encode's stream options to an argument string. Each function starts its words
 * with a space, so calls can follow one another. The text helpers format the numbers, and the
 * metadata texts pass through QuoteArgument. The video and audio functions take a pointer and
 * return 0 without a job, leaving the string as it was.
 */
#include "COMMON/StreamArguments.h"

#include <cstring>

#include "COMMON/ArgumentText.h"
#include "model/TextNumbers.h"
#include "platform/Process.h"

namespace velora {

namespace {

// The AMR encoder takes its rate in kilobits with a fraction (12.2k); every other encoder
// takes whole bits per second.
constexpr const char* kFractionalBitrateCodec = "libamr_nb";

// Examples: libmp3lame at 128 gives "128000"; 96.9 is truncated to 96 and gives "96000"; libamr_nb
// at 12.2 gives "12.20k ". Only an exact codec-name match takes the fractional form.
std::string AudioBitrateText(const MakeJob& job) {
    if (std::strcmp(job.audioCodec, kFractionalBitrateCodec) == 0) return TwoDecimals(job.audioBitrate) + "k ";
    return Decimal(TruncateToInt(job.audioBitrate)) + "000";
}

// Tenths of a second as the core reads seconds: "2", "0.5".
std::string Seconds(int32_t tenths) {
    // Examples: 25 tenths give "2.5", 20 give "2", and 5 give "0" plus ".5", that is "0.5".
    std::string text = Decimal(tenths / 10);
    if (tenths % 10) text += "." + Decimal(tenths % 10);
    return text;
}

}  // namespace

int AppendVideoArguments(std::string& arguments, const MakeJob* job) {
    if (!job) return 0;
    arguments += " -b ";
    // The job holds kilobits, and the appended "000" turns them into bits per second: 1200 becomes
    // 1200000.
    arguments += Decimal(job->videoBitrate) + "000";
    arguments += " -s ";
    arguments += Decimal(job->width) + "x" + Decimal(job->height);
    arguments += " -r ";
    arguments += TwoDecimals(job->frameRate);
    // An empty aspect text leaves the -aspect option out entirely.
    if (job->aspect[0]) {
        arguments += " -aspect ";
        arguments += job->aspect;
    }
    arguments += " ";
    return 1;
}

int AppendAudioArguments(std::string& arguments, const MakeJob* job) {
    if (!job) return 0;
    arguments += " -ab ";
    arguments += AudioBitrateText(*job);
    arguments += " -ac ";
    arguments += Decimal(job->channels);
    arguments += " -ar ";
    arguments += TwoDecimals(job->sampleRate);
    const struct {
        const char* option;
        const char* text;
    } metadata[] = {
        {" -author ", job->author},
        {" -album ", job->album},
        {" -copyright ", job->copyright},
        {" -comment ", job->comment},
    };
    // Empty texts are skipped, so only the metadata that is set reaches the command line.
    for (const auto& entry : metadata) {
        if (!entry.text[0]) continue;
        arguments += entry.option;
        // Quoted so that a double quote inside the text cannot end it early.
        arguments += platform::QuoteArgument(entry.text);
    }
    return 1;
}

void AppendMusicArguments(std::string& arguments, const MakeJob& job) {
    if (!job.musicPath[0]) return;
    const MusicPlay& music = job.music;
    // Only music that stops with the picture gets a fade-out. Music that runs on is never faded
    // out, whatever fadeOutTenths holds.
    if (!music.runsOn) {
        arguments += " -aend_with_video";
        if (music.fadeOutTenths > 0) arguments += " -afadeout " + Seconds(music.fadeOutTenths);
    }
    // Zero or negative tenths add no fade-in; looping is independent of both fades.
    if (music.fadeInTenths > 0) arguments += " -afadein " + Seconds(music.fadeInTenths);
    if (music.loop) arguments += " -aloop";
}

void AppendVolumeArgument(std::string& arguments, const MakeJob& job) {
    // The volume goes out as the raw number from the job, with no scaling.
    arguments += " -vol ";
    arguments += Decimal(job.volume);
}

}  // namespace velora
