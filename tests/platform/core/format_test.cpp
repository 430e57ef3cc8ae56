// Rounding and number formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/format.h"

namespace sl {
namespace {

// The inputs are chosen to catch shortcuts such as floor(x + 0.5). 0.49999999999999994 is the last
// double below one half, and adding 0.5 to it rounds up to 1. At 2^52 + 1 the sum cannot be
// represented and would move to the next even whole number.
TEST(Rounding, HalfEvenTable) {
    struct Case {
        double in, want;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {0.5, 0.0},
        {1.5, 2.0},
        {2.5, 2.0},
        {3.5, 4.0},
        {-1.5, -2.0},
        {-2.5, -2.0},
        {-3.5, -4.0},
        {0.49999999999999994, 0.0},
        {2.5000000000000004, 3.0},
        {7.4, 7.0},
        {7.6, 8.0},
        {-7.6, -8.0},
        {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1: already whole
        {1e300, 1e300},
    };
    // This compares with ==, which treats -0.0 and 0.0 as equal, so the sign of a zero result
    // needs the signbit checks that follow.
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.want) << c.in;
    // Zero keeps the sign it came with.
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5)));
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.4)));
    EXPECT_FALSE(std::signbit(RoundHalfEven(0.5)));
    // NaN is unequal even to itself, so this has to ask isnan instead of comparing.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
    EXPECT_EQ(RoundHalfEven(-INFINITY), -INFINITY);
}

// Covers ties to even as well as inputs that have no int32_t result. Values beyond the range stop
// at the nearest limit and NaN gives 0, where a plain cast would be undefined behaviour.
TEST(Rounding, RoundToIntFromSinglePrecision) {
    struct Case {
        float in;
        int32_t want;
    };
    // Floats between 2 and 4 are about 0.00000024 apart, so these two are the closest neighbours
    // of the 2.5 tie. One must go up to 3 and the other down to 2.
    const float justAboveHalf = std::nextafter(2.5f, 3.0f);  // 2.50000024 as a double
    const float justBelowHalf = std::nextafter(2.5f, 2.0f);
    // 7.5 lies between 7 and 8 and 4.5 between 4 and 5, and the even neighbour wins both times,
    // giving 8 and 4. 16777215 is 2^24 - 1, where adding 0.5 in single precision would already
    // yield 16777216.
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {justAboveHalf, 3},
        {justBelowHalf, 2},
        {-justAboveHalf, -3},
        // The game's worked examples: 1.5 x 5 and 1.5 x 3 level points.
        {1.5f * 5.0f, 8},
        {1.5f * 3.0f, 4},
        {16777215.0f, 16777215},
        {1e10f, std::numeric_limits<int32_t>::max()},
        {-1e10f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.want) << c.in;

    // 0.1f * 25 is exactly 2.5f in single precision (the product's error is rounded away), so it
    // rounds to even; the same product taken in double precision would be 2.50000004 and give 3.
    volatile float tenth = 0.1f;
    // Reading the volatile keeps the compiler from folding the product ahead of time, and storing
    // it in a float forces single precision before it is rounded.
    float product = tenth * 25.0f;
    EXPECT_EQ(product, 2.5f);
    EXPECT_EQ(RoundToInt(product), 2);
    EXPECT_EQ(RoundHalfEven(static_cast<double>(tenth) * 25.0), 3.0);
}

// The value is a double, so each row of a table takes the double overload. Floats and integers
// follow other digit rules and have their own tests below.
struct FormatCase {
    double value;
    const char* format;
    const char* want;
};

// Checks the half-open range [begin, end). EXPECT_EQ lets the loop go on after a mismatch, so one
// run reports each failing row with its value and format.
void ExpectFormats(const FormatCase* begin, const FormatCase* end) {
    for (const FormatCase* c = begin; c != end; ++c) {
        EXPECT_EQ(FormatNumber(c->value, c->format), c->want)
            << c->value << " with \"" << c->format << "\"";
    }
}

