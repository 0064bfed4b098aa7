"""The show made with the FFmpeg command line in two steps, as a skilled user writes it: each
photo is fitted to the frame once (one ffmpeg per photo, into an uncompressed picture), then one
ffmpeg loops those small pictures (`-loop 1 -t`), chains them with xfade, burns the subtitles in
with the subtitles filter and adds the music."""

from show import write_srt

NAME = "ffmpeg 2-step"
PACKAGES = ["ffmpeg"]


def cannot(show):
    return None


def encode_words(show):
    if show.codec == "mpeg2":
        return ["-target", "pal-dvd", "-b:v", "%dk" % show.bitrate_k, "-aspect", "4:3"]
    return ["-c:v", "libx264", "-b:v", "%dk" % show.bitrate_k, "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k",
            "-movflags", "+faststart"]


def commands(show, timeline, photo_of, music, work):
    w, h = show.size
    extension = "mpg" if show.codec == "mpeg2" else "mp4"
    output = work / ("ffmpeg-2step.%s" % extension)
    steps = []
    fitted = []
    for k in range(show.slides):
        picture = work / ("fitted%03d.bmp" % k)
        fitted.append(picture)
        steps.append(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", photo_of(k), "-vf",
                      "scale=%d:%d:force_original_aspect_ratio=decrease:flags=lanczos,"
                      "pad=%d:%d:(ow-iw)/2:(oh-ih)/2,setsar=1" % (w, h, w, h), "-frames:v", "1", picture])
    srt = write_srt(work / "show.srt", show, timeline)
    words = ["ffmpeg", "-nostdin", "-v", "error", "-y"]
    for k in range(show.slides):
        first, last = timeline.span(k)
        words += ["-loop", "1", "-framerate", str(show.rate), "-t", "%.4f" % timeline.seconds(last - first),
                  "-i", fitted[k]]
    words += ["-i", music]
    graph = []
    previous = "0:v"
    for k in range(1, show.slides):
        offset = timeline.still_start(k) - timeline.transition
        graph.append("[%s][%d:v]xfade=transition=fade:duration=%.4f:offset=%.4f[x%d]" % (
            previous, k, timeline.seconds(timeline.transition), timeline.seconds(offset), k))
        previous = "x%d" % k
    graph.append("[%s]subtitles=%s,format=yuv420p[v]" % (previous, srt))
    words += ["-filter_complex", ";".join(graph), "-map", "[v]", "-map", "%d:a" % show.slides,
              "-t", "%.4f" % timeline.seconds(timeline.total), "-r", str(show.rate)] + encode_words(show) + [output]
    steps.append(words)
    return steps, output
