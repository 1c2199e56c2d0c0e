#include "websearch/FeedReaders.h"

#include <iconv.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "http/PageCharset.h"
#include "platform/Ascii.h"
#include "platform/Text.h"

namespace trawlix {

namespace {

// --- Decoding: every answer reaches the parser as UTF-8 ---

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The iconv charset an encoding label names; empty for UTF-8. Every Korean label means code
// page 949, the superset servers actually send.
std::string iconvCharsetOfLabel(std::string_view label) {
    if (const std::optional<http::PageCharset> known = http::charsetOfLabel(label)) {
        return *known == http::PageCharset::kCp949 ? "CP949" : "";
    }
    std::string folded;
    for (char c : label.substr(0, 40)) {
        const char l = platform::lowerAscii(c);
        // Only a charset's name goes to iconv, never its "//" options.
        const bool nameChar = (l >= 'a' && l <= 'z') || platform::isAsciiDigit(l) || l == '-' ||
                              l == '_' || l == '.' || l == ':';
        folded.push_back(nameChar ? l : '?');
    }
    // A declaration read as ASCII cannot truly be UTF-16 or UTF-32.
    if (folded.empty() || folded.rfind("utf-16", 0) == 0 || folded.rfind("utf-32", 0) == 0) {
        return {};
    }
    return folded;
}

// The encoding named by an XML declaration at the start of text; empty when none.
std::string_view declaredEncoding(std::string_view text) {
    if (!platform::startsWithFolded(text, "<?xml")) {
        return {};
    }
    const std::string_view decl = text.substr(0, text.find('>'));
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    at = decl.find_first_not_of(" \t\r\n=", at + 8);
    if (at == std::string_view::npos || (decl[at] != '"' && decl[at] != '\'')) {
        return {};
    }
    const size_t end = decl.find(decl[at], at + 1);
    return end == std::string_view::npos ? std::string_view() : decl.substr(at + 1, end - at - 1);
}

// text with every byte that is not part of a UTF-8 character replaced by U+FFFD. The
// parser steps over a character by the length its first byte announces, so an invalid
// lead byte would swallow the '<' or quote after it and nest where this code sees none.
std::string validUtf8(std::string_view text) {
    return platform::toUtf8(platform::fromUtf8(text));
}

// text in `charset` as UTF-8; a sequence that is not of the charset becomes U+FFFD. No
// value when iconv does not know the charset. The text goes in small pieces, so a body of
// nothing but bad bytes costs each of its many calls little.
std::optional<std::string> iconvToUtf8(std::string_view text, const char* charset, size_t unit) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    constexpr size_t kPiece = 256;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    char buffer[4 * kPiece];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        const size_t piece = std::min(inLeft, kPiece);
        size_t pieceLeft = piece;
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &pieceLeft, &o, &outLeft);
        const int error = errno;
        out.append(buffer, static_cast<size_t>(o - buffer));
        inLeft -= piece - pieceLeft;
        // A character cut by the piece's end is read whole with the next piece.
        const bool cutByPiece = error == EINVAL && piece < inLeft + (piece - pieceLeft);
        if (r == static_cast<size_t>(-1) && error != E2BIG && !cutByPiece) {
            out.append(kReplacement);
            const size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

// What an answer is in when it says nothing: the torrent feed's UTF-8 ("") or the form
// site's code page 949.
constexpr const char* kUtf8 = "";
constexpr const char* kCp949 = "CP949";

// The body as UTF-8: in the charset its byte-order mark or declaration names, else in
// `expected`. Korean servers send code page 949 under any label, so bytes that are not
// UTF-8 are read as code page 949, except in a feed that says UTF-8: there a stray byte
// costs one character, not every title.
std::string decodeBody(std::string_view body, const char* expected) {
    const auto starts = [&](std::string_view head) { return body.substr(0, head.size()) == head; };
    if (starts("\xEF\xBB\xBF")) {
        return validUtf8(body.substr(3));
    }
    // With a mark, or the "<?" of a declaration written in UTF-16.
    if (starts("\xFF\xFE") || starts(std::string_view("<\0?\0", 4))) {
        return *iconvToUtf8(body.substr(starts("\xFF\xFE") ? 2 : 0), "UTF-16LE", 2);
    }
    if (starts("\xFE\xFF") || starts(std::string_view("\0<\0?", 4))) {
        return *iconvToUtf8(body.substr(starts("\xFE\xFF") ? 2 : 0), "UTF-16BE", 2);
    }
    const std::string_view declared = declaredEncoding(body);
    const std::string charset = declared.empty() ? std::string() : iconvCharsetOfLabel(declared);
    if (!charset.empty()) {
        if (auto text = iconvToUtf8(body, charset.c_str(), 1)) {
            return std::move(*text);
        }
    }
    const bool saysUtf8 = !declared.empty() && charset.empty();
    if (saysUtf8 || std::string_view(expected) == kUtf8) {
        std::string text = validUtf8(body);
        if (text == body || (saysUtf8 && std::string_view(expected) == kUtf8)) {
            return text;
        }
    }
    return *iconvToUtf8(body, kCp949, 1);
}

// --- Entities ---

// The HTML entities of Latin-1, from U+00A0 on, in code point order.
constexpr std::array<std::string_view, 96> kLatin1Entities = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedEntity {
    std::string_view name;
    char32_t codePoint;
};

// The rest of the HTML set that feeds use: punctuation, typography, arrows, symbols.
constexpr std::array<NamedEntity, 46> kOtherEntities = {{
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},
    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},    {"ndash", 0x2013},
    {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030},
    {"prime", 0x2032},  {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"oline", 0x203E},  {"frasl", 0x2044},  {"euro", 0x20AC},   {"trade", 0x2122},
    {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},
    {"harr", 0x2194},   {"spades", 0x2660}, {"clubs", 0x2663},  {"hearts", 0x2665},
    {"diams", 0x2666},  {"loz", 0x25CA},
}};

