// The image-preparation script and the fresh work folder it is written into.
#include <string_view>

#include "model/OutputCanvas.h"
#include "platform/WorkFolder.h"
#include "script/CompositionRows.h"
#include "script/ScriptBuilders.h"
#include "script/ScriptText.h"
#include "script/ScriptWriters.h"

namespace velora {

namespace {

constexpr std::string_view kMlifFunction[] = {
    "function mlif (val mfour)",
    "{",
    "return (int(mfour/4))*4",
    "}",
};

constexpr std::string_view kAddAlphaBackFunction[] = {
    "function AddAlphaBack(clip imagef, clip imageb)",
    "{",
    "b = imageB",
    "f = imageF",
    "x = (width(b)/2)-(width(f)/2)",
    "y = (height(b)/2)-(height(f)/2)",
    "c = Layer(b,f,\"add\",255,x,y)#,0,use_chroma=true)",
    "return c",
    "}",
};

// Two lines end with a blank: the function is written as it has always been.
constexpr std::string_view kSafeSizeKBFunction[] = {
    "function SafeSizeKB(image, int SFW, int SFH)",
    "{",
    "a = image ",
    "w= Width(a)",
    "h= Height(a)",
    "h = (w > SFW) ? mlif(h * SFW/float(w)) : h",
    "w = (w > SFW) ? SFW : w ",
    "w = (h > SFH) ? mlif(w * SFH/float(h)) : w",
    "h = (h > SFH) ? SFH : h",
    "return ((Width(a) != w) || (Height(a) != h)) ? a.LanczosResize(mlif(w), mlif(h)) : a",
    "}",
};

// ImageWriter names its files stem + six digits + ".ebmp", unless the stem holds a "%": then
// the stem is a printf pattern of its own. A folder with a "%" is therefore written as a
// pattern that gives the same file names.
std::string WriterStem(const std::string& workFolder, const std::string& name) {
    if (workFolder.find('%') == std::string::npos) return JoinPath(workFolder, name);
    return JoinPath(PrintfPatternText(workFolder), name + "%06d");
}

// Pictures are read by imagesource, which takes a name holding "%" for a numbered pattern: a
// "%" of the path is doubled so the one picture is read as it is named. A moving slide's
// picture is first fitted into the larger motion area and kept in the work folder for the final
// encode; its still is fitted from that kept picture, so both passes agree on its size.
void WritePictureGroup(ScriptText& script, const MakeJob& job, int k, const PictureArea& area,
                       const std::string& workFolder) {
    script.Line("fgname=\"" + ScriptStringText(PrintfPatternText(job.slides[k].imagePath)) + "\"");
    if (!SlideMoves(job, k)) {
        script.Line("fgname = SfSize(imagesource(fgname,1,1,pixel_type=\"RGB32\",rate),SFW,SFH,SfPA)");
        return;
    }
    const PictureArea size = MotionAreaOf(area);
    script.Line("fgname = SfSize(imagesource(fgname,1,1,pixel_type=\"RGB32\",rate)," + std::to_string(size.width) +
                "," + std::to_string(size.height) + ",1.0).ImageWriter(\"" +
                ScriptStringText(WriterStem(workFolder, MotionPictureName(k))) + "\",0,0,\"ebmp\")");
    script.Line("fgname = SfSize(fgname,SFW,SFH,SfPA)");
}

}  // namespace

std::string BuildImageScript(const MakeJob& job, const std::string& programFolder,
                             const std::string& workFolder) {
    ScriptText script;
    script.Line("LoadPlugin(\"" + ScriptStringText(programFolder) + "zoom.dll\")");
    // The frame is the video's own (or the preview's), so the pictures need no resize later.
    const Canvas canvas = CanvasOf(job);
    const PictureArea area = PictureAreaOf(canvas);
    const std::string areaHeight = std::to_string(area.height), areaWidth = std::to_string(area.width);
    script.Lines({"SFH = " + areaHeight, "SFW = " + areaWidth, "SfAH = mlif(" + areaHeight + ")",
                  "SfAW = mlif(" + areaWidth + ")"});
    script.Line("SfPA = " + std::to_string(canvas.pixelAspectNum) + ".0/" + std::to_string(canvas.pixelAspectDen));
    script.Line("bgname =\"" + ScriptStringText(PrintfPatternText(programFolder)) + "bg.jpg\"");
    script.Lines({"SafebH = " + std::to_string(canvas.height), "SafebW = " + std::to_string(canvas.width), "rate = 25",
                  "bgname = LanczosResize(imagesource(bgname,1,1,rate),SafeBW,safeBH)"});

    // The first slide goes in twice: frame 0 is a spare copy, so slide k is frame k + 1.
    WritePictureGroup(script, job, 0, area, workFolder);
    script.Lines({"imgout = AddBack(fgname,bgname,1)", "fgname = nop()", "imgout = imgout + imgout"});
    for (int k = 1; k < job.slideCount; ++k) {
        WritePictureGroup(script, job, k, area, workFolder);
        script.Lines({"imgout = imgout + AddBack(fgname,bgname,1)", "fgname = nop()"});
    }

    WriteSfSizeFunction(script);
    script.Lines(kMlifFunction);
    WriteAddBackFunction(script);
    script.Line("imgout = imgout.converttoyv12()");
    script.Piece("imgout.ImageWriter(");
    script.Line("\"" + ScriptStringText(WriterStem(workFolder, "velora")) + "\",0," +
                std::to_string(job.slideCount) + ",\"ebmp\")");
    script.Lines(kAddAlphaBackFunction);
    script.Lines(kSafeSizeKBFunction);
    return script.Text();
}

std::string ForeignWorkFolderMessage(const std::string& workFolder) {
    return "The folder " + workFolder +
           " is in the way of the work folder and is not one that Velora made. "
           "Nothing in it was changed. Please rename or move it, or choose another output folder.";
}

std::string CannotCreateWorkFolderMessage(const std::string& workFolder, const std::string& outputFolder) {
    return "The work folder " + workFolder + " could not be created. Please check that the output folder " +
           outputFolder + " exists and can be written to, or choose another output folder.";
}

std::string WorkFolderInUseMessage(const std::string& workFolder) {
    return "Another making is using the work folder " + workFolder +
           " right now. Nothing was changed. Please wait until it has finished, or choose another output folder.";
}

std::string InsideWorkFolderMessage(const std::string& outputFolder, const std::string& workFolder) {
    return "The output folder " + outputFolder + " is inside " + workFolder +
           ", the work folder of an earlier making, which the next making there deletes with everything in it. "
           "Please choose another output folder.";
}

int WriteImageScript(const MakeJob& job, const std::string& programFolder, std::string& workFolder,
                     std::string* error) {
    if (error) error->clear();
    if (!job.slides || job.slideCount < 1) return 0;
    workFolder = std::string(job.outputPath) + "velora";

    switch (platform::PrepareWorkFolder(workFolder)) {
    case platform::WorkFolderState::Ready:
        break;
    case platform::WorkFolderState::NotOurs:
        if (error) *error = ForeignWorkFolderMessage(workFolder);
        return 0;
    case platform::WorkFolderState::InUse:
        if (error) *error = WorkFolderInUseMessage(workFolder);
        return 0;
    case platform::WorkFolderState::InsideWorkFolder:
        if (error) *error = InsideWorkFolderMessage(job.outputPath, platform::EnclosingWorkFolder(job.outputPath));
        return 0;
    case platform::WorkFolderState::CannotCreate:
        if (error) *error = CannotCreateWorkFolderMessage(workFolder, job.outputPath);
        return 0;
    }

    // A script that cannot be written leaves nothing to render; the missing output file
    // reports the failure later.
    WriteScriptFile(JoinPath(workFolder, "velora.avs"), BuildImageScript(job, programFolder, workFolder));
    return 1;
}

}  // namespace velora
