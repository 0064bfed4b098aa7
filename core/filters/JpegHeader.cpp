#include "core/filters/JpegHeader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vcore {

int ExifOrientation(const unsigned char* tiff, size_t size) {
    if (size < 8) return 1;
    bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto u16 = [&](size_t at) -> unsigned { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    auto u32 = [&](size_t at) -> uint32_t {
        return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8 | uint32_t(tiff[at + 2]) << 16 | uint32_t(tiff[at + 3]) << 24
                      : uint32_t(tiff[at]) << 24 | uint32_t(tiff[at + 1]) << 16 | uint32_t(tiff[at + 2]) << 8 | uint32_t(tiff[at + 3]);
    };
    uint32_t ifd = u32(4);
    if (ifd + 2 > size) return 1;
    unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        size_t entry = ifd + 2 + size_t(i) * 12;
        if (entry + 12 > size) break;
        if (u16(entry) == 0x0112) {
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
    if (std::fgetc(f) != 0xFF || std::fgetc(f) != 0xD8) return false;
    header = JpegHeader{};
    while (true) {
        int c = std::fgetc(f);
        if (c != 0xFF) return false;
        int marker;
        do marker = std::fgetc(f);
        while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the data
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        int hi = std::fgetc(f), lo = std::fgetc(f);
        if (hi == EOF || lo == EOF) return false;
        int length = hi << 8 | lo;
        if (length < 2) return false;
        size_t payload = size_t(length - 2);
        bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            unsigned char sof[5];
            if (payload < 5 || std::fread(sof, 1, 5, f) != 5) return false;
            header.height = sof[1] << 8 | sof[2];
            header.width = sof[3] << 8 | sof[4];
            return header.width > 0 && header.height > 0;
        }
        if (marker == 0xE1 && payload > 6) {
            std::vector<unsigned char> data(payload);
            if (std::fread(data.data(), 1, payload, f) != payload) return false;
            if (std::memcmp(data.data(), "Exif\0\0", 6) == 0) header.orientation = ExifOrientation(data.data() + 6, payload - 6);
            continue;
        }
        if (std::fseek(f, long(payload), SEEK_CUR) != 0) return false;
    }
}

}  // namespace vcore
