// The memory that decoding pictures takes: a limit for one picture, checked from its headers
// before any decoding, and a budget that the decode-ahead threads share so that several large
// pictures are not decoded at the same time.
#pragma once

#include <cstdint>
#include <string>

namespace vcore {

// The most one picture may take while it is decoded.
constexpr int64_t kMaxPictureDecodeBytes = int64_t(384) << 20;

// Throws vcore::Error naming the picture when decoding it would take more than the limit.
void CheckPictureDecodeBytes(const std::string& path, int width, int height, int64_t bytes);

// Holds `bytes` of the shared budget while it lives; waits while other decodes hold too much
// of it (a picture alone always goes ahead).
class DecodeMemoryReservation {
public:
    explicit DecodeMemoryReservation(int64_t bytes);
    ~DecodeMemoryReservation();
    DecodeMemoryReservation(const DecodeMemoryReservation&) = delete;
    DecodeMemoryReservation& operator=(const DecodeMemoryReservation&) = delete;

private:
    int64_t bytes_;
};

}  // namespace vcore
