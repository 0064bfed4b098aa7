#!/usr/bin/env python3
"""Reads the AC3 packets of a DVD program stream straight from its PES headers, without any
FFmpeg demuxer or parser, and checks that every audio PES packet's time stamp belongs to the
first frame that starts in it. It also lists the packets that begin inside an AC3 frame's 7-byte
header: FFmpeg's reader cannot size such a frame until the next packet arrives and then gives it
that packet's time, which `ffmpeg -i out.mpg -f null -` reports as a non-monotonic dts.

    bench/dvd_audio_pes.py out.mpg [--bitrate 448000]
"""
import argparse
import sys

AC3_HEADER_BYTES = 7
TICKS_PER_FRAME = 2880  # 1536 samples at 48 kHz in 90 kHz ticks


def audio_pes_packets(data):
    """(file position, pts or None, first-frame pointer, offset in the audio stream, payload bytes)"""
    packets, i, audio_offset = [], 0, 0
    while i < len(data) - 6:
        if data[i:i + 3] != b"\x00\x00\x01":
            i += 1
            continue
        stream_id = data[i + 3]
        if stream_id == 0xBA:  # MPEG-2 pack header
            i += 14 + (data[i + 13] & 7)
            continue
        if stream_id == 0xB9:  # end of the program stream
            break
        length = int.from_bytes(data[i + 4:i + 6], "big")
        body = i + 6
        if stream_id == 0xBD:  # private stream 1: DVD audio, a 4-byte substream header first
            header_length = data[body + 2]
            pts = None
            if data[body + 1] & 0x80:
                p = data[body + 3:body + 8]
                pts = ((p[0] >> 1) & 7) << 30 | p[1] << 22 | (p[2] >> 1) << 15 | p[3] << 7 | p[4] >> 1
            payload = body + 3 + header_length
            if 0x80 <= data[payload] <= 0x87:  # AC3 substreams
                first_frame = int.from_bytes(data[payload + 2:payload + 4], "big")
                size = length - 3 - header_length - 4
                packets.append((i, pts, first_frame, audio_offset, size))
                audio_offset += size
        i = body + length
    return packets


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--bitrate", type=int, default=448000, help="AC3 bit rate (48 kHz)")
    args = parser.parse_args()
    frame_bytes = args.bitrate * 1536 // 48000 // 8
    packets = audio_pes_packets(open(args.file, "rb").read())
    wrong, split_headers, origin = 0, 0, None
    for position, pts, first_frame, offset, size in packets:
        inside = offset % frame_bytes
        if 0 < inside < AC3_HEADER_BYTES:
            split_headers += 1
            print("packet at byte %d begins %d bytes into audio frame %d" % (position, inside, offset // frame_bytes))
        if pts is None or first_frame == 0:
            continue
        start = offset + first_frame - 1
        frame = start // frame_bytes
        if origin is None:
            origin = pts - frame * TICKS_PER_FRAME
        if start % frame_bytes or pts != origin + frame * TICKS_PER_FRAME:
            wrong += 1
            print("packet at byte %d: pts %d, its first frame %d starts at %d" % (position, pts, frame, start))
    print("%d audio packets, %d with a time stamp not of their first frame, %d beginning inside a frame header"
          % (len(packets), wrong, split_headers))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
