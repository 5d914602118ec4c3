// Big-endian writers for building .ani bytes in tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace anibytes {

using Bytes = std::vector<unsigned char>;

// Masking keeps the two's complement bits, so negative values work: -13 becomes FF F3, and 0xFFFF
// reads back as -1.
inline void put16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    b.push_back(static_cast<unsigned char>(v & 0xFF));
}
inline void put32(Bytes& b, std::int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}
// Copies the bits unchanged and writes them high byte first: 1.0f gives 3F 80 00 00.
inline void putFloat(Bytes& b, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof f);
    put32(b, static_cast<std::int32_t>(bits));
}

}  // namespace anibytes
