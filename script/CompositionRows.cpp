#include "script/CompositionRows.h"

#include <cmath>
#include <cstdio>

#include "script/SubtitleStyle.h"

namespace velora {

namespace {

std::string SubtitleFileArgument(const CompositionPaths& paths) {
    return "\"" + JoinPath(paths.work, "velora") + "\"+\".ssa\"";
}

// Fits a picture into the area without enlarging it, judged as the viewer sees it: SFW and SFH
// are the area in displayed pixels and PA the displayed width of one frame pixel over its
// height, so the fitted width is turned into frame pixels at the end. Sides are rounded to the
// nearest pixel, not down to fours: on a small frame that rounding alone bent the shape.
constexpr const char* kSfSizeFunction[] = {
    "function SfSize(image, int SFW, int SFH, float PA)",
    "{",
    "a = image",
    "w= Width(a)",
    "h= Height(a)",
    "h = (w > SFW) ? h * SFW/float(w) : h",
    "w = (w > SFW) ? SFW : w",
    "w = (h > SFH) ? w * SFH/float(h) : w",
    "h = (h > SFH) ? SFH : h",
    "w = (w/PA < 1) ? 1 : round(w/PA)",
    "h = (h < 1) ? 1 : round(h)",
    "return ((Width(a) != w) || (Height(a) != h)) ? a.LanczosResize(w, h) : a",
    "}",
};

constexpr const char* kAddBackFunction[] = {
    "function AddBack(clip imagef, clip imageb, int dur)",
    "{",
    "b = imageB",
    "f = imageF",
    "x = (width(b)/2)-(width(f)/2)",
    "y = (height(b)/2)-(height(f)/2)",
    "c= overlay(b,f,x,y,mask=showalpha(f.converttorgb32()), mode=\"blend\")",
    "return c",
    "}",
};

// A slide's motion as a clip of the show's frames, drawn from the picture the frame pass kept
// for it: fitted into an area a quarter larger than the picture area, so that a zoom has detail
// to show. PanZoom draws the visible part of it at the size the picture has on a still slide (AW
// x AH displayed pixels, PA the displayed width of a frame pixel over its height), and that goes
// onto the background as a still does. The camera photo is not read again here.
constexpr const char* kSlideMotionFunction[] = {
    "function SlideMotion(string path, float fps, int frames, float sz, float ez, float sx, float sy, float ex, "
    "float ey, int AW, int AH, float PA, clip back)",
    "{",
    "big = imagesource(path,1,1,fps)",
    "fit = SfSize(big, AW, AH, PA)",
    "m = PanZoom(big, frames, sz, ez, sx, sy, ex, ey, Width(fit), Height(fit))",
    "return AddBack(m, loop(back, frames), 1).converttoyv12()",
    "}",
};

template <size_t N>
void WriteBlock(ScriptText& script, const char* const (&lines)[N]) {
    for (const char* line : lines) script.Line(line);
}

}  // namespace

void WriteSfSizeFunction(ScriptText& script) { WriteBlock(script, kSfSizeFunction); }
void WriteAddBackFunction(ScriptText& script) { WriteBlock(script, kAddBackFunction); }
void WriteSlideMotionFunction(ScriptText& script) { WriteBlock(script, kSlideMotionFunction); }

std::string SlideMotionRow(std::string_view clip, const CompositionPaths& paths, int k, int frames,
                           const MotionPath& path) {
    const PictureArea area = PictureAreaOf(paths.canvas);
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "%d, %.6f, %.6f, %.6f, %.6f, %.6f, %.6f, %d, %d, %d.0/%d", frames,
                  path.startZoom, path.endZoom, path.startX, path.startY, path.endX, path.endY, area.width,
                  area.height, paths.canvas.pixelAspectNum, paths.canvas.pixelAspectDen);
    const std::string picture = JoinPath(paths.rawWork, MotionPictureName(k) + "000000.ebmp");
    return std::string(clip) + " = SlideMotion(\"" + ScriptStringText(PrintfPatternText(picture)) + "\", rate, " +
           numbers + ", bgname)";
}

namespace {

SlideMotion MotionOf(const MakeJob& job, int k) {
    return ResolvedMotion(static_cast<SlideMotion>(job.slides[k].motion), k);
}

}  // namespace

bool SlideMoves(const MakeJob& job, int k) { return MotionOf(job, k) != SlideMotion::None; }

