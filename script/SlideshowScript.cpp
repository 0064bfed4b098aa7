// The composition script of the final encode: stills joined by transitions, silent audio,
// the subtitle file written while the script loads, and the subtitles drawn into the show.
//
// Timeline of the finished video. The show d is built as
//     still 0 (E(0) frames) + transition 1 + still 1 + transition 2 + ... + last still
// where a still of slide k is its frame repeated E(k) times (the last one E(n-1) + 20) and a
// transition is as long as its transition script makes it. With two or more slides the rows
// after the last still rebuild d as d.trim(0,1) + d.trim(1,length): frames 0, 1, 1, 2, ... so frame 1 is
// doubled; the result then drops its first two frames. Net effect: frame j of the video is
// frame j + 1 of d. A still at frames [s, s + len - 1] of d is at frames [s - 1, s + len - 2]
// of the video (the first still loses its first frame). A one-slide show has no last still of its own,
// so there frame j of the video is frame j + 2 of d.
//
// Each Dialogue event runs from the video frame where its still starts to the frame after
// its last one; convert2hhmmscff turns a frame into its time cut down to the hundredth, so the
// event covers exactly those frames.
#include <cmath>
#include <cstdio>
#include <numeric>

#include "script/CompositionRows.h"
#include "script/ScriptBuilders.h"
#include "script/ScriptWriters.h"

namespace velora {

namespace {

std::string RateRow(double frameRate) {
    char row[64];
    std::snprintf(row, sizeof row, "rate = %f", frameRate);
    return row;
}

// The show is declared at the rate its frames were counted at, as a ratio of whole numbers in
// hundredths (29.97 is 2997/100), the ratio convert2hhmmscff times the subtitles with, so every
// slide lasts the seconds the user gave it. At 25 the row reads "AssumeFPS(25, 1, true)".
std::string AssumeFpsRow(double frameRate) {
    long long numerator = std::llround(frameRate * 100.0);
    long long denominator = 100;
    if (numerator <= 0) {
        numerator = 25;
        denominator = 1;
    }
    const long long divisor = std::gcd(numerator, denominator);
    return "AssumeFPS(" + std::to_string(numerator / divisor) + ", " + std::to_string(denominator / divisor) +
           ", true)";
}

struct SlideshowWriter {
    const MakeJob& job;
    const std::string& workFolder;
    CompositionPaths paths;
    ScriptText script;

    int n() const { return job.slideCount; }
    const SlideRecord& Slide(int k) const { return job.slides[k]; }
    // A one-slide show has no slide 1: the rows that would name it take the one slide again.
    const SlideRecord& SecondSlide() const { return n() > 1 ? Slide(1) : Slide(0); }
    int SecondSlideIndex() const { return n() > 1 ? 1 : 0; }

    void ShowRows(std::string_view clip, int k, int frames) { WriteSlideOnScreen(script, paths, job, k, clip, frames); }
    void PositionRow(std::string_view clip, int k, bool atEnd) { WriteSlideAtMotionEnd(script, paths, job, k, clip, atEnd); }

    void WriteSetupAndFrames() {
        WriteSetupRows(script, paths, RateRow(job.frameRate));
        WriteFrameSourceRows(script, paths, workFolder, n());
    }

    void WriteOpeningStillAndTransition() {
        const SlideRecord& first = Slide(0);
        const SlideRecord& second = SecondSlide();
        script.Line("inpoint = 1");
        ShowRows("a", 0, first.expositionFrames);
        PositionRow("at", 0, true);
        script.Line("at = TransPrep(at," + std::to_string(first.transitionFrames) + ")");
        script.Line(SilentAudioRow("a"));
        script.Line(SilentAudioRow("at"));
        script.Line("outpoint = a.framecount+at.framecount");
        PositionRow("bt", SecondSlideIndex(), false);
        script.Line(LoopRow("bt", first.transitionFrames));
        script.Line(SilentAudioRow("bt"));
        TransitionStillResampling();
        script.Line("ft=" + std::to_string(first.transitionFrames));
        script.Line(TransitionImportRow(paths, TransitionAfter(first, transitionScripts[0])));
        script.Line(SilentAudioRow("c"));
        script.Line("d = a + c");
        if (first.subtitle[0]) {
            // d is still 0 and transition 1; the video starts one frame into still 0, or two
            // frames in a one-slide show, which is all the one picture.
            const std::string end = n() > 1 ? std::to_string(first.expositionFrames - 1) : "d.framecount-2";
            script.Line(DialogueRow("0", end, PositionOverride(paths.canvas), first.subtitle, " "));
        }
        WriteFlush(script, paths);
        ShowRows("a", SecondSlideIndex(), second.expositionFrames);
        PositionRow("at", SecondSlideIndex(), true);
        script.Line(LoopRow("at", second.transitionFrames));
        script.Line(SilentAudioRow("a"));
        script.Line(SilentAudioRow("at"));
        script.Line("outpoint = d.framecount+a.framecount+at.framecount");
    }

