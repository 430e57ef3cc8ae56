/*
 * Turns numbers into text by way of a string of decimal digits, so that rounding works on digits
 * and not on binary fractions. Floating values and integers each parse the format first, build a
 * Decimal and pass it to Render, which rounds to the digits shown and lays out sign, padding,
 * groups and fraction. Only floating values are cut to a number of significant digits on the way.
 * NumberText sits on top and keeps the last text with the range of floats known to give it. The
 * half-even rounding at the top is separate and shares no code with the formatting.
 */
#include "platform/core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace sl {

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double below = std::floor(value);
    double fraction = value - below;  // exact: both share the binade's spacing
    double result;
    if (fraction > 0.5) {
        result = below + 1.0;
    } else if (fraction < 0.5) {
        result = below;
    } else {
        // On a tie the floor wins if it is even, otherwise the number above it: 2.5 has floor 2
        // and stays 2, while -2.5 has floor -3, where fmod gives -1, so the result is -2.
        result = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    }
    // -0.4 and -0.5 round to zero; keep the sign the value had.
    return result == 0.0 ? std::copysign(0.0, value) : result;
}

int32_t RoundToInt(float value) {
    double r = RoundHalfEven(static_cast<double>(value));
    // NaN fails both range comparisons below and would reach the cast, so it has to be caught
    // first.
    if (std::isnan(r)) return 0;
    // Both bounds are tested before the cast because converting a double outside the int32_t range
    // is undefined behaviour.
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

namespace {

// A non-negative decimal 0.d1d2d3... x 10^point; `digits` has no leading or trailing zeros and
// is empty for zero.
struct Decimal {
    // The point may lie outside the digits: 12.5 is "125" with point 2, 1200 is "12" with point 4,
    // and 0.05 is "5" with point -1.
    std::string digits;
    int point = 0;
};

// Restores the rule on `digits` after they were filled or rounded. Zero becomes the empty string
// with point 0, which Render relies on to drop the minus sign.
void Normalize(Decimal& d) {
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    d.digits.erase(0, lead);
    // Each leading zero removed lowers the point by one to keep the value: "0050" with point 1
    // becomes "5" with point -1, both 0.05. Trailing zeros can go without touching the point.
    d.point -= static_cast<int>(lead);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// The exact decimal value of a finite |value|. A double with binary exponent e needs at most
// 53 - e fraction digits, so printing that many loses nothing.
Decimal ExactDecimal(double magnitude) {
    Decimal d;
    if (magnitude == 0.0) return d;
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    // frexp gives a fraction in [0.5, 1), so the lowest of the 53 bits is worth 2^(exponent - 53).
    // From 2^53 up the precision is 0 and the text has no point, hence the npos test below.
    int precision = std::max(0, 53 - exponent);
    char buffer[1400];  // at most 309 integer digits or 1126 fraction digits, never both
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                                precision);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    d.digits.assign(whole);
    if (dot != std::string_view::npos) d.digits.append(text.substr(dot + 1));
    // The point is counted before leading zeros are stripped: 0.0625 starts as "00625..." with
    // point 1, and Normalize turns that into "625" with point -1.
    d.point = static_cast<int>(whole.size());
    Normalize(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digits dropped.
void RoundDigits(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The first dropped place lies left of the first stored digit and so holds an implied 0, which
    // rounds down to zero. With `keep` equal to 0 the first digit itself decides, so 0.5 can still
    // become 1.
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through trailing nines. Keeping two digits of "996" gives "99", then "00", then
        // "100" with the point one higher; Normalize afterwards shortens it to "1".
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    Normalize(d);
}

// ParseFormat keeps minDecimals at or below decimals; the digits between the two are shown only up
// to the last non-zero one. "0.##" gives decimals 2, minDecimals 0 and minIntDigits 1.
struct FormatSpec {
    int decimals = 0;      // fraction digits rounded to
    int minDecimals = 0;   // fraction digits always shown
    int minIntDigits = 1;  // integer digits always shown (zero-padded)
    bool groups = false;
};

[[noreturn]] void UnknownFormat(std::string_view format) {
    throw std::invalid_argument("unknown number format \"" + std::string(format) + "\"");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Counts and skips the run of `c` at `i`.
int SkipRun(std::string_view text, size_t& i, char c) {
    int count = 0;
    while (i < text.size() && text[i] == c) {
        ++i;
        ++count;
    }
    return count;
}

// A leading f or n decides the branch, and each branch must use up the whole string, otherwise
// UnknownFormat throws.
FormatSpec ParseFormat(std::string_view format) {
    FormatSpec fmt;
    // Standard: a letter and one or two digits of precision.
    bool standardLetter =
        !format.empty() && std::string_view("fFnN").find(format[0]) != std::string_view::npos;
    if (standardLetter) {
        std::string_view precision = format.substr(1);
        if (precision.empty() || precision.size() > 2 ||
            !std::all_of(precision.begin(), precision.end(), IsDigit)) {
            UnknownFormat(format);
        }
        int decimals = 0;
        for (char c : precision) decimals = decimals * 10 + (c - '0');
        fmt.decimals = fmt.minDecimals = decimals;
        fmt.groups = format[0] == 'n' || format[0] == 'N';
        return fmt;
    }
    // Custom: #* 0* ( . 0* #* )?
    size_t i = 0;
    int optionalWhole = SkipRun(format, i, '#');
    // Replaces the default of 1, so a pattern without '0' before the point asks for no integer
    // digits. The '#' run counts only as a placeholder.
    fmt.minIntDigits = SkipRun(format, i, '0');
    int placeholders = optionalWhole + fmt.minIntDigits;
    if (i < format.size() && format[i] == '.') {
        ++i;
        fmt.minDecimals = SkipRun(format, i, '0');
        fmt.decimals = fmt.minDecimals + SkipRun(format, i, '#');
        if (fmt.decimals == 0) UnknownFormat(format);
        placeholders += fmt.decimals;
    }
    // Leftover characters reject patterns such as "0#", where the order is wrong, and the
    // placeholder count rejects the empty format.
    if (i != format.size() || placeholders == 0) UnknownFormat(format);
    return fmt;
}

std::string Render(bool negative, Decimal d, const FormatSpec& fmt) {
    // `keep` counts from the first stored digit: 12.345 is "12345" with point 2, so two decimals
    // keep 4 digits and give "1235", shown as 12.35.
    RoundDigits(d, d.point + fmt.decimals);
    // Places outside the stored digits read as '0'. This puts back the zeros Normalize stripped,
    // both the end of 1200 and the zero after the point in 0.05.
    auto digitAt = [&](int position) {
        return position >= 0 && position < static_cast<int>(d.digits.size())
                   ? d.digits[static_cast<size_t>(position)]
                   : '0';
    };
    std::string whole;
    for (int p = 0; p < d.point; ++p) whole.push_back(digitAt(p));
    if (static_cast<int>(whole.size()) < fmt.minIntDigits) {
        whole.insert(0, static_cast<size_t>(fmt.minIntDigits) - whole.size(), '0');
    }
    if (fmt.groups) {
        // Working from the right keeps the remaining positions valid after each insertion:
        // "1234567" gets commas at 4 and then at 1.
        for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
            whole.insert(static_cast<size_t>(at), 1, ',');
        }
    }
    std::string fraction;
    for (int p = 0; p < fmt.decimals; ++p) fraction.push_back(digitAt(d.point + p));
    while (static_cast<int>(fraction.size()) > fmt.minDecimals && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string out;
    // Tested after rounding, so a negative value that rounded away to zero has no digits left and
    // gets no sign.
    if (negative && !d.digits.empty()) out.push_back('-');
    out += whole;
    if (!fraction.empty()) {
        out.push_back('.');
        out += fraction;
    }
    return out;
}

std::string FormatFloating(double value, int significantDigits, std::string_view format) {
    // Parsed before the NaN and infinity tests, so a bad format throws for these values too.
    FormatSpec fmt = ParseFormat(format);
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    Decimal d = ExactDecimal(std::fabs(value));
    RoundDigits(d, significantDigits);
    return Render(std::signbit(value), std::move(d), fmt);
}

}  // namespace

namespace detail {
std::string FormatInteger(bool negative, uint64_t magnitude, std::string_view format) {
    FormatSpec fmt = ParseFormat(format);
    Decimal d;
    d.digits = std::to_string(magnitude);
    d.point = static_cast<int>(d.digits.size());
    Normalize(d);
    return Render(negative, std::move(d), fmt);
}
}  // namespace detail

std::string FormatNumber(double value, std::string_view format) {
    return FormatFloating(value, 15, format);
}

std::string FormatNumber(float value, std::string_view format) {
    return FormatFloating(static_cast<double>(value), 7, format);
}

const std::string& NumberText::For(float value) {
    if (value >= lo_ && value <= hi_) return text_;  // never for NaN
    std::string text = FormatNumber(value, format_);
    // A first value can match the initial empty text (0 with "#"), but min and max against a NaN
    // bound would leave the range NaN, so it must take the other branch. A NaN value goes there as
    // well and makes the next call format afresh.
    if (text == text_ && !std::isnan(value) && !std::isnan(lo_)) {
        lo_ = std::min(lo_, value);
        hi_ = std::max(hi_, value);
    } else {
        text_ = std::move(text);
        lo_ = hi_ = value;
    }
    return text_;
}

std::string FormatInt(int64_t value, std::string_view format) {
    // The magnitude of INT64_MIN does not fit int64_t; take it in unsigned arithmetic.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return detail::FormatInteger(value < 0, magnitude, format);
}

}  // namespace sl
