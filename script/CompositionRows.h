// Rows shared by the two composition scripts (the final encode's and the preview's): set-up,
// the subtitle file header, the flush, the transition choice and the script functions.
#pragma once

#include <string>
#include <string_view>

#include "model/MakeJob.h"
#include "model/OutputCanvas.h"
#include "model/SlideMotion.h"
#include "script/ScriptText.h"

namespace velora {

// The fourteen transition scripts in the "plugin" folder beside the program, in the order the
// cursor walks them.
inline constexpr int kTransitionCount = 14;
extern const char* const transitionScripts[kTransitionCount];

// Walks the transition table up and down: indices 1, 2, ..., 13, 13, 12, ..., 1, 1, 2, ...
// Index 0 is the first transition's and is never taken by the cursor.
class TransitionCursor {
public:
    const char* Next();

private:
    int index_ = 1;
    int step_ = 1;
};

// The script of the transition after `outgoing`: the one the slide names, else the cycle's
// choice. The cycle moves on past a named transition all the same, so naming one changes no
// other slide's transition.
std::string TransitionAfter(const SlideRecord& outgoing, std::string_view cycleChoice);

// Where the composition scripts keep paths and constants. Paths are already made safe for
// script strings.
struct CompositionPaths {
    CompositionPaths(const std::string& programFolder, const std::string& workFolder, const Canvas& canvas);
    std::string program;           // ends in a separator
    std::string backgroundFolder;  // the program folder as a file pattern, for bg.jpg
    std::string work;     // no trailing separator
    std::string rawWork;  // the same, as the file system spells it
    Canvas canvas;        // the frame the show is drawn on, the frame files' size
};

// The set-up: plugins, the background, the frame rate (`rateLine`) and the script's constants.
void WriteSetupRows(ScriptText& script, const CompositionPaths& paths, std::string_view rateLine);
// The frame files as one clip and the frame size constants.
void WriteFrameSourceRows(ScriptText& script, const CompositionPaths& paths, const std::string& workFolder,
                          int slideCount);
// The {pos(x,y)} override of the Dialogue rows: the middle of the frame, seven eighths down.
std::string PositionOverride(const Canvas& canvas);
// The header of the subtitle file, its style drawn from the show's subtitle look.
void WriteSubtitleHeaderRows(ScriptText& script, const CompositionPaths& paths, const SubtitleLook& look);
// Appends the collected subtitle text to the subtitle file and starts collecting anew.
void WriteFlush(ScriptText& script, const CompositionPaths& paths);
// writefilestart(d, ...): appends the collected text while the show is being built.
std::string ShowFlushRow(const CompositionPaths& paths);
// clip = (trim(imgout,<frame>,<frame>)): one frame file, numbered with six digits.
std::string TrimRow(std::string_view clip, int frame);
// clip = loop(clip,<times>)
std::string LoopRow(std::string_view clip, int times);
// c = (import(".../plugin/<name>"))
std::string TransitionImportRow(const CompositionPaths& paths, std::string_view name);
// Silent 48000 Hz stereo audio for a clip variable ("a", "at", "bt", "b", "c").
std::string SilentAudioRow(std::string_view clip);
// "ssa = ssa + "Dialogue: 0,"+ ..." with the two frame expressions and the text; the
// separator before chr(10) differs between rows, hence `beforeLineEnd`.
std::string DialogueRow(std::string_view startFrame, std::string_view endFrame, std::string_view textOverride,
                        std::string_view subtitle, std::string_view beforeLineEnd);

// The script functions, each as its own block.
void WriteTransPrepFunction(ScriptText& script);
void WritePointchkFunction(ScriptText& script);
void WriteConvert2hhmmscffFunction(ScriptText& script);
void WriteHasAudioFunction(ScriptText& script);
void WriteHasMonoFunction(ScriptText& script);
void WriteMlifFunction(ScriptText& script);
void WriteEqaudioFunction(ScriptText& script);
void WriteImportavsFunction(ScriptText& script);

// SfSize(image, SFW, SFH, PA): a picture fitted into an area, as the frame pass fits it.
void WriteSfSizeFunction(ScriptText& script);
// AddBack(picture, background, dur): the picture centred on the background.
void WriteAddBackFunction(ScriptText& script);
// SlideMotion(...): a slide's pan or zoom over its picture, on the background (needs SfSize and
// AddBack).
void WriteSlideMotionFunction(ScriptText& script);
// clip = SlideMotion(...): `frames` frames of slide k's picture moving along `path`.
std::string SlideMotionRow(std::string_view clip, const CompositionPaths& paths, int k, int frames,
                           const MotionPath& path);

// Whether slide k moves ("Auto" resolved by the slide's place), and whether any slide does.
bool SlideMoves(const MakeJob& job, int k);
bool AnyMotion(const MakeJob& job);

// A moving slide's picture is fitted once, in the frame pass, into an area this much larger than
// the picture area (in square pixels) and kept in the work folder; the motion is drawn from it.
inline constexpr double kMotionPictureScale = 1.25;
PictureArea MotionAreaOf(const PictureArea& area);
// The name of slide k's kept picture in the work folder, before the writer's six-digit frame
// number and ".ebmp".
std::string MotionPictureName(int k);

// clip = slide k on screen for `frames` frames: its frame file (frame k + 1) repeated, or its
// motion.
void WriteSlideOnScreen(ScriptText& script, const CompositionPaths& paths, const MakeJob& job, int k,
                        std::string_view clip, int frames);
// clip = one frame of slide k: its frame file, or where its motion starts (atEnd false) or
// ends, so that a transition joins the motion without a jump.
void WriteSlideAtMotionEnd(ScriptText& script, const CompositionPaths& paths, const MakeJob& job, int k,
                           std::string_view clip, bool atEnd);
// The functions a moving slide needs, when the job has one.
void WriteMotionFunctions(ScriptText& script, const MakeJob& job);

// The ending: resample, declare the frame rate (`assumeFpsRow`) and draw the subtitles.
// The last row has no line end.
void WriteEndingRows(ScriptText& script, const CompositionPaths& paths, std::string_view assumeFpsRow);

}  // namespace velora