bool AnyMotion(const MakeJob& job) {
    for (int k = 0; k < job.slideCount; ++k)
        if (SlideMoves(job, k)) return true;
    return false;
}

std::string MotionPictureName(int k) { return "velora-motion" + std::to_string(k + 1) + "-"; }

PictureArea MotionAreaOf(const PictureArea& area) {
    return {static_cast<int>(std::lround(area.width * kMotionPictureScale)),
            static_cast<int>(std::lround(area.height * kMotionPictureScale))};
}

void WriteSlideOnScreen(ScriptText& script, const CompositionPaths& paths, const MakeJob& job, int k,
                        std::string_view clip, int frames) {
    const SlideMotion motion = MotionOf(job, k);
    if (motion == SlideMotion::None) {
        script.Line(TrimRow(clip, k + 1));
        script.Line(LoopRow(clip, frames));
        return;
    }
    script.Line(SlideMotionRow(clip, paths, k, frames, PathOf(motion)));
}

void WriteSlideAtMotionEnd(ScriptText& script, const CompositionPaths& paths, const MakeJob& job, int k,
                           std::string_view clip, bool atEnd) {
    const SlideMotion motion = MotionOf(job, k);
    if (motion == SlideMotion::None) {
        script.Line(TrimRow(clip, k + 1));
        return;
    }
    MotionPath path = PathOf(motion);
    if (atEnd) {
        path.startZoom = path.endZoom;
        path.startX = path.endX;
        path.startY = path.endY;
    } else {
        path.endZoom = path.startZoom;
        path.endX = path.startX;
        path.endY = path.startY;
    }
    script.Line(SlideMotionRow(clip, paths, k, 1, path));
}

void WriteMotionFunctions(ScriptText& script, const MakeJob& job) {
    if (!AnyMotion(job)) return;
    WriteSfSizeFunction(script);
    WriteAddBackFunction(script);
    WriteSlideMotionFunction(script);
}

const char* const transitionScripts[kTransitionCount] = {
    "InCenter.avs", "OutCenter.avs", "OutEast.avs", "InEast.avs",  "InNE.avs",  "OutNE.avs", "OutNorth.avs",
    "InNorth.avs",  "InSouth.avs",   "OutSouth.avs", "OutWest.avs", "InWest.avs", "InSW.avs", "OutSE.avs",
};

const char* TransitionCursor::Next() {
    if (index_ >= kTransitionCount) {
        index_ = kTransitionCount - 1;
        step_ = -1;
    } else if (index_ <= 0) {
        index_ = 1;
        step_ = 1;
    }
    const char* name = transitionScripts[index_];
    index_ += step_;
    return name;
}

std::string TransitionAfter(const SlideRecord& outgoing, std::string_view cycleChoice) {
    if (outgoing.transitionName[0]) return std::string(outgoing.transitionName) + ".avs";
    return std::string(cycleChoice);
}

CompositionPaths::CompositionPaths(const std::string& programFolder, const std::string& workFolder,
                                   const Canvas& frame)
    : program(ScriptStringText(programFolder)),
      backgroundFolder(ScriptStringText(PrintfPatternText(programFolder))),
      work(ScriptStringText(workFolder)),
      rawWork(workFolder),
      canvas(frame) {}

void WriteSetupRows(ScriptText& script, const CompositionPaths& paths, std::string_view rateLine) {
    script.Line("SetMemoryMax(100000000)");
    for (const char* plugin : {"TransAll.dll", "vsfilter.dll", "zoom.dll"})
        script.Line("loadplugin(\"" + paths.program + plugin + "\")");
    const PictureArea area = PictureAreaOf(paths.canvas);
    const std::string areaHeight = std::to_string(area.height), areaWidth = std::to_string(area.width);
    script.Lines({"SFH = " + areaHeight, "SFW = " + areaWidth, "overimg=blankclip()", "SfAH = mlif(" + areaHeight + ")",
                  "SfAW = mlif(" + areaWidth + ")"});
    // bgname is read by imagesource, which takes a name holding "%" for a numbered pattern.
    script.Line("bgname = \"" + paths.backgroundFolder + "bg.jpg\"");
    script.Lines({"SafebH = " + std::to_string(paths.canvas.height), "SafebW = " + std::to_string(paths.canvas.width)});
    script.Line(rateLine);
    script.Lines({"bgname = LanczosResize(imagesource(bgname,1,1,rate),SafeBW,safeBH)", "a = bgname",
                        "at = bgname", "b = bgname", "bt = bgname"});
}

