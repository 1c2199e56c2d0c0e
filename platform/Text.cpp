#include "platform/Text.h"

#include "platform/Ascii.h"

#include <errno.h>
#include <iconv.h>

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>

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

Converter& utf8ToCp949() {
    thread_local Converter c("CP949", "UTF-8");
    return c;
}

Converter& cp949ToUtf8() {
    thread_local Converter c("UTF-8", "CP949");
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

// The UTF-16LE bytes of wide text, as the converter takes them.
std::string littleEndianBytes(std::u16string_view wide) {
    std::string le;
    le.reserve(wide.size() * 2);
    for (const char16_t c : wide) {
        le.push_back(static_cast<char>(c & 0xFF));
        le.push_back(static_cast<char>(c >> 8));
    }
    return le;
}

}  // namespace

void appendAnsi(std::string& out, std::u16string_view wide) {
    Converter& cv = toCp949();
    const std::string le = littleEndianBytes(wide);
    // Code page 949 is at most two bytes a character.
    const size_t start = out.size();
    out.resize(start + wide.size() * 2 + 16);
    const long n =
        cv.ok() ? cv.convert(le.data(), le.size(), out.data() + start, out.size() - start) : -1;
    if (n >= 0) {
        out.resize(start + static_cast<size_t>(n));
        return;
    }
    // Some character has no form: one at a time, and '?' for each that has none (a
    // surrogate pair is one character).
    out.resize(start);
    for (size_t i = 0; i < wide.size();) {
        const size_t units = isHigh(wide[i]) && i + 1 < wide.size() && isLow(wide[i + 1]) ? 2 : 1;
        char buf[16];
        const long m = cv.ok() ? cv.convert(le.data() + 2 * i, 2 * units, buf, sizeof buf) : -1;
        if (m > 0) {
            out.append(buf, static_cast<size_t>(m));
        } else {
            out.push_back('?');
        }
        i += units;
    }
}

std::string toAnsi(std::u16string_view wide) {
    std::string out;
    appendAnsi(out, wide);
    return out;
}

namespace {

// The whole of narrow as code page 949, or false when some of it is not.
bool wholeFromAnsi(std::string_view narrow, std::u16string& out) {
    Converter& cv = fromCp949();
    std::string le(narrow.size() * 2 + 16, '\0');
    const long n = cv.ok() ? cv.convert(narrow.data(), narrow.size(), le.data(), le.size()) : -1;
    if (n < 0) {
        return false;
    }
    out.resize(static_cast<size_t>(n) / 2);
    for (size_t k = 0; k < out.size(); ++k) {
        out[k] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * k]) |
                                       (static_cast<unsigned char>(le[2 * k + 1]) << 8));
    }
    return true;
}

}  // namespace

std::u16string fromAnsi(std::string_view narrow) {
    std::u16string out;
    if (wholeFromAnsi(narrow, out)) {
        return out;
    }
    Converter& cv = fromCp949();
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
// UTF-8 sequence gives U+FFFD and decoding goes on at the next byte. False when there was
// such a byte.
template <class Sink>
bool decodeUtf8(std::string_view s, Sink&& sink) {
    bool valid = true;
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
            valid = false;
            ++i;
            continue;
        }
        sink(cp);
        i += len;
    }
    return valid;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isUtf8(std::string_view s) {
    return decodeUtf8(s, [](uint32_t) {});
}

bool wholeAnsiToUtf8(std::string_view narrow, std::string& utf8) {
    std::u16string wide;
    if (!wholeFromAnsi(narrow, wide)) {
        return false;
    }
    utf8 = toUtf8(wide);
    return true;
}

std::string ansiToUtf8Replacing(std::string_view narrow) {
    // A character at a time: stopped by a pair it lacks, the converter does not always say
    // where that pair began (some it passes over), so each pair is converted on its own.
    Converter& cv = cp949ToUtf8();
    std::string out;
    out.reserve(narrow.size());
    size_t i = 0;
    while (i < narrow.size()) {
        const auto b = static_cast<unsigned char>(narrow[i]);
        if (b < 0x80) {
            out.push_back(narrow[i++]);
            continue;
        }
        const bool lead = isAnsiLeadByte(b) && i + 1 < narrow.size();
        char utf8[8];
        const long n = lead && cv.ok() ? cv.convert(narrow.data() + i, 2, utf8, sizeof utf8) : -1;
        if (n > 0) {
            out.append(utf8, static_cast<size_t>(n));
            i += 2;
            continue;
        }
        out += "\xEF\xBF\xBD";
        // A bad pair goes whole; an ASCII byte after a bad lead byte is read again alone.
        i += lead && static_cast<unsigned char>(narrow[i + 1]) >= 0x80 ? 2 : 1;
    }
    return out;
}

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
    // In one step where every character has a form (the walk converts a name per entry);
    // otherwise as through UTF-16, where a byte that is not UTF-8 gives U+FFFD: '?'.
    Converter& cv = utf8ToCp949();
    const size_t start = out.size();
    out.resize(start + utf8.size() + 16);  // no character grows from UTF-8 to code page 949
    const long n =
        cv.ok() ? cv.convert(utf8.data(), utf8.size(), out.data() + start, out.size() - start) : -1;
    out.resize(n >= 0 ? start + static_cast<size_t>(n) : start);
    if (n < 0) {
        appendAnsi(out, fromUtf8(utf8));
    }
}

size_t utf16Length(std::string_view s) {
    size_t n = 0;
    decodeUtf8(s, [&](uint32_t cp) { n += cp >= 0x10000 ? 2 : 1; });
    return n;
}

std::string toNfc(std::string_view utf8) {
    // Names are nearly all Latin and composed syllables, which never compose further: the
    // walk asks for one per entry, and the library's call would double its time.
    bool composed = true;
    decodeUtf8(utf8, [&](uint32_t cp) {
        composed = composed && (cp < 0x300 || (cp >= 0xAC00 && cp <= 0xD7A3));
    });
    if (composed) {
        return std::string(utf8);
    }
    const auto* in = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(in, static_cast<utf8proc_ssize_t>(utf8.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // Not valid UTF-8: left to the callers' substitutes.
    std::string out =
        n < 0 ? std::string(utf8)
              : std::string(reinterpret_cast<const char*>(result), static_cast<size_t>(n));
    std::free(result);
    return out;
}

std::string nameText(std::string_view onDisk) {
    if (isAscii(onDisk) || isUtf8(onDisk)) {
        return toNfc(onDisk);
    }
    std::u16string wide;
    return wholeFromAnsi(onDisk, wide) ? toNfc(toUtf8(wide)) : std::string(onDisk);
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
        appendUtf8(out, cp);
    }
    return out;
}

std::string pathText(std::string_view path) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        out +=
            nameText(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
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

std::string_view cutAnsi(std::string_view ansi, size_t maxBytes) {
    if (ansi.size() <= maxBytes) {
        return ansi;
    }
    // Walk from the start: a trail byte can look like a lead byte or like ASCII.
    size_t end = 0;
    while (end < maxBytes) {
        const size_t step = isAnsiLeadByte(static_cast<unsigned char>(ansi[end])) ? 2 : 1;
        if (end + step > maxBytes) {
            break;
        }
        end += step;
    }
    return ansi.substr(0, end);
}

}  // namespace platform
