"""The show made with melt (MLT): one image producer per photo, luma dissolves between them
(-mix with the luma mixer), a dynamictext caption attached to each slide, the music as an audio
track, and the avformat consumer with the show's codec and bitrate."""

NAME = "melt"
PACKAGES = ["melt"]


def cannot(show):
    return None


def profile_text(show):
    w, h = show.size
    aspect = (4, 3) if show.codec == "mpeg2" else (w, h)
    return ("description=bench %dx%d %d fps\nframe_rate_num=%d\nframe_rate_den=1\nwidth=%d\nheight=%d\nprogressive=1\n"
            "sample_aspect_num=%d\nsample_aspect_den=%d\ndisplay_aspect_num=%d\ndisplay_aspect_den=%d\ncolorspace=%d\n" % (
                w, h, show.rate, show.rate, w, h, aspect[0] * h, aspect[1] * w, aspect[0], aspect[1],
                709 if h >= 720 else 601))


def consumer_words(show, output):
    if show.codec == "mpeg2":
        return ["-consumer", "avformat:%s" % output, "f=dvd", "vcodec=mpeg2video", "vb=%dk" % show.bitrate_k,
                "maxrate=9000k", "bufsize=1835k", "g=15", "bf=2", "acodec=ac3", "ab=448k", "ar=48000", "channels=2",
                "real_time=-1"]
    return ["-consumer", "avformat:%s" % output, "vcodec=libx264", "vb=%dk" % show.bitrate_k, "acodec=aac", "ab=128k",
            "ar=44100", "channels=2", "movflags=+faststart", "real_time=-1"]


def commands(show, timeline, photo_of, music, work):
    profile = work / "melt.profile"
    profile.write_text(profile_text(show))
    extension = "mpg" if show.codec == "mpeg2" else "mp4"
    output = work / ("melt.%s" % extension)
    size = max(16, show.height // 20)
    words = ["melt", "-silent", "-profile", profile]
    for k in range(show.slides):
        first, last = timeline.span(k)
        words += [photo_of(k), "in=0", "out=%d" % (last - first - 1),
                  "-attach-cut", "dynamictext:%s" % show.subtitle(k), "halign=centre", "valign=bottom",
                  "size=%d" % size, "fgcolour=white", "olcolour=black", "outline=2", "pad=%d" % (size // 2)]
        if k > 0:
            words += ["-mix", str(timeline.transition), "-mixer", "luma"]
    words += ["-audio-track", music, "in=0", "out=%d" % (timeline.total - 1)]
    words += consumer_words(show, output)
    return [words], output
