// Where a byte stands in a block of text, as one bit a byte: the scanners of responses and
// pages read 64 bytes at once, and finding the next mark is then a bit search rather than a
// loop whose exit the branch predictor misses.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i set where block[i] is c, for i < n <= 64.
inline uint64_t byteBits(const char* block, size_t n, char c) {
    uint64_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        bits |= uint64_t{block[i] == c} << i;
    }
    return bits;
}

// The same for the 64 bytes at block.
inline uint64_t byteBits64(const char* block, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))}
                << (16 * i);
    }
    return bits;
#else
    return byteBits(block, 64, c);
#endif
}
