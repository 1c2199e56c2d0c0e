#include "platform/Text.h"

#include <errno.h>
#include <iconv.h>

#include <utf8proc.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// An iconv handle is not thread-safe, so each thread opens its own, once.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; returns the bytes written, or -1 when some of it has no
    // form (or the room ran out). The state is reset first, so calls are independent.
    long convert(const char* in, size_t inBytes, char* out, size_t outRoom) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // a fresh state every time
        char* src = const_cast<char*>(in);
        size_t left = inBytes;
        char* dst = out;
        size_t room = outRoom;
        if (iconv(m_cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) {
            return -1;
        }
        return static_cast<long>(dst - out);
    }

private:
    iconv_t m_cd;
};

Converter& toCp949() {
    thread_local Converter c("CP949", "UTF-16LE");
    return c;
}

Converter& fromCp949() {
    thread_local Converter c("UTF-16LE", "CP949");
    return c;
}

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code page 949 form of each character of the basic plane, filled a block of 256
// characters at a time on first use, from the same conversion as a whole text takes
// (code page 949 is stateless, so a text converts to its characters' forms in a row).
// A walk converts a name per entry; this spares it a conversion call each time.
class Cp949Table {
public:
    static constexpr uint16_t kNone = 0xFFFF;  // no form: '?'

    // Below 0x100: one byte; otherwise lead byte * 256 + trail byte.
    uint16_t operator[](char16_t c) {
        const size_t block = c >> 8;
        if (!m_ready[block].load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(m_fillMutex);
            if (!m_ready[block].load(std::memory_order_relaxed)) {
                fill(block);
                m_ready[block].store(true, std::memory_order_release);
            }
        }
        return m_forms[c];
    }

private:
    void fill(size_t block) {
        Converter& cv = toCp949();
        for (size_t low = 0; low < 256; ++low) {
            const size_t c = block * 256 + low;
            const unsigned char in[2] = {static_cast<unsigned char>(c & 0xFF),
                                         static_cast<unsigned char>(c >> 8)};
            char buf[16];
            const long n =
                cv.ok() ? cv.convert(reinterpret_cast<const char*>(in), 2, buf, sizeof buf) : -1;
            const auto* b = reinterpret_cast<const unsigned char*>(buf);
            m_forms[c] = n == 1 ? b[0] : n == 2 ? static_cast<uint16_t>(b[0] << 8 | b[1]) : kNone;
        }
    }

    std::mutex m_fillMutex;
    std::atomic<bool> m_ready[256] = {};  // block filled; m_forms of a block is written once
    uint16_t m_forms[65536] = {};         // guarded by m_fillMutex until its block is ready
};

Cp949Table& cp949Table() {
    static Cp949Table table;
    return table;
}

void appendCp949(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    // Nothing outside the basic plane (and no lone surrogate) has a form.
    const uint16_t form = cp >= 0xD800 && (cp <= 0xDFFF || cp > 0xFFFF)
                              ? Cp949Table::kNone
                              : cp949Table()[static_cast<char16_t>(cp)];
    if (form == Cp949Table::kNone) {
        out.push_back('?');
    } else if (form < 0x100) {
        out.push_back(static_cast<char>(form));
    } else {
        out.push_back(static_cast<char>(form >> 8));
        out.push_back(static_cast<char>(form & 0xFF));
    }
}

}  // namespace

void appendAnsi(std::string& out, std::u16string_view wide) {
    out.reserve(out.size() + wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (isHigh(c) && i + 1 < wide.size() && isLow(wide[i + 1])) {
            ++i;  // one '?' for the pair
        }
        appendCp949(out, c);
    }
}

std::string toAnsi(std::u16string_view wide) {
    std::string out;
    appendAnsi(out, wide);
    return out;
}

