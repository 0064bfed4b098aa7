"""What every program in bench/run's show figures is asked to make, and how its output is judged.

A show is the same photos, seconds, subtitles, music, size, frame rate, codec and bitrate for
every program. The slide timeline follows Velora's output: the peers' last slide is held as long
as Velora's, so that every output has the same length. Each output is checked with ffprobe
(length and size) and its picture compared with SSIM against the source photo, fitted to the
area where that output shows it, before any time counts.
"""

import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path


class BenchFailure(Exception):
    pass


# ---- processes ---------------------------------------------------------------------------------
@dataclass
class Measure:
    wall: float = 0.0
    cpu: float = 0.0
    peak_mb: float = 0.0

    def add(self, other):
        """Steps run one after the other: times add up, the peak is the larger one."""
        return Measure(self.wall + other.wall, self.cpu + other.cpu, max(self.peak_mb, other.peak_mb))


def measure(words, log, cwd=None, env=None, timeout=1800, finished=None):
    """Runs a command to its end with its output in LOG. CPU seconds cover the whole process tree
    (every descendant that was waited for); the peak is the largest single process of the tree.
    A command still running after TIMEOUT seconds is ended with its whole process group. FINISHED,
    when given, is asked ten times a second whether the command's work is complete although it has
    not exited (a program that hangs after writing its output): then the process group is ended
    and the run counts as done at that moment."""
    with open(log, "a") as out:
        out.write("$ %s\n" % " ".join(map(str, words)))
        out.flush()
        start = time.monotonic()
        process = subprocess.Popen([str(w) for w in words], stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                   cwd=cwd, env=env, start_new_session=True)
        ended_early = False
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid == process.pid:
                break
            wall = time.monotonic() - start
            if wall >= timeout or (finished is not None and finished()):
                ended_early = wall < timeout
                os.killpg(process.pid, signal.SIGKILL)
                _, status, usage = os.wait4(process.pid, 0)
                break
            time.sleep(0.1)
        wall = time.monotonic() - start
    process.returncode = 0 if ended_early else os.waitstatus_to_exitcode(status)
    if wall >= timeout and not ended_early:
        raise BenchFailure("did not finish within %d s: %s" % (timeout, " ".join(map(str, words))[:200]))
    if process.returncode != 0:
        tail = Path(log).read_text(errors="replace")[-1500:]
        raise BenchFailure("exit %d: %s ...\n%s" % (process.returncode, " ".join(map(str, words))[:300], tail))
    return Measure(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0)


def quiet(words, **kwargs):
    result = subprocess.run([str(w) for w in words], stdin=subprocess.DEVNULL, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise BenchFailure("exit %d: %s\n%s" % (result.returncode, " ".join(map(str, words))[:300],
                                                result.stderr[-1500:].decode(errors="replace")))
    return result


def ensure_packages(packages):
    """Installs the Debian packages a peer needs when one is missing (the bench's own business:
    nothing else in the project needs them)."""
    missing = [p for p in packages if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                                                     text=True).stdout.strip() != "install ok installed"]
    if not missing:
        return
    print("installing %s (apt-get) ..." % " ".join(missing), flush=True)
    environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    command = ["apt-get", "install", "-y", "--no-install-recommends"] + missing
    if os.geteuid() != 0:
        if not shutil.which("sudo"):
            raise BenchFailure("missing packages %s and no way to install them" % " ".join(missing))
        command = ["sudo", "-E"] + command
    result = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if result.returncode != 0:
        raise BenchFailure("apt-get could not install %s:\n%s" % (" ".join(missing), result.stderr[-1000:]))


# ---- the show ----------------------------------------------------------------------------------
@dataclass
class Show:
    key: str
    title: str
    slides: int
    width: int
    height: int
    rate: int
    codec: str            # "h264" or "mpeg2" (PAL DVD)
    bitrate_k: int
    still: float = 4.0
    transition: float = 1.0
    velora_options: list = field(default_factory=list)

    @property
    def size(self):
        return (self.width, self.height)

    def subtitle(self, k):
        return "Slide %d of %d: a walk by the river" % (k + 1, self.slides)


@dataclass
class Timeline:
    """Frames of each slide's still part and of the transitions between slides. Slide k is fully
    shown for still[k] frames; the transition after it overlaps slide k and slide k + 1."""
    still: list
    transition: int
    rate: int

    @classmethod
    def following(cls, show, total_frames):
        still, transition = round(show.still * show.rate), round(show.transition * show.rate)
        frames = [still] * show.slides
        # The last slide stays as long as it stays in Velora's output.
        frames[-1] = total_frames - (show.slides - 1) * (still + transition) if show.slides > 1 else total_frames
        if frames[-1] < transition:
            raise BenchFailure("Velora's output has %d frames, too few for %d slides" % (total_frames, show.slides))
        return cls(frames, transition, show.rate)

    @property
    def total(self):
        return sum(self.still) + (len(self.still) - 1) * self.transition

    def still_start(self, k):
        return sum(self.still[:k]) + k * self.transition

    def span(self, k):
        """The frames slide k is on screen at all: its still part and both transitions."""
        first = self.still_start(k) - (self.transition if k > 0 else 0)
        last = self.still_start(k) + self.still[k] + (self.transition if k < len(self.still) - 1 else 0)
        return first, last

    def middle(self, k):
        return (self.still_start(k) + self.still[k] / 2.0) / self.rate

    def seconds(self, frames):
        return frames / float(self.rate)


def srt_time(seconds):
    ms = int(round(seconds * 1000))
    return "%02d:%02d:%02d,%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)


