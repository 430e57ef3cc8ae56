/*
 * Turns colours and string lists into text and back, with Base64 as the layer beneath both.
 * Encoding builds bytes that open with a tag and passes them to EncodeBase64; decoding reverses
 * this and checks the tag before reading further. A string list keeps only its tag and lengths in
 * Base64, and the strings follow raw. Both directions must therefore measure characters with
 * CharLength, or the decoder would cut the joined text in the wrong places.
 */
#include "platform/store/pref_text_forms.h"

#include <array>
#include <bit>
#include <stdexcept>

namespace sl::pref_text {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 for characters outside the alphabet.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) {
    return b >= lo && b <= hi;
}

// Byte length of the character that starts at `pos` (pos < text.size()): the length of a
// well-formed UTF-8 sequence (no overlong forms, no surrogates, nothing above U+10FFFF), or 1
// for a stray byte.
size_t CharLength(std::string_view text, size_t pos) {
    // Past the end this gives -1, which fails cont, so a sequence cut short counts byte by byte:
    // E2 82 at the end of the text is two characters.
    auto at = [&](size_t i) -> int {
        return pos + i < text.size() ? static_cast<uint8_t>(text[pos + i]) : -1;
    };
    auto cont = [&](size_t i, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
        int b = at(i);
        return b >= 0 && InRange(static_cast<uint8_t>(b), lo, hi);
    };
    uint8_t lead = static_cast<uint8_t>(text[pos]);
    if (lead < 0x80) return 1;
    if (InRange(lead, 0xC2, 0xDF)) return cont(1) ? 2 : 1;
    // The narrowed second byte keeps out overlong forms after E0 and F0, surrogates after ED, and
    // values above U+10FFFF after F4. E0 80 80 thus counts as three stray bytes.
    if (lead == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 1;
    if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF)) return cont(1) && cont(2) ? 3 : 1;
    if (lead == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 1;
    if (lead == 0xF0) return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 1;
    if (InRange(lead, 0xF1, 0xF3)) return cont(1) && cont(2) && cont(3) ? 4 : 1;
    if (lead == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 1;
    return 1;
}

// Assembled by shifts, so the result depends neither on the machine's byte order nor on the
// alignment of p.
uint32_t ReadU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendU32LE(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups of three: the 17 bytes of a colour give 19 / 3 * 4 = 24
    // characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Bytes 3, 2, 1 make n = 0x030201, whose six-bit groups 0, 48, 8, 1 give "AwIB".
        uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = bytes.size() - i;
    // One leftover byte spans two characters, the second filled up with zero bits: a lone 3 gives
    // "Aw==".
    if (rest == 1) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding shortens only the last quad. "Aw==" has two valid characters, the other two add
        // zero bits, and one byte comes out.
        size_t valid = last ? 4 - padding : 4;
        uint32_t n = 0;
        for (size_t j = 0; j < 4; ++j) {
            int v = 0;
            if (j < valid) {
                // The cast matters where char is signed: a byte above 0x7F would otherwise become
                // a negative index.
                v = kDecode[static_cast<uint8_t>(text[i + j])];
                if (v < 0) return std::nullopt;  // includes a "=" inside the text
            }
            n = n << 6 | uint32_t(v);
        }
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (valid >= 3) out.push_back(static_cast<uint8_t>(n >> 8));
        if (valid == 4) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

size_t CountChars(std::string_view text) {
    size_t count = 0;
    // CharLength returns at least 1 and never reaches past the end, so the loop stops exactly at
    // text.size().
    for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) ++count;
    return count;
}

std::string EncodeColor(const Color& color) {
    std::vector<uint8_t> bytes{kFloatListTag};
    // Channels are stored as raw bits without clamping or rounding, so the order r, g, b, a is all
    // that DecodeColor relies on.
    for (float channel : {color.r, color.g, color.b, color.a})
        AppendU32LE(bytes, std::bit_cast<uint32_t>(channel));
    return EncodeBase64(bytes);
}

Color DecodeColor(std::string_view text) {
    auto bytes = DecodeBase64(text);
    // A float list is its tag and then whole floats; anything else is not one.
    if (!bytes || bytes->empty() || (*bytes)[0] != kFloatListTag || (bytes->size() - 1) % 4 != 0)
        return Color::Clear();
    // Four channels need 16 bytes after the tag; fewer would make the reads below run off the
    // vector.
    if ((bytes->size() - 1) / 4 < 4) return Color::Clear();
    const uint8_t* p = bytes->data() + 1;
    auto channel = [&](int i) { return std::bit_cast<float>(ReadU32LE(p + 4 * i)); };
    return Color(channel(0), channel(1), channel(2), channel(3));
}

// For "ab" and "é" the header is [3, 2, 1] and the result "AwIB|abé": lengths count characters, so
// the two bytes of "é" count as one. An empty list gives "Aw==|".
std::string EncodeStringList(const std::vector<std::string>& strings) {
    std::vector<uint8_t> header{kStringListTag};
    header.reserve(strings.size() + 1);
    size_t joinedSize = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
        size_t chars = CountChars(strings[i]);
        if (chars > kMaxListStringChars) {
            throw std::invalid_argument("string " + std::to_string(i) + " of the list has " +
                                        std::to_string(chars) + " characters; at most " +
                                        std::to_string(kMaxListStringChars) + " fit");
        }
        // The check above keeps chars within 255, so the cast loses nothing.
        header.push_back(static_cast<uint8_t>(chars));
        joinedSize += strings[i].size();
    }
    std::string out = EncodeBase64(header);
    out.reserve(out.size() + 1 + joinedSize);
    out += '|';
    for (const auto& s : strings) out += s;
    return out;
}

std::vector<std::string> DecodeStringList(std::string_view text) {
    // Base64 never holds "|", so the first one ends the header. A header shorter than one Base64
    // quad cannot hold even the tag.
    size_t separator = text.find('|');
    if (separator == std::string_view::npos || separator < 4) return {};
    auto header = DecodeBase64(text.substr(0, separator));
    if (!header || header->empty() || (*header)[0] != kStringListTag) return {};

    std::vector<std::string> strings;
    strings.reserve(header->size() - 1);
    size_t pos = separator + 1;
    for (size_t i = 1; i < header->size(); ++i) {
        size_t start = pos;
        // c cannot wrap round: the largest length is 255 and the loop ends when c reaches it. A
        // length of 0 skips the loop and yields an empty string.
        for (uint8_t c = 0; c < (*header)[i]; ++c) {
            // Lengths that run past the end of the text mean the list is corrupt: never read beyond
            // it.
            if (pos >= text.size()) return {};
            pos += CharLength(text, pos);
        }
        strings.emplace_back(text.substr(start, pos - start));
    }
    return strings;
}

}  // namespace sl::pref_text