    void TransitionStillResampling() {
        script.Line("at=at.SSRC(48000,fast=true)");
        script.Line("bt=bt.SSRC(48000,fast=true) ");
    }

    void WriteMiddleSlides() {
        TransitionCursor cursor;
        for (int k = 2; k <= n() - 1; ++k) {
            const SlideRecord& outgoing = Slide(k - 1);
            const SlideRecord& incoming = Slide(k);
            PositionRow("bt", k, false);
            script.Line(LoopRow("bt", outgoing.transitionFrames));
            script.Line(SilentAudioRow("bt"));
            TransitionStillResampling();
            script.Line("ft=" + std::to_string(outgoing.transitionFrames));
            const char* cycleChoice = k == n() - 1 ? "OutCenter.avs" : cursor.Next();
            script.Line(TransitionImportRow(paths, TransitionAfter(outgoing, cycleChoice)));
            script.Line("c = audiodub(c,bt).eqaudio()");
            script.Line("d = d + a + c");
            if (outgoing.subtitle[0]) {
                // d now ends with slide k - 1's still a and the transition c.
                script.Line(DialogueRow("d.framecount-c.framecount-a.framecount-1", "d.framecount-c.framecount-1",
                                        PositionOverride(paths.canvas), outgoing.subtitle, ""));
            }
            script.Line(ShowFlushRow(paths));
            script.Line("ssa = \"\"");
            ShowRows("a", k, incoming.expositionFrames);
            PositionRow("at", k, true);
            script.Line(LoopRow("at", incoming.transitionFrames));
            script.Line(SilentAudioRow("a"));
            script.Line(SilentAudioRow("at"));
            script.Line("outpoint = d.framecount+a.framecount+at.framecount");
        }
    }

    void WriteLastStill() {
        if (n() < 2) return;
        const SlideRecord& last = Slide(n() - 1);
        ShowRows("b", n() - 1, last.expositionFrames + 20);
        script.Line("outpoint = d.framecount+b.framecount");
        script.Line(SilentAudioRow("b"));
        script.Line("d = d+b");
        script.Line("d = pointchk(inpoint, outpoint) ? d : d.trim(0,inpoint)+audiodub(d.trim(inpoint,outpoint),"
                    "BlankClip(length = (outpoint-inpoint), fps = rate, audio_rate=48000)).eqaudio()");
        if (last.subtitle[0]) {
            // outpoint is the length of d before the rebuild, which ends with the last still b.
            script.Line(DialogueRow("outpoint-b.framecount-1", "outpoint-1", PositionOverride(paths.canvas), last.subtitle, ""));
        }
        script.Line(ShowFlushRow(paths));
        script.Line("ssa = \"\"");
    }

    void WriteShowEndAndFunctions() {
        script.Line("last=0");
        script.Line("d.trim(2,d.framecount) ");
        WriteTransPrepFunction(script);
        WritePointchkFunction(script);
        WriteConvert2hhmmscffFunction(script);
        WriteHasAudioFunction(script);
        WriteHasMonoFunction(script);
        WriteMlifFunction(script);
        WriteEqaudioFunction(script);
        WriteImportavsFunction(script);
        WriteMotionFunctions(script, job);
    }
};

}  // namespace

std::string BuildSlideshowScript(const MakeJob& job, const std::string& programFolder,
                                 const std::string& workFolder) {
    SlideshowWriter writer{job, workFolder, CompositionPaths(programFolder, workFolder, CanvasOf(job)), {}};
    writer.WriteSetupAndFrames();
    WriteSubtitleHeaderRows(writer.script, writer.paths, job.subtitles);
    writer.WriteOpeningStillAndTransition();
    writer.WriteMiddleSlides();
    writer.WriteLastStill();
    writer.WriteShowEndAndFunctions();
    WriteEndingRows(writer.script, writer.paths, AssumeFpsRow(job.frameRate));
    return writer.script.Text();
}

int WriteSlideshowScript(const MakeJob& job, const std::string& programFolder, const std::string& workFolder) {
    if (!job.slides || job.slideCount < 1) return 0;
    // A script that cannot be written makes the final encode produce nothing, which the
    // making reports; the step itself counts as done.
    WriteScriptFile(JoinPath(workFolder, "velora.avs"), BuildSlideshowScript(job, programFolder, workFolder));
    return 1;
}

}  // namespace velora
