#include "http/ByteString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TRAWLIX_COPY_AVX2 1
#endif

#if defined(TRAWLIX_COPY_AVX2)
// 32-byte loads wherever the source lies, stores on 32-byte boundaries: a store that
// straddles two cache lines costs twice. The first and last 32 bytes are written unaligned,
// overlapping the aligned run.
[[gnu::target("avx2")]] void ByteString::copyWide(char* to, const char* from, size_t n) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n - 32));
    const size_t skip = 32 - (reinterpret_cast<uintptr_t>(to) & 31);
    char* out = to + skip;
    const char* in = from + skip;
    size_t left = n - skip;
    for (; left >= 128; left -= 128, out += 128, in += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 96));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 32), b);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 64), c);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 96), d);
    }
    for (; left >= 32; left -= 32, out += 32, in += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(out),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + n - 32), last);
}

const bool ByteString::g_wideCopy = [] {
    // This may run in a constructor before the one that fills in what the check reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
void ByteString::copyWide(char* to, const char* from, size_t n) {
    std::memcpy(to, from, n);
}

const bool ByteString::g_wideCopy = false;
#endif

void ByteString::clear() {
    m_size = 0;
    if (m_bytes) {
        m_bytes[0] = '\0';
    }
}

void ByteString::reserve(size_t n) {
    if (n <= m_capacity) {
        return;
    }
    std::unique_ptr<char[]> grown(new char[n + 1]);
    if (m_size != 0) {
        std::memcpy(grown.get(), m_bytes.get(), m_size);
    }
    grown[m_size] = '\0';
    m_bytes = std::move(grown);
    m_capacity = n;
}

void ByteString::grow(size_t n) {
    reserve(std::max(m_capacity * 2, m_size + n));
}

void ByteString::swap(ByteString& other) noexcept {
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

std::ostream& operator<<(std::ostream& out, const ByteString& bytes) {
    return out << bytes.view();
}
