/*
 * Writes an 8-bit grey PNG whose value rises from black on the left to white on the right, the
 * same on every row. The pixel data is never held whole: one row is deflated again and again, and
 * each batch of compressed output becomes its own IDAT chunk. WriteChunk frames every chunk with
 * its big-endian length, type and CRC, and the file is written as signature, IHDR, IDATs, then
 * IEND.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace robust {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

bool WriteChunk(FILE* file, const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk;
    Put32(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC skips the 4 length bytes and covers only type and data.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    Put32(chunk, uint32_t(crc));
    return std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
}

}  // namespace

bool WriteGreyRampPng(const std::string& path, int width, int height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::fwrite(kSignature, 1, 8, file.get()) != 8) return false;
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    if (!WriteChunk(file.get(), "IHDR", header)) return false;

    std::vector<uint8_t> row(size_t(width) + 1, 0);  // filter byte 0, then the ramp
    // For width 20000, x = 19999 gives 19999 * 255 / 19999 = 255. A width of 1 divides by 1, not
    // 0.
    for (int x = 0; x < width; ++x) row[size_t(x) + 1] = uint8_t(int64_t(x) * 255 / (width - 1 > 0 ? width - 1 : 1));
    z_stream zs{};
    if (deflateInit(&zs, 1) != Z_OK) return false;
    std::vector<uint8_t> compressed(1 << 20);
    bool ok = true;
    // The extra pass at y == height gives no input and asks Z_FINISH to flush what deflate still
    // holds.
    for (int y = 0; y <= height && ok; ++y) {
        const bool last = y == height;
        zs.next_in = last ? nullptr : row.data();
        zs.avail_in = last ? 0 : uInt(row.size());
        int rc;
        do {
            zs.next_out = compressed.data();
            zs.avail_out = uInt(compressed.size());
            rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            const size_t produced = compressed.size() - zs.avail_out;
            if (produced)
                ok = ok && WriteChunk(file.get(), "IDAT", std::vector<uint8_t>(compressed.begin(), compressed.begin() + long(produced)));
        } while (ok && (zs.avail_out == 0 || (last && rc != Z_STREAM_END)));
    }
    deflateEnd(&zs);
    return ok && WriteChunk(file.get(), "IEND", {});
}

}  // namespace robust
