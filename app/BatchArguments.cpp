/*
 * Splits the batch mode's command-line words into one slide file, option values and flags,
 * checking each option word against a fixed table. Parsing stops at the first error and returns
 * what was read so far, together with an error message. What the values mean is checked later. The
 * usage text is built on each call, and its transition and motion names come from the model lists.
 */
#include "app/BatchArguments.h"

#include "model/SlideMotion.h"
#include "model/TransitionChoices.h"

namespace velora {

namespace {

// takesValue decides whether the next word is taken as this option's value.
struct OptionWord {
    const char* word;
    bool takesValue;
};

// Every option the parser accepts. A word starting with "--" that is missing here is an error, so
// a new option has to be added here and not only to the usage text.
constexpr OptionWord kOptionWords[] = {
    {"--output", true},        {"--format", true},        {"--music", true},
    {"--video-codec", true},   {"--frame-rate", true},    {"--video-bitrate", true},
    {"--size", true},          {"--aspect", true},        {"--audio-codec", true},
    {"--channels", true},      {"--audio-bitrate", true}, {"--sample-rate", true},
    {"--volume", true},        {"--open", false},         {"--frames-only", false},
    {"--help", false},
    {"--fade-in", true},       {"--fade-out", true},      {"--loop-music", false},
    {"--music-end", true},     {"--subtitle-font", true}, {"--subtitle-size", true},
    {"--subtitle-colour", true}, {"--subtitle-outline", true}, {"--subtitle-position", true},
};

// Linear search by exact text; returns null for an unknown word.
const OptionWord* FindWord(const std::string& word) {
    for (const OptionWord& row : kOptionWords)
        if (word == row.word) return &row;
    return nullptr;
}

}  // namespace

BatchArgumentsResult ParseBatchArguments(const std::vector<std::string>& words) {
    BatchArgumentsResult result;
    BatchArguments& arguments = result.arguments;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word longer than two characters that starts with "--" is an option. A bare "--" and
        // words like "-x" fall through and are taken as the slide file.
        if (word.size() > 2 && word.rfind("--", 0) == 0) {
            const OptionWord* option = FindWord(word);
            if (!option) {
                result.error = "unknown option " + word;
                return result;
            }
            if (!option->takesValue) {
                // Flags go into a set, so a repeated flag counts once.
                arguments.flags.insert(word);
                continue;
            }
            // An option given as the last word has no value to take, which is an error.
            if (i + 1 >= words.size()) {
                result.error = word + " needs a value";
                return result;
            }
            // The next word is taken whatever it looks like, so "--output --open" gives --output
            // the value "--open". A repeated option overwrites its earlier value.
            arguments.values[word] = words[++i];
            continue;
        }
        // A second word that is not an option is an error; the first one stays in slidesFile in
        // the returned arguments.
        if (!arguments.slidesFile.empty()) {
            result.error = "more than one slide file: " + arguments.slidesFile + " and " + word;
            return result;
        }
        arguments.slidesFile = word;
    }
    // With --help, a missing slide file or output is not an error, so help works on its own.
    // Errors found during the loop were already returned.
    if (arguments.flags.count("--help")) return result;
    // The slide file is checked first: when both are missing, only its error is reported.
    if (arguments.slidesFile.empty())
        result.error = "the slide file is missing";
    else if (!arguments.Has("--output"))
        result.error = "--output is missing";
    return result;
}

namespace {

// The built-in transition names, five a line.
std::string TransitionNameLines() {
    std::string lines = "  ";
    const std::vector<std::string>& names = BuiltinTransitionNames();
    // Each name is followed by ", ", and every fifth by ",\n  " instead. Names 0 to 4 fill the
    // first line and the sixth starts an indented new one. The text always ends with a separator,
    // which the usage text's next words follow.
    for (size_t i = 0; i < names.size(); ++i) lines += names[i] + (i % 5 == 4 ? ",\n  " : ", ");
    return lines;
}

std::string MotionNameLine() {
    std::string line;
    // Names are joined by ", " with nothing before the first; the line is empty when MotionNames
    // is empty.
    for (const std::string& name : MotionNames()) line += (line.empty() ? "" : ", ") + name;
    return line;
}

}  // namespace

// Built on each call, because the transition and motion names are read from the model lists at
// that moment.
std::string BatchUsage() {
    return "Usage:\n"
           "  velora                      open the window\n"
           "  velora --batch SLIDES --output DIR [options]\n"
           "\n"
           "Makes the slideshow listed in SLIDES without a window. SLIDES has one slide a line:\n"
           "the picture path, then optionally a TAB and the seconds on screen (4), a TAB and the\n"
           "transition seconds (1), a TAB and the subtitle, a TAB and the transition after the\n"
           "slide (Cycle), a TAB and the slide's motion (None). Blank lines and lines starting\n"
           "with # are skipped; relative paths are relative to the SLIDES file's folder.\n"
           "A project saved by the window (.velora) is such a file: the choices in its header\n"
           "lines (#velora ...) apply unless the options below say otherwise.\n"
           "\n"
           "Transitions: Cycle (the next one of the fixed cycle),\n" +
           TransitionNameLines() + "or the name of any other .avs script in the program's plugin folder.\n"
           "\n"
           "Motions: " + MotionNameLine() + "\n"
           "  (Auto takes zoom in, pan right, zoom out and pan left by turns.)\n"
           "\n"
           "Options (each list option takes the text of its entry exactly as the window shows it):\n"
           "  --format F          output format: 0..8 or its text (default: the saved one, else 4)\n"
           "  --music FILE        background music\n"
           "  --video-codec T     --frame-rate T   --video-bitrate T   --size T   --aspect T\n"
           "  --audio-codec T     --channels T     --audio-bitrate T   --sample-rate T\n"
           "  --volume N          music volume 0..768, 256 = 100 %\n"
           "  --fade-in S         fade the music in over S seconds (default: the saved choice, else 0)\n"
           "  --fade-out S        fade the music out over the last S seconds (saved, else 2)\n"
           "  --loop-music        play music shorter than the show again until the show ends\n"
           "  --music-end E       picture: the music stops with the last picture (default);\n"
           "                      run-on: it runs 3 s past the last picture, never faded out\n"
           "  --subtitle-font F   the subtitles' font family (saved, else Times New Roman)\n"
           "  --subtitle-size N   letter size 4..120 in 180ths of the picture height (saved, else 20)\n"
           "  --subtitle-colour C #RRGGBB or white, yellow, black, red, green, blue, cyan, magenta, grey\n"
           "  --subtitle-outline N  outline width 0..10 (saved, else 2)\n"
           "  --subtitle-position P  bottom, top or middle (saved, else bottom)\n"
           "  --open              open the output folder when done\n"
           "  --frames-only       run only the frame pass, keep the work folder and print its\n"
           "                      path (for measuring the first pass)\n"
           "\n"
           "The output format's defaults apply first, then the video codec and the audio codec\n"
           "with their rules, then the other options. Stage texts go to stderr; the output file's\n"
           "path goes to stdout. Exit status: 0 made, 1 the making failed, 2 wrong arguments.\n";
}

}  // namespace velora
