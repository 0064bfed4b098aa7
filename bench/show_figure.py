"""One show figure of bench/run: Velora and every peer make the same show, each output is
checked and its picture scored, then one line per program and a line of ratios against the
goal."""

import re
import shutil
import statistics
from pathlib import Path

from show import (BenchFailure, Measure, Timeline, check_output, encoder_alone, ensure_packages, measure, photo_area,
                  probe, ssim)

# Figure key -> (largest CPU ratio against the best peer, smallest SSIM difference or None).
GOALS = {"show": (0.50, None), "dvd": (0.30, None), "hd": (0.50, -0.005)}


class Result:
    def __init__(self, name):
        self.name = name
        self.runs = []
        self.ssim = None
        self.encoder = 0.0
        self.note = ""

    def median(self, field):
        return statistics.median(getattr(m, field) for m in self.runs)

    def spread(self, field):
        values = [getattr(m, field) for m in self.runs]
        return min(values), max(values)


def offered_bitrate(bench, show):
    """The bitrate Velora accepts for the show: the show's own, else the largest offered rate not
    above it, so that Velora never gets more bits than the peers (every peer then gets the same)."""
    probe_slides = bench.slides_file("bitrate-%s.txt" % show.key, 1, 1, 0, False)
    options = velora_options(bench, show, show.bitrate_k)
    log = bench.scratch / "bitrate.log"
    log.write_text("")
    try:
        # A wrong option ends the batch mode at once, before any work.
        measure([bench.program / "velora", "--batch", probe_slides, "--output", bench.scratch / "bitrate-probe",
                 "--frames-only"] + options, log)
        return show.bitrate_k
    except BenchFailure:
        text = log.read_text()
        found = re.search(r'--video-bitrate "\d+" is not offered.*Valid texts: (.*)', text)
        if not found:
            raise BenchFailure("velora refused the %s options:\n%s" % (show.title, text[-800:]))
        offered = sorted(int(v) for v in re.findall(r'"(\d+)"', found.group(1)))
        below = [v for v in offered if v <= show.bitrate_k]
        return below[-1] if below else offered[0]


def velora_options(bench, show, bitrate_k):
    return list(show.velora_options) + ["--video-bitrate", str(bitrate_k), "--music", str(bench.music)]


def run_figure(bench, show, peers):
    bitrate = offered_bitrate(bench, show)
    note = ""
    if bitrate != show.bitrate_k:
        note = "(Velora offers no %d kb/s: every program at %d kb/s)" % (show.bitrate_k, bitrate)
        show.bitrate_k = bitrate
    slides = bench.slides_file("%s.txt" % show.key, show.slides, show.still, show.transition, True)
    photo_of = bench.photo
    ours = Result("Velora")
    timeline = None
    results = []
    for i in range(bench.runs):
        output_folder = bench.scratch / show.key
        _, output, recorded = bench.velora(slides, output_folder, *velora_options(bench, show, bitrate))
        ours.runs.append(bench.last)
        if i == 0:
            info = probe(output)
            timeline = Timeline.following(show, info["frames"])
            length = info["duration"]
            check_output(output, show, timeline.seconds(timeline.total))
            area = photo_area(output, show, timeline)
            ours.ssim = ssim(output, show, timeline, photo_of, area)
            ours.encoder = encoder_alone(output, show.codec, show.bitrate_k, bench.scratch / "encoder-alone.log")
            ours.note = "%d kb/s, photo at %dx%d+%d+%d; passes %s s" % (
                info["kbps"], area[2], area[3], area[0], area[1], " + ".join("%.1f" % r["seconds"] for r in recorded))
    results.append(ours)
    for peer in peers:
        result = Result(peer.NAME)
        results.append(result)
        reason = peer.cannot(show)
        if reason:
            result.note = "cannot make this show: " + reason
            continue
        try:
            ensure_packages(peer.PACKAGES)
            for i in range(bench.runs):
                work = bench.scratch / ("%s-%s" % (show.key, peer.__name__))
                if work.exists():
                    shutil.rmtree(work)
                work.mkdir(parents=True)
                steps, output = peer.commands(show, timeline, photo_of, bench.music, work)
                total = Measure()
                for step in steps:
                    # A peer that hangs must not hold the bench up for long: it gets three times
                    # Velora's wall time for the same show, five minutes at least, half an hour at most.
                    limit = min(1800, max(300, 3 * ours.median("wall")))
                    log = work / "log.txt"
                    until = peer.finished(log, output) if hasattr(peer, "finished") else None
                    total = total.add(measure(step, log, timeout=limit, finished=until))
                if i == 0:
                    info = check_output(output, show, length)
                    area = photo_area(output, show, timeline)
                    result.ssim = ssim(output, show, timeline, photo_of, area)
                    result.encoder = encoder_alone(output, show.codec, show.bitrate_k, work / "encoder-alone.log")
                    result.note = "%d kb/s, photo at %dx%d+%d+%d" % (info["kbps"], area[2], area[3], area[0], area[1])
                result.runs.append(total)
        except BenchFailure as failure:
            result.runs = []
            result.note = "FAILED: " + str(failure).replace("\n", " | ")[:400]
    return results, note


def lines(show, results, note):
    out = []
    for r in results:
        if not r.runs:
            out.append("%-13s %-15s %s" % (show.title, r.name, r.note))
            continue
        low, high = r.spread("cpu")
        out.append("%-13s %-15s cpu %7.1f s (min %.1f max %.1f, encoder alone %.1f)  wall %7.1f s  peak %6.0f MB  "
                   "ssim %.4f  %s" % (show.title, r.name, r.median("cpu"), low, high, r.encoder, r.median("wall"),
                                      r.median("peak_mb"), r.ssim, r.note))
    ours, peers = results[0], [r for r in results[1:] if r.runs]
    cpu_goal, ssim_goal = GOALS[show.key]
    if not ours.runs or not peers:
        out.append("%-13s %-15s no ratio: %s" % (show.title, "ratio", "no peer made the show" if ours.runs else
                                                   "Velora did not make the show"))
        return out
    fastest = min(peers, key=lambda r: r.median("cpu"))
    ratio = ours.median("cpu") / fastest.median("cpu")
    row = "%-13s %-15s cpu %.2f x %s's  goal <= %.2f %s" % (show.title, "ratio", ratio, fastest.name, cpu_goal,
                                                             "met" if ratio <= cpu_goal else "MISSED")
    sharpest = max(peers, key=lambda r: r.ssim)
    difference = ours.ssim - sharpest.ssim
    row += ";  ssim %+.4f against %s's %.4f" % (difference, sharpest.name, sharpest.ssim)
    if ssim_goal is not None:
        row += "  goal >= %+.3f %s" % (ssim_goal, "met" if difference >= ssim_goal else "MISSED")
    if note:
        row += "  " + note
    out.append(row)
    # What each program spends beyond the encoder's own work on its pictures.
    beyond = "%-13s %-15s cpu beyond the encoder alone: Velora %.1f s, %s %.1f s (%.2f x)" % (
        show.title, "own work", ours.median("cpu") - ours.encoder, fastest.name, fastest.median("cpu") - fastest.encoder,
        (ours.median("cpu") - ours.encoder) / max(0.1, fastest.median("cpu") - fastest.encoder))
    out.append(beyond)
    return out