// Rounding comes before grouping: 999999.5 becomes 1000000 and only then gets its commas, which
// adds a group. Ties go away from zero here, unlike RoundHalfEven, so 2.5 shows as 3.
TEST(FormatNumber, GroupedN0) {
    const FormatCase cases[] = {
        {0, "n0", "0"},
        {7, "n0", "7"},
        {999, "n0", "999"},
        {1000, "n0", "1,000"},
        {10000, "n0", "10,000"},
        {1234567, "n0", "1,234,567"},
        {-1234567, "n0", "-1,234,567"},
        {1234.5, "n0", "1,235"},  // ties away from zero
        {2.5, "n0", "3"},
        {-2.5, "n0", "-3"},
        {0.4, "n0", "0"},
        {-0.4, "n0", "0"},  // no minus on a shown zero
        {999999.5, "n0", "1,000,000"},
        {123456789012.0, "n0", "123,456,789,012"},
        {1234.5, "N0", "1,235"},
        {1234.5678, "n2", "1,234.57"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// The value is first cut to 15 significant digits and then rounded at the shown decimals. 1.005 is
// stored slightly below that number, reads as 1.005 again at 15 digits, and so shows 1.01. A
// result made only of zeros loses its minus, as with -0.04 under f1.
TEST(FormatNumber, FixedF0F1F2) {
    const FormatCase cases[] = {
        {0, "f0", "0"},
        {0.5, "f0", "1"},
        {-0.5, "f0", "-1"},
        {2.5, "f0", "3"},
        {3.5, "f0", "4"},
        {12.49, "f0", "12"},
        {1234567, "f0", "1234567"},
        {-42.7, "f0", "-43"},
        {0, "f1", "0.0"},
        {0.25, "f1", "0.3"},
        {0.05, "f1", "0.1"},
        {-0.05, "f1", "-0.1"},
        {-0.04, "f1", "0.0"},
        {123.45, "f1", "123.5"},  // 123.4500000000000028 exactly, cut to 15 digits first
        {99.95, "f1", "100.0"},
        {1e6, "f1", "1000000.0"},
        {0, "f2", "0.00"},
        {1, "f2", "1.00"},
        {0.125, "f2", "0.13"},
        {2.675, "f2", "2.68"},  // 2.67499999999999982 exactly; 15 digits say 2.675
        {1.005, "f2", "1.01"},
        {-0.001, "f2", "0.00"},
        {-1.234, "f2", "-1.23"},
        {1234.5678, "f2", "1234.57"},
        {0.1 + 0.2, "f2", "0.30"},
        {1e15, "F2", "1000000000000000.00"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// A 0 in the pattern forces a digit, while a # shows one only if it is significant, so 0 under "#"
// gives no text and 0.5 under "#.00" has nothing before the point. The whole part is never cut to
// the pattern's width (123 under "00"), and the minus goes in front of the padding.
TEST(FormatNumber, CustomPatterns) {
    const FormatCase cases[] = {
        {0, "0", "0"},
        {0.4, "0", "0"},
        {0.5, "0", "1"},
        {12.5, "0", "13"},
        {-12.5, "0", "-13"},
        {1234567, "0", "1234567"},
        {0, "00", "00"},
        {5, "00", "05"},
        {59.4, "00", "59"},
        {9.5, "00", "10"},
        {123, "00", "123"},
        {-5, "00", "-05"},
        {0, "00.0", "00.0"},
        {5, "00.0", "05.0"},
        {5.25, "00.0", "05.3"},
        {123.45, "00.0", "123.5"},
        {-3.14, "00.0", "-03.1"},
        {0, "0.00", "0.00"},
        {3.14159, "0.00", "3.14"},
        {-0.005, "0.00", "-0.01"},
        {0.004, "0.00", "0.00"},
        {-0.004, "0.00", "0.00"},
        {1000, "0.00", "1000.00"},
        {0, "00.00", "00.00"},
        {3.14159, "00.00", "03.14"},
        {59.999, "00.00", "60.00"},
        {-7.5, "00.00", "-07.50"},
        {0, "#", ""},
        {0.4, "#", ""},
        {-0.4, "#", ""},
        {0.5, "#", "1"},
        {7, "#", "7"},
        {1234, "#", "1234"},
        {-3, "#", "-3"},
        {1, "0.##", "1"},
        {1.5, "0.##", "1.5"},
        {1.234, "0.##", "1.23"},
        {0.5, "#.00", ".50"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatNumber, FloatsUseSevenSignificantDigits) {
    EXPECT_EQ(FormatNumber(72.5f, "f0"), "73");
    // This float holds 12345678 exactly, yet seven significant digits turn it into 1.234568e7 and
    // the last place shows as 0.
    EXPECT_EQ(FormatNumber(12345678.0f, "n0"), "12,345,680");
    // 0.285f is 0.284999996... exactly: as a float it shows 0.29, widened to double 0.28.
    EXPECT_EQ(FormatNumber(0.285f, "f2"), "0.29");
    EXPECT_EQ(FormatNumber(static_cast<double>(0.285f), "f2"), "0.28");
    // 1234566.5f is exact; its eighth digit is a tie and goes away from zero.
    EXPECT_EQ(FormatNumber(1234566.5f, "f0"), "1234567");
    EXPECT_EQ(FormatNumber(-1234566.5f, "f0"), "-1234567");
    EXPECT_EQ(FormatNumber(0.1f, "0.00"), "0.10");
}

// Integers must not pass through float or be cut to a number of significant digits, or the long
// values here would lose their last places.
TEST(FormatNumber, IntegersAreExact) {
    EXPECT_EQ(FormatNumber(10000, "n0"), "10,000");
    EXPECT_EQ(FormatNumber(-1234567, "n0"), "-1,234,567");
    EXPECT_EQ(FormatNumber(16777217, "n0"), "16,777,217");  // not representable as a float
    EXPECT_EQ(FormatNumber(std::numeric_limits<int32_t>::max(), "n0"), "2,147,483,647");
    // The smallest int64_t has no positive counterpart in its own type, so its digits cannot come
    // from simply negating it. The uint64_t maximum after it does not fit a signed 64-bit integer
    // at all.
    EXPECT_EQ(FormatInt(std::numeric_limits<int64_t>::min(), "n0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatNumber(std::numeric_limits<uint64_t>::max(), "n0"),
              "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatNumber(5, "f2"), "5.00");
    EXPECT_EQ(FormatNumber(5, "00"), "05");
    EXPECT_EQ(FormatNumber(0, "#"), "");
    EXPECT_EQ(FormatNumber(-3, "00.0"), "-03.0");
}

// Non-finite values become words whatever the pattern is: f2 adds no decimals to Infinity.
TEST(FormatNumber, NonFiniteValues) {
    EXPECT_EQ(FormatNumber(std::nan(""), "n0"), "NaN");
    EXPECT_EQ(FormatNumber(INFINITY, "f2"), "Infinity");
    EXPECT_EQ(FormatNumber(-INFINITY, "0"), "-Infinity");
}

// Many of these are near misses of valid formats: a letter without a digit count, a point with
// nothing after it, a # behind a 0 in the whole part, or a leading space. Each must be refused
// instead of being read as something close to it.
TEST(FormatNumber, UnknownFormatThrowsNamingIt) {
    for (const char* format :
         {"", "n", "x", "C2", "0.0.0", "#,##0", "f-1", "0.", "n100", "0#", "##0.0#0", " f2"}) {
        // The message has to be inspected, hence the explicit try and catch. A different exception
        // type is not caught here and fails the test.
        try {
            FormatNumber(1.0, format);
            ADD_FAILURE() << "no exception for \"" << format << "\"";
        } catch (const std::invalid_argument& e) {
            // The quotes are part of the search, so "n" must appear as a quoted format and not
            // just as a letter inside another word.
            EXPECT_NE(std::string(e.what()).find("\"" + std::string(format) + "\""),
                      std::string::npos)
                << e.what();
        }
    }
    // The format is checked even when the value would not need it.
    EXPECT_THROW(FormatNumber(std::nan(""), "bad"), std::invalid_argument);
    // The integer overload has to check the format as well.
    EXPECT_THROW(FormatNumber(3, "bad"), std::invalid_argument);
}

// A read-out formatted through NumberText always shows what FormatNumber shows, on values that
// jitter across a shown step, cross zero, sit just below a tie at seven digits, or are not
// finite.
TEST(FormatNumber, ACachedReadOutShowsWhatFormatNumberShows) {
    // Order matters, because one NumberText sees the whole list and anything it keeps from one
    // value could spoil the next. 2.4999998f becomes 2.500000 at seven digits and so counts as the
    // tie, while 2.3f after it must drop back to 2.
    std::vector<float> values = {
        805.8147f,  805.8132f,  805.8147f, 0.3f,       -0.3f, -0.0f,     0.0f,      -0.6f,
        2.4999998f, 2.4999995f, 2.3f,      2.4999998f, 2.5f,  2.6f,      3.4f,      std::nanf(""),
        3.4f,       INFINITY,   3.0f,      -INFINITY,  1e9f,  999999.5f, 999999.4f, 1e9f};
    // A fixed seed and wrapping unsigned arithmetic give the same walk on each run.
    uint32_t seed = 7;
    float walk = 100;
    for (int i = 0; i < 4000; ++i) {  // a speed that wanders in small steps
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and give a fraction in [0, 1), so a step lies
        // between -0.185 and 0.185. Neighbouring values therefore often share the same shown text.
        walk += (float(seed >> 8) / float(1u << 24) - 0.5f) * 0.37f;
        values.push_back(walk);
    }
    for (const char* format : {"0", "f1", "n0", "0.##", "#"}) {
        // Built once per format and kept for all the values; a new one for each value would never
        // meet state left by an earlier call.
        NumberText cached(format);
        for (float v : values)
            ASSERT_EQ(cached.For(v), FormatNumber(v, format)) << v << " " << format;
    }
}

}  // namespace
}  // namespace sl
