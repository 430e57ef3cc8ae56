#pragma once
// The text forms that colours and string lists take inside a string entry of the store. They are
// fixed byte for byte: saves already hold values in these forms and must read back the same:
//
//   colour       Base64 of [0, r, g, b, a], each channel an IEEE float32, little-endian (17 bytes)
//   string list  Base64 of [3, len0, len1, ...] (one byte per string), then "|", then the strings
//                joined with nothing between them
//
// A "character" of a string list is one UTF-8 encoded code point; a byte that does not start a
// well-formed UTF-8 sequence counts as one character on its own, so any byte string round-trips.
//
// Decoding never throws: a malformed value reads as the default of its kind, so a damaged entry
// costs one value and never the whole save.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math_types.h"

namespace sl::pref_text {

inline constexpr uint8_t kFloatListTag = 0;
inline constexpr uint8_t kStringListTag = 3;
// One length byte per string.
inline constexpr size_t kMaxListStringChars = 255;

// Standard alphabet, "=" padding.
std::string EncodeBase64(std::span<const uint8_t> bytes);
// Strict: length a multiple of four, only alphabet characters, "=" only as the last one or two.
// Returns nothing for anything else.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

// Number of characters (see above) in `text`.
size_t CountChars(std::string_view text);

std::string EncodeColor(const Color& color);
// (0, 0, 0, 0) unless `text` is a float list of at least four floats; extra floats are ignored.
Color DecodeColor(std::string_view text);

// Throws std::invalid_argument when a string has more than kMaxListStringChars characters.
std::string EncodeStringList(const std::vector<std::string>& strings);
// Empty when the "|" stands below position 4 or is missing, the header is not Base64, its tag is
// not 3, or the lengths add up to more characters than the text holds.
std::vector<std::string> DecodeStringList(std::string_view text);

}  // namespace sl::pref_text