// The five the parser reads itself.
constexpr std::array<std::string_view, 5> kXmlEntities = {"amp", "lt", "gt", "quot", "apos"};

std::optional<char32_t> htmlEntity(std::string_view name) {
    for (size_t i = 0; i < kLatin1Entities.size(); ++i) {
        if (kLatin1Entities[i] == name) {
            return static_cast<char32_t>(0xA0 + i);
        }
    }
    for (const NamedEntity& e : kOtherEntities) {
        if (e.name == name) {
            return e.codePoint;
        }
    }
    return std::nullopt;
}

// A character as the parser should read it back: markup characters stay escaped.
void appendCharacter(std::string& out, char32_t c) {
    switch (c) {
        case '<':
            out.append("&lt;");
            return;
        case '>':
            out.append("&gt;");
            return;
        case '&':
            out.append("&amp;");
            return;
        case '"':
            out.append("&quot;");
            return;
        case '\'':
            out.append("&apos;");
            return;
        default:
            break;
    }
    const bool valid = c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (valid) {
        platform::appendUtf8(out, c);
    } else {
        out.append(kReplacement);
    }
}

// The character reference starting at text[amp] ('&'), if it is one: its length and
// the code point; nullopt for the parser's own five and anything unknown.
struct Reference {
    size_t length;
    std::optional<char32_t> codePoint;  // none: leave to the parser (one of its five)
};

std::optional<Reference> readReference(std::string_view text, size_t amp) {
    const size_t semicolon = text.substr(amp, 40).find(';');
    if (semicolon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(amp + 1, semicolon - 1);
    const size_t length = semicolon + 1;
    if (!body.empty() && body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        uint32_t value = 0;
        for (char d : digits) {
            const int v = platform::digitValue(d, hex ? 16 : 10);
            if (v < 0) {
                return std::nullopt;
            }
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        }
        return Reference{length, static_cast<char32_t>(value)};
    }
    if (body.empty() || !platform::isAsciiLetter(body[0])) {
        return std::nullopt;
    }
    for (std::string_view x : kXmlEntities) {
        if (body == x) {
            return Reference{length, std::nullopt};
        }
    }
    if (auto c = htmlEntity(body)) {
        return Reference{length, *c};
    }
    return std::nullopt;
}

// Copies text[from, to) with its references resolved: the parser reads only its own five
// and would drop the '&' of anything else ("&nbsp;" as "nbsp;", "a&b" as "ab"), so every
// other '&' (a declared entity's reference included) stays as written.
void appendText(std::string& out, std::string_view text, size_t from, size_t to) {
    text = text.substr(0, to);
    size_t i = from;
    while (i < to) {
        const size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i, to - i));
            return;
        }
        out.append(text.substr(i, amp - i));
        const auto ref = readReference(text, amp);
        if (!ref) {
            out.append("&amp;");
            i = amp + 1;
        } else if (!ref->codePoint) {
            out.append(text.substr(amp, ref->length));
            i = amp + ref->length;
        } else {
            appendCharacter(out, *ref->codePoint);
            i = amp + ref->length;
        }
    }
}