def write_srt(path, show, timeline):
    """Each slide's subtitle while the slide is fully shown."""
    rows = []
    for k in range(show.slides):
        start = timeline.seconds(timeline.still_start(k))
        end = timeline.seconds(timeline.still_start(k) + timeline.still[k])
        rows.append("%d\n%s --> %s\n%s\n" % (k + 1, srt_time(start), srt_time(end), show.subtitle(k)))
    Path(path).write_text("\n".join(rows))
    return path


# ---- judging an output -------------------------------------------------------------------------
def probe(path):
    result = quiet(["ffprobe", "-v", "error", "-count_packets", "-show_entries",
                    "format=duration,bit_rate:stream=codec_type,codec_name,width,height,duration,nb_read_packets,"
                    "bit_rate", "-of", "json", str(path)])
    info = json.loads(result.stdout)
    video = [s for s in info["streams"] if s["codec_type"] == "video"]
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    if not video:
        raise BenchFailure("%s has no picture" % path)
    v = video[0]
    duration = float(v.get("duration") or info["format"].get("duration") or 0)
    return {"duration": duration, "frames": int(v.get("nb_read_packets") or 0), "size": (v["width"], v["height"]),
            "codec": v["codec_name"], "audio": bool(audio),
            "kbps": int(float(v.get("bit_rate") or info["format"].get("bit_rate") or 0) / 1000)}


def check_output(path, show, length):
    """The output must have the show's size, its length (within half a second) and the music."""
    info = probe(path)
    problems = []
    if info["size"] != show.size:
        problems.append("size %dx%d, not %dx%d" % (info["size"] + show.size))
    if abs(info["duration"] - length) > 0.5:
        problems.append("picture lasts %.2f s, not %.2f s" % (info["duration"], length))
    if not info["audio"]:
        problems.append("no music")
    if problems:
        raise BenchFailure("%s: %s" % (Path(path).name, ", ".join(problems)))
    return info


# FFmpeg's encoder for each show codec, as `encoder_alone` runs it.
ENCODERS = {"h264": "libx264", "mpeg2": "mpeg2video"}


def encoder_alone(path, codec, bitrate_k, log):
    """CPU seconds that FFmpeg's encoder for CODEC takes on the decoded picture of PATH at
    BITRATE_K: decoding and encoding it, less decoding alone. Each program of a figure pays about
    this much for the encoder itself; what it spends beyond that is its own work."""
    decode = measure(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-f", "null", "-"], log)
    both = measure(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-c:v", ENCODERS[codec], "-b:v",
                    "%dk" % bitrate_k, "-f", "null", "-"], log)
    return both.cpu - decode.cpu


def gray_frame(path, seconds, width, height):
    return quiet(["ffmpeg", "-nostdin", "-v", "error", "-ss", "%.3f" % seconds, "-i", str(path), "-frames:v", "1",
                  "-vf", "scale=%d:%d,format=gray" % (width, height), "-f", "rawvideo", "-"]).stdout


def photo_area(path, show, timeline):
    """The rectangle where the output shows its photos: the rows and columns in which two slides'
    still frames mostly differ. Background, borders and the subtitle (which changes by a digit or
    two) stay out of it."""
    w, h = show.size
    a = gray_frame(path, timeline.middle(1), w, h)
    b = gray_frame(path, timeline.middle(2), w, h)
    if len(a) != w * h or len(b) != w * h:
        raise BenchFailure("could not read frames of %s" % path)
    differs = bytes(1 if abs(x - y) > 24 else 0 for x, y in zip(a, b))
    rows = [sum(differs[r * w:(r + 1) * w]) for r in range(h)]
    columns = [sum(differs[c::w]) for c in range(w)]
    picked_rows = [r for r, n in enumerate(rows) if n > 0.25 * w]
    picked_columns = [c for c, n in enumerate(columns) if n > 0.25 * h]
    if not picked_rows or not picked_columns:
        raise BenchFailure("%s: no photo found (two slides look the same)" % Path(path).name)
    x, y = picked_columns[0], picked_rows[0]
    return x, y, picked_columns[-1] + 1 - x, picked_rows[-1] + 1 - y


def ssim(path, show, timeline, photo_of, area):
    """Mean SSIM of a few still frames, taken mid-slide, against the source photo fitted to AREA.
    The fitted photo is put on a frame of the show's size exactly where the output shows it, so
    that a picture at an odd position or of an odd size is compared pixel for pixel (cropping both
    to even edges first would shift one against the other by a pixel, which on a photo's grain
    costs more SSIM than any encoder). The comparison keeps two pixels off the picture's edges,
    where each program blends into its background, and takes only the upper three quarters: every
    program writes its subtitle, in its own style, over the bottom."""
    x, y, w, h = area
    left, top = (x + 3) // 2 * 2, (y + 3) // 2 * 2
    width = (x + w - 2 - left) // 2 * 2
    upper = (y + h * 3 // 4 - top) // 2 * 2
    slides = sorted({1, show.slides // 2, show.slides - 2})
    values = []
    for k in slides:
        graph = ("[0:v]format=yuv420p,crop=%d:%d:%d:%d[a];"
                 "[1:v]scale=%d:%d:flags=lanczos,format=rgb24,pad=%d:%d:%d:%d:black,format=yuv420p,"
                 "crop=%d:%d:%d:%d[b];[a][b]ssim" %
                 (width, upper, left, top, w, h, show.width, show.height, x, y, width, upper, left, top))
        result = quiet(["ffmpeg", "-nostdin", "-hide_banner", "-ss", "%.3f" % timeline.middle(k), "-i", str(path),
                        "-i", str(photo_of(k)), "-filter_complex", graph, "-frames:v", "1", "-f", "null", "-"])
        found = re.search(r"All:([0-9.]+)", result.stderr.decode(errors="replace"))
        if not found:
            raise BenchFailure("ssim gave no figure for %s" % path)
        values.append(float(found.group(1)))
    return statistics.mean(values)
