"""The motion figure of bench/run: the 1080p show made by Velora twice, once with every slide
still and once with Auto motion on every slide (each slide then zooms or pans across its still
part), and the cost of the motion as the ratio of the two CPU figures.

Beside it, the floor that no composition can go below: FFmpeg's libx264 encoding each of the two
decoded outputs again at the same bitrate (CPU of decoding and encoding, less that of decoding
alone). Moving pictures cost the encoder more than still ones."""

from show import BenchFailure, Timeline, check_output, encoder_alone, gray_frame, probe
from show_figure import Result, offered_bitrate, velora_options

GOAL = 1.5


def slides_file(bench, show, motion, photos):
    """The show's slides with the transition (the fixed cycle, as when the column is left out)
    and MOTION named on every line."""
    path = bench.scratch / ("motion-%s.txt" % motion.lower())
    lines = ["\t".join([str(bench.photo(k % photos)), "%g" % show.still, "%g" % show.transition, show.subtitle(k),
                        "Cycle", motion]) for k in range(show.slides)]
    path.write_text("\n".join(lines) + "\n")
    return path


def movement(path, show, timeline):
    """Mean difference (0-255) between the first and the last frame of slide 1's still part:
    near zero when the slide stands still, clearly more when it zooms or pans."""
    w, h = show.width // 4, show.height // 4
    first = timeline.still_start(1) + 1
    last = timeline.still_start(1) + timeline.still[1] - 2
    a = gray_frame(path, timeline.seconds(first), w, h)
    b = gray_frame(path, timeline.seconds(last), w, h)
    if len(a) != w * h or len(b) != w * h:
        raise BenchFailure("could not read frames of %s" % path)
    return sum(abs(x - y) for x, y in zip(a, b)) / float(w * h)


def run_figure(bench, show, photos):
    bitrate = offered_bitrate(bench, show)
    note = "" if bitrate == show.bitrate_k else "(Velora offers no %d kb/s: both at %d kb/s)" % (show.bitrate_k,
                                                                                                    bitrate)
    show.bitrate_k = bitrate
    results = []
    length = None
    for motion in ("None", "Auto"):
        slides = slides_file(bench, show, motion, photos)
        result = Result("still" if motion == "None" else "motion Auto")
        for i in range(bench.runs):
            _, output, recorded = bench.velora(slides, bench.scratch / ("motion-" + motion.lower()),
                                               *velora_options(bench, show, bitrate))
            result.runs.append(bench.last)
            if i == 0:
                info = probe(output)
                timeline = Timeline.following(show, info["frames"])
                # Motion changes what is on screen, never how long: both outputs last the same.
                length = length if length is not None else timeline.seconds(timeline.total)
                check_output(output, show, length)
                result.movement = movement(output, show, timeline)
                result.encoder = encoder_alone(output, show.codec, bitrate, bench.scratch / "encoder-alone.log")
                result.note = "%d kb/s, %.1f s; slide 2 moves %.1f/255; passes %s s" % (
                    info["kbps"], info["duration"], result.movement,
                    " + ".join("%.1f" % r["seconds"] for r in recorded))
        results.append(result)
    still, moving = results
    # The moving show must really move, or its time says nothing about motion.
    if moving.movement < still.movement + 2.0:
        raise BenchFailure("the Auto show does not move: slide 2 changes %.1f/255 across its still part, the still "
                           "show's %.1f/255" % (moving.movement, still.movement))
    return results, note


def lines(show, results, note):
    out = []
    for r in results:
        low, high = r.spread("cpu")
        out.append("%-13s %-15s cpu %7.1f s (min %.1f max %.1f)  wall %7.1f s  peak %6.0f MB  %s" % (
            show.title, r.name, r.median("cpu"), low, high, r.median("wall"), r.median("peak_mb"), r.note))
    still, moving = results
    ratio = moving.median("cpu") / still.median("cpu")
    row = "%-13s %-15s cpu %.2f x still's (wall %.2f x, peak %.2f x)  goal <= %.2f %s" % (
        show.title, "ratio", ratio, moving.median("wall") / still.median("wall"),
        moving.median("peak_mb") / still.median("peak_mb"), GOAL, "met" if ratio <= GOAL else "MISSED")
    if note:
        row += "  " + note
    out.append(row)
    # With nothing but the encoder's extra work on moving pictures, the motion show would cost:
    floor = (still.median("cpu") - still.encoder + moving.encoder) / still.median("cpu")
    out.append("%-13s %-15s cpu %.1f s still, %.1f s motion (%.2f x): the motion show cannot go below %.2f x "
               "still's" % (show.title, "x264 alone", still.encoder, moving.encoder, moving.encoder / still.encoder,
                            floor))
    return out