// --- Markup: what the parser is given ---

// Attributes in one tag beyond this end the answer: the parser checks each new attribute
// against all earlier ones of its tag.
constexpr size_t kMaxAttributes = 256;

// Where the parser starts an element: '<' then a letter, '_' or any byte past ASCII.
bool startsElement(std::string_view text, size_t lt) {
    if (lt + 1 >= text.size()) {
        return false;
    }
    const auto c = static_cast<unsigned char>(text[lt + 1]);
    return platform::isAsciiLetter(static_cast<char>(c)) || c == '_' || c >= 0x7F;
}

// The end (past its '>') of the document type declaration at text[lt], its internal
// subset included; the text's end when it never closes.
size_t doctypeEnd(std::string_view text, size_t lt) {
    bool inSubset = false;
    for (size_t i = lt + 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos) {
                break;
            }
            i = close;
        } else if (text.compare(i, 4, "<!--") == 0) {
            const size_t close = text.find("-->", i + 4);
            if (close == std::string_view::npos) {
                break;
            }
            i = close + 2;
        } else if (c == '[') {
            inSubset = true;
        } else if (c == ']') {
            inSubset = false;
        } else if (c == '>' && !inSubset) {
            return i + 1;
        }
    }
    return text.size();
}

// A start tag at text[lt]: where it ends (past its '>'; npos when it never does), whether
// it closes itself, and how many attributes it may hold (each needs an '=').
struct StartTag {
    size_t end = std::string_view::npos;
    bool empty = false;
    size_t attributes = 0;
};

// Quotes in a tag the parser reads without an error only delimit values, so a '>' or a
// '/' between them is value text.
StartTag readStartTag(std::string_view text, size_t lt) {
    StartTag tag;
    for (size_t i = lt + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos) {
                return tag;
            }
            i = close;
        } else if (c == '=') {
            ++tag.attributes;
        } else if (c == '>') {
            tag.end = i + 1;
            tag.empty = text[i - 1] == '/';
            return tag;
        }
    }
    return tag;
}

// Copies the start tag text[from, to), its quoted values' references resolved.
void appendStartTag(std::string& out, std::string_view text, size_t from, size_t to) {
    size_t i = from;
    while (i < to) {
        const char c = text[i];
        out.push_back(c);
        ++i;
        if (c == '"' || c == '\'') {
            size_t close = text.find(c, i);
            close = close == std::string_view::npos || close > to ? to : close;
            appendText(out, text, i, close);
            i = close;
            if (i < to) {
                out.push_back(text[i]);
                ++i;
            }
        }
    }
}

// The text the parser is given for a UTF-8 document: the parser's own tree of it, minus what
// the readers never use (declarations, comments, processing instructions), with references
// resolved, and cut before the first element that would nest deeper than kMaxFeedDepth or
// that carries too many attributes. Depth is counted as the parser nests: an end tag
// closes one level, a start tag ending in "/>" none.
std::string textForParser(std::string_view text) {
    text = text.substr(0, text.find('\0'));  // the parser stops at a NUL
    std::string out;
    out.reserve(text.size());
    size_t depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            const size_t lt = std::min(text.find('<', i), text.size());
            appendText(out, text, i, lt);
            i = lt;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t close = text.find("]]>", i + 9);
            if (close == std::string_view::npos) {
                break;  // the parser would read past the text's end looking for "]]>"
            }
            out.append(text.substr(i, close + 3 - i));
            i = close + 3;
        } else if (rest.substr(0, 4) == "<!--") {
            const size_t close = text.find("-->", i + 4);
            i = close == std::string_view::npos ? text.size() : close + 3;
        } else if (platform::startsWithFolded(rest, "<!doctype")) {
            i = doctypeEnd(text, i);
        } else if (rest.substr(0, 2) == "</") {
            const size_t close = text.find('>', i);
            if (close == std::string_view::npos) {
                break;
            }
            out.append(text.substr(i, close + 1 - i));
            i = close + 1;
            depth = depth > 0 ? depth - 1 : 0;
        } else if (startsElement(text, i)) {
            const StartTag tag = readStartTag(text, i);
            // A tag that never ends is dropped too: the parser would read past the text's
            // end looking for the quote or the '>'.
            if (tag.end == std::string_view::npos || tag.attributes > kMaxAttributes ||
                (!tag.empty && depth >= kMaxFeedDepth)) {
                break;  // a broken answer: what came before is read
            }
            appendStartTag(out, text, i, tag.end);
            i = tag.end;
            depth += tag.empty ? 0 : 1;
        } else {
            // "<?...", "<!...", "< ...": the parser keeps these as unknown nodes up to the
            // first '>'; none holds anything the readers use.
            const size_t close = text.find('>', i);
            i = close == std::string_view::npos ? text.size() : close + 1;
        }
    }
    return out;
}

