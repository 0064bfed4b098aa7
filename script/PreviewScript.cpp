// The preview composition script: the same show at 25 frames per second, with the background
// music cut into the script segment by segment so the player hears it in step.
#include "script/CompositionRows.h"
#include "script/ScriptBuilders.h"
#include "script/ScriptWriters.h"

namespace velora {

namespace {

// The preview writes its subtitles without the position override of the final show; each
// starts with its slide and lasts 100 frames (4 seconds at 25 per second).
constexpr std::string_view kNoOverride = "";

// Holds the job, paths, music flag and growing script text for one preview build. job and
// workFolder are references, so the MakeJob and string given to BuildPreviewScript must outlive
// the writer, as they do there.
struct PreviewWriter {
    const MakeJob& job;
    const std::string& workFolder;
    CompositionPaths paths;
    bool music;
    ScriptText script;

    // Slide indexes run from 0 to n() - 1; Slide does no range check itself, so callers keep k
    // below n().
    int n() const { return job.slideCount; }
    const SlideRecord& Slide(int k) const { return job.slides[k]; }
    // A one-slide show has no slide 1: the rows that would name it take the one slide again.
    bool HasSecondSlide() const { return n() > 1; }
    const SlideRecord& SecondSlide() const { return HasSecondSlide() ? Slide(1) : Slide(0); }
    int SecondSlideIndex() const { return HasSecondSlide() ? 1 : 0; }
    // Sets clip to frame k + 1 of the frame source looped for frames; slide 0 with 125 frames
    // gives "a = (trim(imgout,000001,000001))" then "a = loop(a,125)" in the test script.
    void ShowRows(std::string_view clip, int k, int frames) { WriteSlideOnScreen(script, paths, job, k, clip, frames); }
    // Writes only the frame-choosing row for clip; the caller follows it with its own LoopRow or
    // TransPrep row to set the length.
    void PositionRow(std::string_view clip, int k, bool atEnd) { WriteSlideAtMotionEnd(script, paths, job, k, clip, atEnd); }

    // Writes nothing when music is off. Otherwise it gives the song a video track of int(25 ×
    // seconds) frames and loops the pair past the show's end: 400 show frames and a 150-frame song
    // give int(400/150)+1 = 3 copies, 450 frames.
    void WriteMusicTrack() {
        if (!music) return;
        long long showFrames = 0;
        // Counts every slide's exposition and transition, including the last transition, so the
        // looped music reaches past the whole show.
        for (int k = 0; k < n(); ++k) showFrames += Slide(k).expositionFrames + Slide(k).transitionFrames;
        script.Line("loadplugin(\"" + paths.program + "mpaSource.dll\")");
        script.Line("audiotrack = mpasource(\"" + ScriptStringText(job.musicPath) + "\").eqaudio()");
        script.Line("am = bgname");
        script.Line("am = loop(am,int(25*(audiotrack.AudioLengthF/audiotrack.AudioRate)))");
        script.Line("music = AudioDub(am,audiotrack)");
        script.Line("music = Loop(music, int(" + std::to_string(showFrames) + "/music.Framecount())+1)");
    }

    // The still a and the transition still at take the next stretches of music after d.
    void StillAudioAfterShow() {
        if (music) {
            // Each stretch runs from the frame count of what is already placed to that count plus
            // the new still. The still is dubbed with a silent 48 kHz stereo track so the sum can
            // be built and counted.
            script.Line("musicbite = trim(music,framecount(d),framecount(d+audiodub(a,BlankClip(length=a.framecount, "
                        "fps = rate, audio_rate=48000, stereo = true))))");
            script.Line("a = audiodub(a,musicbite).eqaudio()");
            script.Line("musicbite = trim(music,framecount(d+a),framecount(d+a+audiodub(at,BlankClip(length=at."
                        "framecount, fps = rate, audio_rate=48000, stereo = true))))");
            script.Line("at = audiodub(at,musicbite).eqaudio()");
        } else {
            // Without music each still gets a silent track in place of its stretch.
            script.Line(SilentAudioRow("a"));
            script.Line(SilentAudioRow("at"));
        }
    }

