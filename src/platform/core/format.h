#pragma once
// Rounding, and numbers as text the way the game's labels show them.
//
// Two different tie rules live here on purpose:
//  - RoundHalfEven / RoundToInt are the game's arithmetic rounding ("rounded" in the game rules):
//    the nearest integer, a tie (exactly .5) going to the even neighbour, computed in double
//    precision from the single-precision value.
//  - FormatNumber rounds what it shows with ties AWAY from zero (2.5 -> "3", -0.125 with "f2" ->
//    "-0.13"), which is what players expect to read in a label.
//
// Accepted formats (anything else throws std::invalid_argument naming the format):
//  - "n0".."n9" (also "N0"..): fixed decimals with "," between groups of three integer digits.
//  - "f0".."f9" (also "F0"..): fixed decimals, no groups.
//  - custom patterns of '#' and '0' with an optional fraction: "#"* "0"* ( "." "0"* "#"* )?,
//    for example "0", "00", "#", "00.0", "0.00", "00.00", "0.##". A '0' is a digit that is always
//    shown (the integer part is zero-padded to the number of '0's before the point); a '#' is a
//    digit shown only when significant, so 0 with "#" is "" and 0.5 with "#.00" is ".50".
// The decimal separator is always "." and the group separator "," (culture-independent). A result
// that shows only zeros never carries a minus sign (-0.001 with "f2" is "0.00"). NaN shows as
// "NaN", infinities as "Infinity" and "-Infinity".
//
// A floating-point value is first cut to its significant digits (15 for a double, 7 for a float,
// both rounded ties away from zero from the exact binary value) and then rounded to the digits
// the format shows. So 2.675 with "f2" is "2.68", and the float
// 12345678.0f with "n0" is "12,345,680". Integers are formatted exactly.
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace sl {

// Nearest integer, ties to even; keeps the sign of zero (-0.5 -> -0.0). NaN and infinities pass
// through unchanged.
double RoundHalfEven(double value);

// RoundHalfEven of the float widened to double, as a 32-bit integer (2.5f -> 2, 3.5f -> 4,
// -2.5f -> -2). Out of range saturates to INT32_MIN / INT32_MAX and NaN gives 0, so the result
// is the same on every machine instead of an undefined conversion.
int32_t RoundToInt(float value);

std::string FormatNumber(double value, std::string_view format);
std::string FormatNumber(float value, std::string_view format);
std::string FormatInt(int64_t value, std::string_view format);

// FormatNumber(v, format) of a float read out every frame (a speed, an engine speed), made
// again only when v leaves the range of values already seen to give the same text: the number
// shown never falls as v grows, so every value between two that read the same reads the same.
// A read-out that jitters within one shown value costs a comparison.
class NumberText {
  public:
    explicit NumberText(std::string format) : format_(std::move(format)) {}
    const std::string& For(float value);

  private:
    std::string format_;
    std::string text_;
    float lo_ = std::numeric_limits<float>::quiet_NaN();  // NaN: nothing seen yet
    float hi_ = std::numeric_limits<float>::quiet_NaN();
};

namespace detail {
std::string FormatInteger(bool negative, uint64_t magnitude, std::string_view format);
}

// Whole numbers of any width go the exact integer way (an int never passes through a float).
template <std::integral T>
requires(!std::same_as<T, bool>) std::string FormatNumber(T value, std::string_view format) {
    if constexpr (std::is_signed_v<T>) {
        return FormatInt(static_cast<int64_t>(value), format);
    } else {
        return detail::FormatInteger(false, static_cast<uint64_t>(value), format);
    }
}

}  // namespace sl