const TiXmlElement* parseAnswer(TiXmlDocument& doc, std::string_view body, const char* expected) {
    const std::string text = textForParser(decodeBody(body, expected));
    // Parse errors are not fatal: whatever the parser built before the error is read.
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return doc.FirstChildElement();
}

std::string elementText(const TiXmlElement* element) {
    if (element == nullptr) {
        return {};
    }
    const char* text = element->GetText();
    return text != nullptr ? text : std::string();
}

// A title as the list shows it: a no-break space ("&nbsp;") is a space, as a browser shows
// it; code page 949 has no form for it, and the list would show '?'.
std::string titleText(const TiXmlElement* element) {
    std::string text = elementText(element);
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    for (size_t at = text.find(kNoBreakSpace); at != std::string::npos;
         at = text.find(kNoBreakSpace, at + 1)) {
        text.replace(at, kNoBreakSpace.size(), " ");
    }
    return text;
}

}  // namespace

std::vector<WebFind> readFormSiteItems(std::string_view body, const FormSiteRow& row,
                                       const std::string& formSiteHost) {
    std::vector<WebFind> finds;
    TiXmlDocument doc;
    // The form site's answers are code page 949 unless they say otherwise; read as UTF-8,
    // their texts go back to code page 949.
    const TiXmlElement* root = parseAnswer(doc, body, kCp949);
    if (root == nullptr) {
        return finds;
    }
    const std::string locationPrefix =
        row.locationPrefix != nullptr ? std::string(row.locationPrefix) : formSiteHost + " - ";
    const TiXmlElement* item = root->FirstChildElement("ITEM");
    // Every element from the first "ITEM" on uses up a pass, with a title or without.
    for (int pass = 0; pass < row.itemCount && item != nullptr; ++pass) {
        const TiXmlElement* title = item->FirstChildElement("FTITLE");
        if (title != nullptr) {
            const TiXmlElement* link = item->FirstChildElement(row.linkElement);
            WebFind find;
            find.name = platform::utf8ToAnsi(titleText(title));
            find.type = "doc";
            find.target = link != nullptr ? platform::utf8ToAnsi(elementText(link)) : formSiteHost;
            find.location = locationPrefix + find.name;
            finds.push_back(std::move(find));
        }
        item = item->NextSiblingElement();
    }
    return finds;
}

std::string cutTitle(const std::string& ansi, size_t maxBytes) {
    if (ansi.size() <= maxBytes) {
        return ansi;
    }
    return std::string(platform::cutAnsi(ansi, maxBytes)) + "...";
}

std::vector<WebFind> readTorrentFeed(std::string_view body,
                                     const std::function<std::string(const std::string&)>& toAnsi,
                                     const std::string& fallbackTarget) {
    std::vector<WebFind> finds;
    TiXmlDocument doc;
    const TiXmlElement* root = parseAnswer(doc, body, kUtf8);
    const TiXmlElement* channel = root != nullptr ? root->FirstChildElement("channel") : nullptr;
    const TiXmlElement* item = channel != nullptr ? channel->FirstChildElement("item") : nullptr;
    for (; item != nullptr; item = item->NextSiblingElement()) {
        const TiXmlElement* title = item->FirstChildElement("title");
        if (title == nullptr) {
            continue;
        }
        const TiXmlElement* enclosure = item->FirstChildElement("enclosure");
        const char* url = enclosure != nullptr ? enclosure->Attribute("url") : nullptr;
        WebFind find;
        find.name = cutTitle(toAnsi(titleText(title)));
        find.type = "torrent";
        find.target = enclosure != nullptr ? toAnsi(url != nullptr ? url : "") : fallbackTarget;
        find.location = "torrent/" + find.name;
        finds.push_back(std::move(find));
    }
    return finds;
}

}  // namespace trawlix