    // Writes a dialogue row only for a non-empty subtitle, 100 frames long from one frame past d's
    // end. With d at 200 frames it runs from 201 to 301.
    void SubtitleAfterTransition(const SlideRecord& slide) {
        if (slide.subtitle[0])
            script.Line(DialogueRow("d.framecount+1", "d.framecount+100+1", kNoOverride, slide.subtitle, ""));
    }

    // Writes the first slide's still and transition, then the second slide's still. This leaves d
    // as the first still plus the first transition, and a and at as the second still and its
    // transition tail for the next group.
    void WriteOpeningStillAndTransition() {
        const SlideRecord& first = Slide(0);
        const SlideRecord& second = SecondSlide();
        const int secondIndex = SecondSlideIndex();
        script.Line("inpoint = 1");
        ShowRows("a", 0, first.expositionFrames);
        PositionRow("at", 0, true);
        // TransPrep makes at the first slide's transition length, 50 frames in the three-slide
        // test.
        script.Line("at = TransPrep(at," + std::to_string(first.transitionFrames) + ")");
        if (music) {
            // The first still takes the song from frame 1 to its own length, and at takes the
            // stretch right after it.
            script.Line("musicbite = trim(music,1,framecount(a))");
            script.Line("a = audiodub(a,musicbite)");
            script.Line("musicbite = trim(music,framecount(a),framecount(a+audiodub(at,BlankClip(length=framecount(at), "
                        "fps = rate, audio_rate=48000, stereo = true))))");
            script.Line("at = audiodub(at,musicbite).eqaudio()");
        } else {
            script.Line(SilentAudioRow("a"));
            script.Line(SilentAudioRow("at"));
        }
        script.Line("outpoint = a.framecount+at.framecount");
        if (first.subtitle[0]) {
            // The first subtitle runs from frame 0 to 100; its flush row is written only when the
            // subtitle exists.
            script.Line(DialogueRow("0", "100", kNoOverride, first.subtitle, " "));
            WriteFlush(script, paths);
        }
        PositionRow("bt", secondIndex, false);
        script.Line(LoopRow("bt", second.expositionFrames));
        PositionRow("bt", secondIndex, false);
        // bt loops for the second slide's transition plus 10 frames: 25 + 10 = 35 in the test.
        script.Line(LoopRow("bt", second.transitionFrames + 10));
        if (music) {
            // bt takes the same stretch of music as at, from the end of a to the end of a + at.
            script.Line("musicbite = trim(music,framecount(a),framecount(a+at))");
            script.Line("bt = audiodub(bt,musicbite).eqaudio()");
        } else {
            script.Line(SilentAudioRow("bt"));
        }
        TransitionStillResampling();
        // ft takes the second slide's transition length (25 in the test), not the first slide's
        // 50.
        script.Line("ft=" + std::to_string(second.transitionFrames));
        script.Line(TransitionImportRow(paths, TransitionAfter(first, transitionScripts[0])));
        // The first transition carries the music that follows the first still (bt holds that
        // stretch), as every later transition does; a silent first transition would drop out
        // of the music for its whole length.
        if (music)
            script.Line("c = audiodub(c,bt).eqaudio()");
        else
            script.Line(SilentAudioRow("c"));
        // Every later music stretch and dialogue start is counted from d's frame count.
        script.Line("d = a + c");
        // The guard keeps a one-slide show from writing its only subtitle twice.
        if (HasSecondSlide()) SubtitleAfterTransition(second);
        script.Line(ShowFlushRow(paths));
        script.Line("ssa = \"\"");
        // The second slide shows for its plain exposition, without the 10 extra frames the middle
        // slides get.
        ShowRows("a", secondIndex, second.expositionFrames);
        PositionRow("at", secondIndex, true);
        script.Line(LoopRow("at", second.transitionFrames));
        StillAudioAfterShow();
        script.Line("outpoint = d.framecount+a.framecount+at.framecount");
    }