void WriteFrameSourceRows(ScriptText& script, const CompositionPaths& paths, const std::string& workFolder,
                          int slideCount) {
    // ImageSource reads its file name as a printf pattern, so a "%" of the folder is doubled.
    script.Line("imgout=ImageSource(\"" + ScriptStringText(JoinPath(PrintfPatternText(workFolder), "velora%06d.ebmp")) +
                "\",0," + std::to_string(slideCount) + ",rate)");
    // Both rows end with a blank, as they always have.
    script.Lines({"SFH = " + std::to_string(paths.canvas.height) + " ", "SFW = " + std::to_string(paths.canvas.width) + " "});
}

void WriteFlush(ScriptText& script, const CompositionPaths& paths) {
    script.Line("writefilestart(BlankClip()," + SubtitleFileArgument(paths) + ",\"ssa\",append = true)");
    script.Line("ssa = \"\"");
}

std::string ShowFlushRow(const CompositionPaths& paths) {
    return "writefilestart(d," + SubtitleFileArgument(paths) + ",\"ssa\",append = true)";
}

void WriteSubtitleHeaderRows(ScriptText& script, const CompositionPaths& paths, const SubtitleLook& look) {
    script.Line("ssa = \"\"");
    script.Line("writefilestart(blankclip()," + SubtitleFileArgument(paths) + ",\"ssa\",append = false)");
    script.Line("ssafile = \"" + JoinPath(paths.work, "velora") + ".ssa\"");
    script.Lines({
        "ssa = ssa + \"[Script Info]\"+ chr(10)",
        "ssa = ssa + \"ScriptType: v4.00+\"+ chr(10)",
        "ssa = ssa + \"Collisions: Normal\"+ chr(10)",
    });
    // The renderer scales the font, the outline and the vertical margins by the frame height
    // over PlayResY, so a fixed PlayResY keeps the subtitles the same share of the picture
    // height on every output; PlayResX takes the frame's shape, as 384 does for 720 x 576.
    const Canvas& canvas = paths.canvas;
    const long playResX = std::lround(384.0 * canvas.width * 576 / (720.0 * canvas.height));
    script.Lines({
        "ssa = ssa + \"PlayResX: " + std::to_string(playResX) + "\"+ chr(10)",
        "ssa = ssa + \"PlayResY: 180\"+ chr(10)",
        "ssa = ssa + \"Timer: 100.0000\"+ chr(10)",
        "ssa = ssa + chr(10)",
        "ssa = ssa + \"[V4+ Styles]\"",
    });
    WriteFlush(script, paths);
    script.Lines({
        "ssa = ssa + \"Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, \"",
        "ssa = ssa + \"Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
        "Alignment, MarginL, MarginR, MarginV, Encoding\"",
    });
    WriteFlush(script, paths);
    script.Line(SubtitleStyleRow(look, canvas.PixelAspect()));
    script.Line("writefilestart(BlankClip()," + SubtitleFileArgument(paths) + ",\"ssa\",append = true)");
    script.Lines({
        "ssa = \"\"+ chr(10)",
        "ssa = ssa + \"[Events]\"+ chr(10)",
        "ssa = ssa + \"Format: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\"+ chr(10)",
    });
    WriteFlush(script, paths);
}

std::string PositionOverride(const Canvas& canvas) {
    return "{pos(" + std::to_string(canvas.width / 2) + "," + std::to_string(canvas.height * 7 / 8) + ")}";
}

std::string TrimRow(std::string_view clip, int frame) {
    const std::string six = SixDigitFrame(frame);
    return std::string(clip) + " = (trim(imgout," + six + "," + six + "))";
}

std::string LoopRow(std::string_view clip, int times) {
    return std::string(clip) + " = loop(" + std::string(clip) + "," + std::to_string(times) + ")";
}

std::string TransitionImportRow(const CompositionPaths& paths, std::string_view name) {
    return "c = (import(\"" + JoinPath(JoinPath(paths.program, "plugin"), name) + "\"))";
}

std::string SilentAudioRow(std::string_view clip) {
    const std::string c(clip);
    return c + " = audiodub(" + c + ",BlankClip(length=" + c +
           ".framecount, fps = rate, audio_rate=48000, stereo = true))";
}

