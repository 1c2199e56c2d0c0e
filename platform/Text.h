// Text conversions of the program: narrow text is code page 949 (the Korean ANSI code
// page the design assumes), wide text is UTF-16, and file names on disk are UTF-8 (or, from
// archives, code page 949). Conversions never stop on a character they can't convert: it becomes
// '?' (never a transliteration). Every function may be called from many threads at once.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code page 949 <-> UTF-16. Invalid or unknown input becomes '?'.
std::string toAnsi(std::u16string_view wide);
std::u16string fromAnsi(std::string_view narrow);

// UTF-8 <-> UTF-16. Invalid UTF-8 becomes U+FFFD per bad byte; a lone surrogate
// becomes U+FFFD in UTF-8.
std::u16string fromUtf8(std::string_view utf8);
std::string toUtf8(std::u16string_view wide);

// The composed form (NFC) of UTF-8 text: a name decomposed into conjoining jamo, as
// some file servers and archives store it, becomes the syllables it shows. Text that is
// not valid UTF-8 comes back unchanged.
std::string toNfc(std::string_view utf8);

// The text of a name on disk, in composed UTF-8: a UTF-8 name as toNfc gives it; a name
// that is not UTF-8 but is code page 949 text (as archives made on Korean systems leave
// names) read as code page 949; any other name unchanged, for the callers' substitutes.
std::string nameText(std::string_view onDisk);
// The same for a '/' separated path, component by component.
std::string pathText(std::string_view onDisk);

// The number of UTF-16 units fromUtf8 would give, without building the text.
size_t utf16Length(std::string_view utf8);

// Append the code page 949 form to `out`, as toAnsi and utf8ToAnsi would give it.
void appendAnsi(std::string& out, std::u16string_view wide);
void appendUtf8AsAnsi(std::string& out, std::string_view utf8);

// Appends the UTF-8 form of one code point (the caller keeps to valid ones).
void appendUtf8(std::string& out, char32_t c);

// Well-formed UTF-8: no stray or missing continuation byte, no overlong form, no surrogate,
// nothing past U+10FFFF.
bool isUtf8(std::string_view text);

// Code page 949 text as UTF-8; false, with `utf8` unspecified, when some byte or pair is
// not code page 949 (where ansiToUtf8 would give '?').
bool wholeAnsiToUtf8(std::string_view narrow, std::string& utf8);

// Code page 949 text as UTF-8, as a browser decodes it: a byte or pair the code page lacks
// becomes U+FFFD (an ASCII byte after a bad lead byte is read again on its own).
std::string ansiToUtf8Replacing(std::string_view narrow);

// A code page 949 lead byte: it and the byte after it are one character.
constexpr bool isAnsiLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// The longest start of code page 949 text that is at most maxBytes long and does not end
// in half a character (a view into `ansi`).
std::string_view cutAnsi(std::string_view ansi, size_t maxBytes);

// Code page 949 <-> UTF-8, through UTF-16.
std::string ansiToUtf8(std::string_view narrow);
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace platform