    // Both transition stills are resampled to 48 kHz just before the ft row and the transition
    // import.
    void TransitionStillResampling() {
        script.Line("at=at.SSRC(48000)");
        script.Line("bt=bt.SSRC(48000) ");
    }

    // Runs k from 2 to n() - 1, so one- and two-slide shows write nothing here; with three slides
    // only k = 2 runs, as the last group. Each group adds the previous a and the new transition c
    // to d, then rebuilds a and at for slide k.
    void WriteMiddleSlides() {
        TransitionCursor cursor;
        for (int k = 2; k <= n() - 1; ++k) {
            const SlideRecord& slide = Slide(k);
            const bool last = k == n() - 1;
            PositionRow("bt", k, false);
            script.Line(LoopRow("bt", slide.expositionFrames));
            PositionRow("bt", k, false);
            script.Line(LoopRow("bt", slide.transitionFrames));
            if (music) {
                script.Line("musicbite = trim(music,framecount(d+a),framecount(d+a+audiodub(at,BlankClip(length=at."
                            "framecount, fps = rate, audio_rate=48000, stereo = true)))) ");
                script.Line("bt = audiodub(bt,musicbite).eqaudio()");
            } else {
                script.Line(SilentAudioRow("bt"));
            }
            // The last group writes neither resampling nor ft, so its transition keeps the ft of
            // the group before.
            if (!last) {
                TransitionStillResampling();
                script.Line("ft=" + std::to_string(slide.transitionFrames));
            }
            // The transition between slides k - 1 and k is the one slide k - 1 names.
            const char* cycleChoice = last ? "OutCenter.avs" : cursor.Next();
            script.Line(TransitionImportRow(paths, TransitionAfter(Slide(k - 1), cycleChoice)));
            // c carries bt, the music stretch that follows d + a.
            script.Line("c = audiodub(c,bt).eqaudio()");
            script.Line("d = d + a + c");
            SubtitleAfterTransition(slide);
            script.Line(ShowFlushRow(paths));
            script.Line("ssa = \"\"");
            // Middle slides show 10 frames past their exposition: 75 becomes 85 for the third test
            // slide.
            ShowRows("a", k, slide.expositionFrames + 10);
            PositionRow("at", k, true);
            script.Line(LoopRow("at", slide.transitionFrames));
            StillAudioAfterShow();
            script.Line("outpoint = d.framecount+a.framecount+at.framecount");
        }
    }

    void WriteShowEndAndFunctions() {
        // The script's result is d from its frame 2 on; the function definitions follow it.
        script.Line("d.trim(2,d.framecount) ");
        WriteTransPrepFunction(script);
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

std::string BuildPreviewScript(const MakeJob& job, const std::string& programFolder, const std::string& workFolder) {
    // Music is on when the music path's first character is not NUL.
    PreviewWriter writer{job, workFolder, CompositionPaths(programFolder, workFolder, CanvasOf(job)), job.musicPath[0] != '\0', {}};
    // Setup rows come first because later rows use the rate and bgname they define; the music
    // track loops bgname and the frame-source rows define imgout.
    WriteSetupRows(writer.script, writer.paths, "rate = 25");
    writer.WriteMusicTrack();
    WriteFrameSourceRows(writer.script, writer.paths, workFolder, job.slideCount);
    WriteSubtitleHeaderRows(writer.script, writer.paths, job.subtitles);
    writer.WriteOpeningStillAndTransition();
    writer.WriteMiddleSlides();
    writer.WriteShowEndAndFunctions();
    WriteEndingRows(writer.script, writer.paths, "AssumeFPS(25, 1, true)");
    return writer.script.Text();
}

int WritePreviewScript(const MakeJob& job, const std::string& programFolder, const std::string& workFolder) {
    // Returns 0 and writes no file when the job has no slide array or no slides; otherwise writes
    // velora.avs in workFolder and returns 1.
    if (!job.slides || job.slideCount < 1) return 0;
    WriteScriptFile(JoinPath(workFolder, "velora.avs"), BuildPreviewScript(job, programFolder, workFolder));
    return 1;
}

}  // namespace velora
