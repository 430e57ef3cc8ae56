// The colour and string-list text forms: exact encodings, and malformed stored texts reading as
// the defaults. Malformed values are written as plain strings, the way a damaged or foreign save
// would hold them, and read back through the store.
#include "platform/store/pref_text_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/preference_store.h"

namespace sl {
namespace {

using Strings = std::vector<std::string>;

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, StandardVectors) {
    const std::pair<const char*, const char*> table[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : table) {
        EXPECT_EQ(pref_text::EncodeBase64(Bytes(plain)), encoded);
        EXPECT_EQ(pref_text::DecodeBase64(encoded), Bytes(plain)) << encoded;
    }
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
    EXPECT_EQ(pref_text::DecodeBase64(pref_text::EncodeBase64(all)), all);
}

TEST(Base64, RejectsMalformedText) {
    for (const char* bad :
         {"Zg=", "Zg", "Z", "Zm9v!A==", "Zm=v", "====", "Z===", "Zg==Zg==", "Zm9v Zg==", "Zm9\n"}) {
        EXPECT_FALSE(pref_text::DecodeBase64(bad).has_value()) << bad;
    }
}

TEST(TextForms, CharactersAreCodePoints) {
    EXPECT_EQ(pref_text::CountChars(""), 0u);
    EXPECT_EQ(pref_text::CountChars("130"), 3u);
    EXPECT_EQ(pref_text::CountChars("é"), 1u);
    EXPECT_EQ(pref_text::CountChars("日本"), 2u);
    EXPECT_EQ(pref_text::CountChars("🚗"), 1u);
    // Bytes that are no UTF-8 count one each: a lone continuation byte, a truncated sequence,
    // an overlong form and an encoded surrogate.
    EXPECT_EQ(pref_text::CountChars("\x80"), 1u);
    EXPECT_EQ(pref_text::CountChars("\xE6\x97"), 2u);
    EXPECT_EQ(pref_text::CountChars("\xC0\xAF"), 2u);
    EXPECT_EQ(pref_text::CountChars("\xED\xA0\x80"), 3u);
}

TEST(TextForms, ColorEncodings) {
    // Tag 0, then r, g, b, a as little-endian float32.
    const std::pair<Color, const char*> table[] = {
        {Color(1, 0, 0, 1), "AAAAgD8AAAAAAAAAAAAAgD8="},
        {Color(0, 0, 0, 0), "AAAAAAAAAAAAAAAAAAAAAAA="},
        {Color(1, 1, 1, 1), "AAAAgD8AAIA/AACAPwAAgD8="},
        {Color(0.25f, 0.5f, 0.75f, 1.0f), "AAAAgD4AAAA/AABAPwAAgD8="},
    };
    auto store = PreferenceStore::InMemory();
    for (auto [color, text] : table) {
        EXPECT_EQ(pref_text::EncodeColor(color), text);
        store->setColor("BodyColor", color);
        EXPECT_EQ(store->getString("BodyColor"), text);
        store->setString("Paint", text);
        EXPECT_EQ(store->getColor("Paint"), color) << text;
    }
}

TEST(TextForms, StringListEncodings) {
    // Worked by hand: ["130", "Ab"] has the header bytes 03 03 02 = 000000 110000 001100 000010,
    // which is "AwMC"; the strings follow the "|" with nothing between them.
    const std::pair<Strings, const char*> table[] = {
        {{"130", "Ab"}, "AwMC|130Ab"},       {{}, "Aw==|"},
        {{"Streetline"}, "Awo=|Streetline"}, {{"", "x"}, "AwAB|x"},
        {{"é", "日本"}, "AwEC|é日本"},  // lengths in characters, not bytes
    };
    auto store = PreferenceStore::InMemory();
    for (const auto& [list, text] : table) {
        EXPECT_EQ(pref_text::EncodeStringList(list), text);
        store->setStringArray("MyCarsID", list);
        EXPECT_EQ(store->getString("MyCarsID"), text);
        store->setString("MyCarsNo", text);
        EXPECT_EQ(store->getStringArray("MyCarsNo"), list) << text;
    }
}

TEST(TextForms, MalformedColorsReadAsClear) {
    const char* bad[] = {
        "",                          // empty text
        "AAAAgD8AAAAAAAAAAA==",      // only three floats
        "AAAAgD8AAAAAAAAAAAAAgD8",   // not Base64: length not a multiple of four
        "AAAAgD8AAAAAAAAAAAAAgD*=",  // not Base64: "*"
        "not a colour",              // not Base64 at all
        "AwAAgD8AAAAAAAAAAAAAgD8=",  // tag 3 (a string list), not a float list
        "AAAAgD8AAAAAAAAAAAAAgD8B",  // four floats and a stray byte
        "AA==",                      // the tag alone
    };
    auto store = PreferenceStore::InMemory();
    for (const char* text : bad) {
        store->setString("BodyColor", text);
        EXPECT_EQ(store->getColor("BodyColor"), Color::Clear()) << text;
    }
    // More than four floats: the first four are the colour.
    store->setString("BodyColor", "AAAAAD8AAIA+AACAPwAAgD8AAOBA");
    EXPECT_EQ(store->getColor("BodyColor"), Color(0.5f, 0.25f, 1, 1));
}

TEST(TextForms, MalformedStringListsReadAsEmpty) {
    const char* bad[] = {
        "AAM=|130",     // tag 0, not 3
        "AwM|130",      // "|" at position 3
        "|130",         // "|" at position 0
        "AwMC130Ab",    // no "|"
        "",             // empty text
        "AwMC|130A",    // lengths ask for 5 characters, 4 are there
        "A/8=|abc",     // one string of 255 characters in a text of 3
        "AwEC|é日",     // 3 characters asked, 2 there (though 5 bytes are)
        "Aw*C|130Ab",   // header not Base64
        "Aw=C|130Ab",   // "=" inside the header
        "AwMCx|130Ab",  // header length not a multiple of four
        "====|abc",     // padding only
    };
    auto store = PreferenceStore::InMemory();
    for (const char* text : bad) {
        store->setString("PlayerNames", text);
        EXPECT_TRUE(store->getStringArray("PlayerNames").empty()) << text;
    }
}

TEST(TextForms, StringListDetails) {
    auto store = PreferenceStore::InMemory();
    // Characters after the last string are not part of the list.
    store->setString("MyCarsID", "AwMC|130Abzz");
    EXPECT_EQ(store->getStringArray("MyCarsID"), (Strings{"130", "Ab"}));
    // Only the first "|" ends the header; later ones belong to the strings.
    store->setString("MyCarsID", "AwMC|1|0A|");
    EXPECT_EQ(store->getStringArray("MyCarsID"), (Strings{"1|0", "A|"}));
    // A length that ends exactly at the end of the text is fine.
    store->setString("MyCarsID", "AwM=|130");
    EXPECT_EQ(store->getStringArray("MyCarsID"), (Strings{"130"}));
}

TEST(TextForms, EncoderRejectsOverlongStrings) {
    EXPECT_NO_THROW(pref_text::EncodeStringList({std::string(255, 'a')}));
    EXPECT_THROW(pref_text::EncodeStringList({"a", std::string(256, 'a')}), std::invalid_argument);
}

}  // namespace
}  // namespace sl
