"""The PAL DVD show made with dvd-slideshow: an input file with each photo's seconds and its
subtitle (rendered into the picture, subtitle_type=render), a crossfade line between photos and
the music as audio track 1; -p for PAL. It encodes with ffmpeg -target pal-dvd (6000 kb/s), which
is the PAL DVD show's bitrate, and writes a .vob."""

NAME = "dvd-slideshow"
PACKAGES = ["dvd-slideshow", "lame"]  # lame: it reads .mp3 music only through lame


def cannot(show):
    if show.codec != "mpeg2":
        return "makes DVD video only (its .mp4 output is fixed-quality mpeg4)"
    if show.bitrate_k != 6000:
        return "its PAL DVD encoding is fixed at 6000 kb/s"
    return None


def commands(show, timeline, photo_of, music, work):
    lines = ["subtitle_type=render", "%s:1" % music]
    for k in range(show.slides):
        # A transition takes its seconds from both neighbours, so each photo's line holds its
        # still part and half of each neighbouring transition.
        first, last = timeline.span(k)
        half = timeline.transition / 2.0
        frames = timeline.still[k] + (half if k > 0 else 0) + (half if k < show.slides - 1 else 0)
        subtitle = show.subtitle(k).replace(":", "\\:")
        lines.append("%s:%.3f:%s" % (photo_of(k), timeline.seconds(frames), subtitle))
        if k < show.slides - 1:
            lines.append("crossfade:%.3f" % timeline.seconds(timeline.transition))
    script = work / "dvd-slideshow.txt"
    script.write_text("\n".join(lines) + "\n")
    out = work / "dvd-slideshow-out"
    out.mkdir(exist_ok=True)
    words = ["dvd-slideshow", "-q", "-p", "-n", "show", "-o", out, "-f", script]
    return [words], out / "show.vob"