std::string DialogueRow(std::string_view startFrame, std::string_view endFrame, std::string_view textOverride,
                        std::string_view subtitle, std::string_view beforeLineEnd) {
    std::string row = "ssa = ssa + \"Dialogue: 0,\"+ convert2hhmmscff(";
    row += startFrame;
    row += ", rate)+ \",\"+ convert2hhmmscff(";
    row += endFrame;
    row += ", rate)+\",Default,NTP,0000,0000,0000,!Effect,";
    row += textOverride;
    row += ScriptStringText(SubtitleEventText(subtitle));
    row += "\"";
    row += beforeLineEnd;
    row += "+ chr(10)";
    return row;
}

void WriteTransPrepFunction(ScriptText& script) {
    script.Lines({
        "function TransPrep( clip TpClip, int TPLength)",
        "{",
        "TpFrames = TpClip.framecount()",
        "TpClip= (TpFrames-abs(TpLength)<0) ? TpClip+loop(trim(TpClip, TpFrames, TpFrames),(abs(TpLength+TpFrames)))"
        " : trim (TpClip, TpFrames-abs(TpLength), TpFrames)",
        "Tpclip= (TpLength>0) ? loop(trim(TpClip, TpFrames, TpFrames),abs(TPLength)) : TpClip",
        "Return TpClip",
        "}",
    });
}

void WritePointchkFunction(ScriptText& script) {
    script.Lines({"function pointchk (inval, outval)", "{", "return inval>outval", "}"});
}

// SSA times are h:mm:ss.hundredths. A frame's time is cut down to the hundredth, so an event
// that starts at frame p shows from frame p on and one that ends at frame q + 1 shows up to
// frame q: a frame lasts longer than a hundredth at every rate we offer. The arithmetic is in
// whole numbers (frames times 100 over the rate in hundredths, 29.97 as 2997), the same ratio
// the show is declared at: with the script's 32-bit floats 29.97 is not exact, and a time just
// below a whole hundredth would round up past the frame it belongs to.
void WriteConvert2hhmmscffFunction(ScriptText& script) {
    script.Lines({
        "function convert2hhmmscff(int cf,float fr)",
        "{",
        "hh=cf*100/round(fr*100)/3600",
        "mm=cf*100/round(fr*100)/60-hh*60",
        "ss=cf*100/round(fr*100)-hh*3600-mm*60",
        "ff=(cf*100-cf*100/round(fr*100)*round(fr*100))*100/round(fr*100)",
        // Two blanks before return and one at the end, as the line has always been written.
        "smpte=string(hh,\"%02.0f\")+\":\"+string(mm,\"%02.0f\")+\":\"+string(ss,\"%02.0f\")+\".\"+"
        "string(ff,\"%02.0f\")  return smpte ",
        "}",
    });
}

void WriteHasAudioFunction(ScriptText& script) {
    script.Lines({"function HasAudio(clip chkaud)", "{", "return chkaud.AudioRate() != 0", "}"});
}

void WriteHasMonoFunction(ScriptText& script) {
    script.Lines({"function HasMono (clip mon)", "{", "return audiochannels(mon)!=2", "}"});
}

void WriteMlifFunction(ScriptText& script) {
    script.Lines({"function mlif (val mfour)", "{", "return (int(mfour/4))*4", "}"});
}

void WriteEqaudioFunction(ScriptText& script) {
    script.Lines({
        "function eqaudio(clip eqaud)",
        "{",
        "eqaud = eqaud.HasAudio() ? eqaud : audiodub(eqaud,BlankClip(eqaud.framecount, fps = 25, audio_rate=48000))",
        "eqaud = HasMono(eqaud) ? MergeChannels(eqaud.GetChannel(1), eqaud.GetChannel(1)) : eqaud",
        "return eqaud.SSRC(48000)",
        "}",
    });
}

void WriteImportavsFunction(ScriptText& script) {
    script.Lines({"function importavs(string impavs)", "{", "import(impavs)", "}"});
}

void WriteEndingRows(ScriptText& script, const CompositionPaths& paths, std::string_view assumeFpsRow) {
    script.Line("SSRC(48000)");
    script.Line(assumeFpsRow);
    script.Piece("textsub(\"" + JoinPath(paths.work, "velora") + ".ssa\")");
}

}  // namespace velora