std::u16string fromAnsi(std::string_view narrow) {
    std::u16string out;
    Converter& cv = fromCp949();
    if (!narrow.empty() && cv.ok()) {
        std::string le(narrow.size() * 2 + 16, '\0');
        const long n = cv.convert(narrow.data(), narrow.size(), le.data(), le.size());
        if (n >= 0) {
            out.resize(static_cast<size_t>(n) / 2);
            for (size_t k = 0; k < out.size(); ++k) {
                out[k] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * k]) |
                                               (static_cast<unsigned char>(le[2 * k + 1]) << 8));
            }
            return out;
        }
    }
    out.reserve(narrow.size());
    size_t i = 0;
    while (i < narrow.size()) {
        const unsigned char b = static_cast<unsigned char>(narrow[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // A lead byte takes one trail byte; a pair that doesn't convert is one '?'
        // for the lead byte, and the trail byte is looked at again.
        char buf[16];
        long n = -1;
        if (i + 1 < narrow.size() && cv.ok()) {
            n = cv.convert(narrow.data() + i, 2, buf, sizeof buf);
        }
        if (n == 2) {
            const auto* u = reinterpret_cast<unsigned char*>(buf);
            out.push_back(static_cast<char16_t>(u[0] | (u[1] << 8)));
            i += 2;
        } else {
            out.push_back(u'?');
            ++i;
        }
    }
    return out;
}

namespace {

// Calls sink(code point) for each character of s; a byte that doesn't start a valid
// UTF-8 sequence gives U+FFFD and decoding goes on at the next byte.
template <class Sink>
void decodeUtf8(std::string_view s, Sink&& sink) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t len = 0;
        if (b < 0x80) {
            sink(static_cast<uint32_t>(b));
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            len = 4;
        }
        bool good = len > 0 && i + len <= s.size();
        for (size_t k = 1; good && k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            good = (t & 0xC0) == 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (good && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                     (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
            good = false;
        }
        if (!good) {
            sink(0xFFFDu);
            ++i;
            continue;
        }
        sink(cp);
        i += len;
    }
}

bool isAscii(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Characters that are composed already and never compose with what follows them are
// the common case of names (Latin, composed Hangul syllables); they need no library call.
bool plainlyComposed(std::string_view s) {
    bool plain = true;
    decodeUtf8(
        s, [&](uint32_t cp) { plain = plain && (cp < 0x300 || (cp >= 0xAC00 && cp <= 0xD7A3)); });
    return plain;
}

}  // namespace

namespace {

void appendUtf16(std::u16string& out, std::string_view s) {
    decodeUtf8(s, [&](uint32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
}

}  // namespace

std::u16string fromUtf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    appendUtf16(out, s);
    return out;
}

void appendUtf8AsAnsi(std::string& out, std::string_view utf8) {
    if (isAscii(utf8)) {
        out.append(utf8);
        return;
    }
    // A byte that is not UTF-8 gives U+FFFD, which has no form: '?', as through UTF-16.
    decodeUtf8(utf8, [&](uint32_t cp) { appendCp949(out, cp); });
}

size_t utf16Length(std::string_view s) {
    size_t n = 0;
    decodeUtf8(s, [&](uint32_t cp) { n += cp >= 0x10000 ? 2 : 1; });
    return n;
}

std::string toNfc(std::string_view utf8) {
    std::string scratch;
    const std::string_view composed = toNfc(utf8, scratch);
    return composed.data() == scratch.data() ? std::move(scratch) : std::string(composed);
}

std::string_view toNfc(std::string_view utf8, std::string& scratch) {
    if (isAscii(utf8) || plainlyComposed(utf8)) {
        return utf8;
    }
    // The library's own steps (decompose, then compose while encoding back), in a buffer
    // this thread keeps, as names come one after another.
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    const auto* in = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    const auto inLength = static_cast<utf8proc_ssize_t>(utf8.size());
    thread_local std::vector<utf8proc_int32_t> buffer(64);
    utf8proc_ssize_t n = utf8proc_decompose(
        in, inLength, buffer.data(), static_cast<utf8proc_ssize_t>(buffer.size()) - 1, options);
    if (n >= static_cast<utf8proc_ssize_t>(buffer.size())) {
        buffer.resize(static_cast<size_t>(n) + 1);  // + 1: room for the encoder's NUL
        n = utf8proc_decompose(in, inLength, buffer.data(), n, options);
    }
    if (n >= 0) {
        n = utf8proc_reencode(buffer.data(), n, options);
    }
    if (n < 0) {
        return utf8;  // not valid UTF-8: left to the callers' substitutes
    }
    scratch.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
    return scratch;
}

std::string toUtf8(std::u16string_view w) {
    std::string out;
    out.reserve(w.size() * 3);
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t cp = w[i];
        if (isHigh(w[i]) && i + 1 < w.size() && isLow(w[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (isHigh(w[i]) || isLow(w[i])) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string toNfcPath(std::string_view path) {
    if (isAscii(path)) {
        return std::string(path);
    }
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        out += toNfc(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) {
            return out;
        }
        out.push_back('/');
        start = slash + 1;
    }
}

std::string ansiToUtf8(std::string_view narrow) {
    return toUtf8(fromAnsi(narrow));
}

std::string utf8ToAnsi(std::string_view utf8) {
    return toAnsi(fromUtf8(utf8));
}

}  // namespace platform
