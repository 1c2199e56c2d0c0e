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
namespace {

// 32-byte loads wherever the source lies, stores on 32-byte boundaries: a store that
// straddles two cache lines costs twice. The first and last 32 bytes are written unaligned
// by the caller, overlapping the aligned run.
[[gnu::target("avx2")]] inline __m256i load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline void store(char* p, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

[[gnu::target("avx2")]] void copyForward(char* to, const char* from, size_t n) {
    const size_t skip = 32 - (reinterpret_cast<uintptr_t>(to) & 31);
    char* out = to + skip;
    const char* in = from + skip;
    size_t left = n - skip;
    for (; left >= 128; left -= 128, out += 128, in += 128) {
        const __m256i a = load(in), b = load(in + 32), c = load(in + 64), d = load(in + 96);
        store(out, a);
        store(out + 32, b);
        store(out + 64, c);
        store(out + 96, d);
    }
    for (; left >= 32; left -= 32, out += 32, in += 32) {
        store(out, load(in));
    }
}

[[gnu::target("avx2")]] void copyBackward(char* to, const char* from, size_t n) {
    // The aligned run ends at the last 32-byte boundary inside the destination.
    size_t left = n - (reinterpret_cast<uintptr_t>(to + n) & 31);
    char* out = to + left;
    const char* in = from + left;
    for (; left >= 128; left -= 128) {
        out -= 128;
        in -= 128;
        const __m256i a = load(in + 96), b = load(in + 64), c = load(in + 32), d = load(in);
        store(out + 96, a);
        store(out + 64, b);
        store(out + 32, c);
        store(out, d);
    }
    for (; left >= 32; left -= 32) {
        out -= 32;
        in -= 32;
        store(out, load(in));
    }
}

}  // namespace

[[gnu::target("avx2")]] void ByteString::copyWide(char* to, const char* from, size_t n) {
    const __m256i first = load(from);
    const __m256i last = load(from + n - 32);
    // A load whose address matches a store still in flight in its low 12 bits waits for it,
    // as if they were the same byte. Copying forwards with the destination a little ahead of
    // the source (here 56 to 504 bytes, modulo 4 KiB), the loads meet such stores and the copy
    // takes up to 2.5 times as long; copying backwards there, every load comes before the
    // stores it could meet. Half a page is the split.
    const size_t ahead =
        (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)) & 4095;
    if (ahead != 0 && ahead <= 2048) {
        copyBackward(to, from, n);
    } else {
        copyForward(to, from, n);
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
