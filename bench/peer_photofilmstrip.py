"""The show made with photofilmstrip-cli: the project is written beforehand through
PhotoFilmStrip's own project-file code (bench/pfs_project.py, not timed, as a user makes it in
the window), the render settings (bitrate, subtitles burnt in) go to its settings file, and the
CLI renders with the profile of the show's size and rate. Its CLI offers the 16:9 profiles and
the MPEG ones only. It writes the video into a folder named after the profile beside the project
(whatever -o says), prints "Done" and then does not exit: the bench ends it once the video is
complete (`finished`)."""

import json
import time
from pathlib import Path

from show import quiet

NAME = "PhotoFilmStrip"
PACKAGES = ["photofilmstrip", "gir1.2-pango-1.0", "gstreamer1.0-plugins-ugly"]
HERE = Path(__file__).resolve().parent

# (size, rate, codec) -> (profile number, format number, renderer, project aspect, output folder)
PROFILES = {((1920, 1080), 25, "h264"): (21, 6, "Mp4X264AAC", "16:9", "HD 1080p@25.00 fps"),
            ((1280, 720), 25, "h264"): (13, 6, "Mp4X264AAC", "16:9", "HD 720p@25.00 fps"),
            ((720, 576), 25, "mpeg2"): (41, 3, "DVDFormat", "4:3", "DVD-PAL")}


def cannot(show):
    if (show.size, show.rate, show.codec) not in PROFILES:
        return "its CLI has no %dx%d %d fps %s profile (only 16:9 sizes and VCD/SVCD/DVD)" % (
            show.width, show.height, show.rate, show.codec)
    return None


def commands(show, timeline, photo_of, music, work):
    profile, output_format, renderer, aspect, folder_name = PROFILES[(show.size, show.rate, show.codec)]
    slides = []
    for k in range(show.slides):
        # A picture's seconds are its part without the transition that follows it.
        slides.append([str(photo_of(k)), timeline.seconds(timeline.still[k]),
                       timeline.seconds(timeline.transition) if k < show.slides - 1 else 0.0, show.subtitle(k)])
    project = work / "show.pfs"
    quiet(["/usr/bin/python3", HERE / "pfs_project.py", project, aspect, json.dumps(slides), music])
    # The CLI keeps its settings in a file beside its program folder (bin/..), so a linked copy in
    # the work folder gets settings of its own.
    folder = work / "photofilmstrip"
    (folder / "bin").mkdir(parents=True, exist_ok=True)
    program = folder / "bin" / "photofilmstrip-cli"
    if not program.exists():
        program.symlink_to("/usr/bin/photofilmstrip-cli")
    (folder / ".PhotoFilmStrip").write_text("[General]\n\n[History]\n\n[Profiles]\n\n[%s]\nbitrate = %d\nsubtitle = render\n"
                                            % (renderer, show.bitrate_k))
    extension = "mpg" if show.codec == "mpeg2" else "mp4"
    return [[program, "-p", project, "-o", work, "-t", str(profile), "-f", str(output_format)]], \
        work / folder_name / ("show.%s" % extension)


def finished(log, output):
    """Whether the CLI has printed "Done" and the video has stopped growing for a second."""
    last_size, since = None, 0.0

    def check():
        nonlocal last_size, since
        if not output.exists() or "Done" not in Path(log).read_text(errors="replace")[-400:]:
            return False
        size = output.stat().st_size
        if size != last_size:
            last_size, since = size, time.monotonic()
        return time.monotonic() - since >= 1.0
    return check
