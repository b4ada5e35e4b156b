// Windows-1252 to and from UTF-8 and UTF-16.
#include "platform/codepage/Codepage.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace twinleaf {
namespace {

// 0x80..0x9F; the rest of the code page is the same as Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ansiCharToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

char unicodeToAnsiChar(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<char>(code);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when the bytes there are not a
// well-formed, shortest-form sequence.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

template <typename Sink> void forEachUtf8Code(std::string_view utf8, Sink sink) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(utf8, pos, code);
        if (length == 0) {
            // A stray byte is read as Windows-1252, the encoding such text most likely came from.
            sink(static_cast<char32_t>(ansiCharToUnicode(static_cast<unsigned char>(utf8[pos]))));
            ++pos;
        } else {
            sink(code);
            pos += length;
        }
    }
}

template <typename Sink> void forEachUtf16Code(std::u16string_view utf16, Sink sink) {
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            sink(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                 (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            sink(U'\uFFFD');
        } else {
            sink(unit);
        }
    }
}

// The length of the text's leading run of ASCII, which every one of these encodings writes the
// same way: most texts are all ASCII, and a run is copied without decoding it.
template <typename Char> std::size_t asciiRun(std::basic_string_view<Char> text) {
    std::size_t length = 0;
    while (length < text.size() && static_cast<std::uint32_t>(text[length]) < 0x80) {
        ++length;
    }
    return length;
}

// A text's leading ASCII run as a string of another character type, with room for the rest.
template <typename Out, typename Char>
Out startWithAscii(std::basic_string_view<Char> text, std::size_t ascii) {
    Out out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
    out.reserve(text.size());
    return out;
}

} // namespace

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (const char c : ansi) {
        appendUtf8(out, ansiCharToUnicode(static_cast<unsigned char>(c)));
    }
    return out;
}

std::u16string ansiToUtf16(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (const char c : ansi) {
        out += ansiCharToUnicode(static_cast<unsigned char>(c));
    }
    return out;
}

std::string utf8ToAnsi(std::string_view utf8) {
    const std::size_t ascii = asciiRun(utf8);
    auto out = startWithAscii<std::string>(utf8, ascii);
    forEachUtf8Code(utf8.substr(ascii), [&](char32_t code) { out += unicodeToAnsiChar(code); });
    return out;
}

std::string utf16ToAnsi(std::u16string_view utf16) {
    const std::size_t ascii = asciiRun(utf16);
    auto out = startWithAscii<std::string>(utf16, ascii);
    forEachUtf16Code(utf16.substr(ascii), [&](char32_t code) { out += unicodeToAnsiChar(code); });
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    const std::size_t ascii = asciiRun(utf16);
    auto out = startWithAscii<std::string>(utf16, ascii);
    forEachUtf16Code(utf16.substr(ascii), [&](char32_t code) { appendUtf8(out, code); });
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    const std::size_t ascii = asciiRun(utf8);
    auto out = startWithAscii<std::u16string>(utf8, ascii);
    forEachUtf8Code(utf8.substr(ascii), [&](char32_t code) {
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    });
    return out;
}

} // namespace twinleaf
