/*
 * Reads a JPEG's header from its marker segments without decoding the picture. It takes the size
 * from the first frame header and the orientation from an Exif block, and returns at the first
 * scan. It also estimates the coefficient memory the decoder will need when the picture has to be
 * buffered whole: when it is progressive, or when its first scan does not cover every component.
 * ExifOrientation parses the TIFF block found inside the Exif segment; any part it cannot read
 * yields orientation 1.
 */
#include "core/filters/JpegHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vcore {

int ExifOrientation(const unsigned char* tiff, size_t size) {
    // Anything too short, or without a recognised byte-order mark, counts as "not turned" (1)
    // rather than as an error.
    if (size < 8) return 1;
    bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto u16 = [&](size_t at) -> unsigned { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    auto u32 = [&](size_t at) -> uint32_t {
        return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8 | uint32_t(tiff[at + 2]) << 16 | uint32_t(tiff[at + 3]) << 24
                      : uint32_t(tiff[at]) << 24 | uint32_t(tiff[at + 1]) << 16 | uint32_t(tiff[at + 2]) << 8 | uint32_t(tiff[at + 3]);
    };
    // Bytes 4 to 7 hold the offset of the first directory, and only that directory is searched for
    // the tag.
    uint32_t ifd = u32(4);
    if (ifd + 2 > size) return 1;
    unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        size_t entry = ifd + 2 + size_t(i) * 12;
        // Entries are 12 bytes each; a directory that claims more entries than the block holds is
        // read only as far as the data goes.
        if (entry + 12 > size) break;
        if (u16(entry) == 0x0112) {
            // Tag 0x0112 is the orientation; its short value sits in the first two bytes of the
            // entry's value field at offset 8. Values outside 1 to 8 fall back to 1.
            unsigned value = u16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

bool ReadJpegHeader(const std::string& path, JpegHeader& header) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    FILE* f = file.get();
    // The file must begin with the start-of-image marker, or it is not read as a JPEG at all.
    if (std::fgetc(f) != 0xFF || std::fgetc(f) != 0xD8) return false;
    header = JpegHeader{};
    bool sawFrame = false, progressive = false;
    int components = 0;
    int64_t coefficientBytes = 0;
    // A file that ends or breaks after its frame header still has a size (its decoding fails
    // later, with the decoder's own message).
    auto ended = [&] {
        header.wholeImageBytes = progressive ? coefficientBytes : 0;
        return sawFrame;
    };
    while (true) {
        int c = std::fgetc(f);
        // Where a marker is expected, a byte other than 0xFF ends the walk, keeping whatever was
        // found so far.
        if (c != 0xFF) return ended();
        int marker;
        // Repeated 0xFF bytes are fill before the real marker code.
        do marker = std::fgetc(f);
        while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || (marker == 0xDA && !sawFrame)) return ended();  // no frame header before the data
        // TEM and the restart markers carry no length field, so nothing is skipped after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        int hi = std::fgetc(f), lo = std::fgetc(f);
        if (hi == EOF || lo == EOF) return ended();
        int length = hi << 8 | lo;
        if (length < 2) return ended();
        size_t payload = size_t(length - 2);
        // Frame headers are C0 to CF, except C4 (Huffman tables), C8 and CC (arithmetic
        // conditioning), which share that range.
        bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (sawFrame || payload < 6) return ended();  // a second frame header: take the first
            std::vector<unsigned char> sof(payload);
            if (std::fread(sof.data(), 1, payload, f) != payload) return ended();
            // Payload layout: precision, then 16-bit height and width, then the component count,
            // then 3 bytes per component (id, sampling byte, table).
            header.height = sof[1] << 8 | sof[2];
            header.width = sof[3] << 8 | sof[4];
            if (header.width <= 0 || header.height <= 0) return false;
            sawFrame = true;
            components = sof[5];
            progressive = (marker & 0x03) == 0x02;  // SOF2, SOF6, SOF10, SOF14
            int hMax = 1, vMax = 1;
            // The loop stops at the payload's end, so a count larger than the listed components is
            // never read past.
            for (int k = 0; k < components && size_t(8 + 3 * k) < payload; ++k) {
                hMax = std::max(hMax, sof[7 + 3 * k] >> 4);
                vMax = std::max(vMax, sof[7 + 3 * k] & 0x0F);
            }
            // 64 coefficients of 2 bytes per 8 x 8 block of each component, rows and columns of
            // blocks padded to whole MCUs.
            const int64_t mcuColumns = (header.width + 8 * hMax - 1) / (8 * hMax);
            // Example: 1600x1200 with 2x2 luma sampling gives 100 by 75 MCUs. Luma takes
            // 100*2*75*2*128 = 3,840,000 bytes, and each chroma component 960,000, for 5,760,000
            // in total.
            const int64_t mcuRows = (header.height + 8 * vMax - 1) / (8 * vMax);
            for (int k = 0; k < components && size_t(8 + 3 * k) < payload; ++k)
                coefficientBytes += mcuColumns * std::max(1, sof[7 + 3 * k] >> 4) * mcuRows *
                                    std::max(1, sof[7 + 3 * k] & 0x0F) * 64 * 2;
            continue;
        }
        if (marker == 0xDA) {
            // The first scan: how the picture is decoded is known now.
            int inScan = std::fgetc(f);
            if (inScan == EOF) return ended();
            // A baseline picture whose first scan interleaves every component decodes row by row
            // and needs no whole-image buffer (0). A progressive picture, or one with a partial
            // first scan, needs the full estimate.
            header.wholeImageBytes = progressive || inScan < components ? coefficientBytes : 0;
            return true;
        }
        if (marker == 0xE1 && payload > 6) {
            std::vector<unsigned char> data(payload);
            if (std::fread(data.data(), 1, payload, f) != payload) return ended();
            // The Exif segment starts with "Exif" and two zero bytes, and the TIFF block follows
            // them.
            if (std::memcmp(data.data(), "Exif\0\0", 6) == 0) header.orientation = ExifOrientation(data.data() + 6, payload - 6);
            continue;
        }
        // Every other segment is skipped by its length; a failed seek ends the walk.
        if (std::fseek(f, long(payload), SEEK_CUR) != 0) return ended();
    }
}

}  // namespace vcore
