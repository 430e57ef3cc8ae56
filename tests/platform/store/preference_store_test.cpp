// The store's rules, the same on both backends: round trips of every kind, defaults, reads of
// the wrong kind, overwrites, deletes and the sorted entry list.
#include "platform/store/preference_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/store/temp_dir.h"

namespace sl {
namespace {

// Runs the same preference store checks on an in-memory store and on a SQLite file. The enum is
// the test parameter: the fixture's Open picks the backend from it, and Reopened closes and opens
// the file again, so a value read afterwards must have reached the disk. Tests write through
// store_, read back at once, then read again through Reopened. On the file backend a reference
// from before a Reopened call must not be used after it.
enum class Backend { Memory, File };

// Readable test names in CTest.
void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Memory ? "memory" : "file");
}

// GoogleTest builds a new fixture for each test and parameter, so every test starts with its own
// directory and an empty store.
class PreferenceStoreTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { store_ = Open(); }

    // The path is the same on every call within a test, which is what lets a second call find the
    // data of the first.
    std::unique_ptr<PreferenceStore> Open() {
        return GetParam() == Backend::Memory ? PreferenceStore::InMemory()
                                             : PreferenceStore::OpenFile(dir_ / "prefs.sqlite");
    }

    // The file backend reopens from disk, so each check also covers persistence; the memory
    // backend keeps its one store.
    PreferenceStore& Reopened() {
        if (GetParam() == Backend::File) {
            // Closes the old store before opening the new one. A plain assignment would evaluate
            // Open first and have two stores on the same file for a moment.
            store_.reset();
            store_ = Open();
        }
        return *store_;
    }

    // Members are destroyed in reverse order, so store_ closes its file before dir_ goes away.
    // Swapping the two would turn that round.
    test::TempDir dir_;
    std::unique_ptr<PreferenceStore> store_;
};

TEST_P(PreferenceStoreTest, MissingKeysReadAsDefaults) {
    EXPECT_FALSE(store_->hasKey("Cash"));
    EXPECT_EQ(store_->getInt("Cash"), 0);
    EXPECT_EQ(store_->getInt("Cash", 77), 77);
    EXPECT_EQ(store_->getFloat("AudioVolume"), 0.0f);
    EXPECT_EQ(store_->getString("CurrentCarID"), "");
    EXPECT_EQ(store_->getColor("BodyColor"), Color(0, 0, 0, 0));
    EXPECT_TRUE(store_->getStringArray("MyCarsID").empty());
    // Reading a missing key, even with a default given, must not create an entry.
    EXPECT_TRUE(store_->Entries().empty());
}

TEST_P(PreferenceStoreTest, IntRoundTrip) {
    for (int32_t v : {0, 1, -1, 10000, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max()}) {
        store_->setInt("Cash", v);
        EXPECT_EQ(store_->getInt("Cash"), v);
        EXPECT_EQ(Reopened().getInt("Cash"), v);
        // The default of 5 is ignored once a value exists, even when that value is 0.
        EXPECT_EQ(store_->getInt("Cash", 5), v);
    }
}

// Compares bit patterns because float equality cannot do the job: a NaN never equals itself, and
// -0 equals +0, so a lost sign or payload would go unnoticed.
TEST_P(PreferenceStoreTest, FloatRoundTripIsBitExact) {
    const uint32_t bits[] = {
        0x00000000u,  // +0
        0x80000000u,  // -0
        0x3f800000u,  // 1
        0x3dcccccdu,  // 0.1
        0x00000001u,  // smallest denormal
        0x807fffffu,  // largest negative denormal
        0x7f7fffffu,  // FLT_MAX
        0x7f800000u,  // +inf
        0xff800000u,  // -inf
        0x7fc00000u,  // quiet NaN
        0xffc12345u,  // negative NaN with a payload
    };
    for (uint32_t b : bits) {
        SCOPED_TRACE(testing::Message() << std::hex << b);
        store_->setFloat("DriveKM", std::bit_cast<float>(b));
        EXPECT_EQ(std::bit_cast<uint32_t>(store_->getFloat("DriveKM")), b);
        EXPECT_EQ(std::bit_cast<uint32_t>(Reopened().getFloat("DriveKM")), b);
    }
}

TEST_P(PreferenceStoreTest, StringRoundTrip) {
    // Includes text that breaks careless storage: an empty string, multi-byte UTF-8, a long value,
    // and a zero byte in the middle. The explicit length of 3 matters there, as building from the
    // literal alone would stop after "a".
    const std::string values[] = {"",
                                  "130",
                                  "KM",
                                  "Grüße, 日本 🚗",
                                  std::string("a\0b", 3),
                                  std::string(100000, 'x'),
                                  "{\"v\":[1,2,3]}"};
    for (const auto& v : values) {
        store_->setString("dataMesh_0130", v);
        EXPECT_EQ(store_->getString("dataMesh_0130"), v);
        EXPECT_EQ(Reopened().getString("dataMesh_0130"), v);
    }
}

TEST_P(PreferenceStoreTest, ColorRoundTrip) {
    // Channels outside 0 to 1, a denormal and FLT_MAX must come back as they were, so the store
    // may not clamp or round them to bytes.
    const Color colors[] = {Color(1, 0, 0, 1), Color(0.25f, 0.5f, 0.75f, 0.1f), Color::Clear(),
                            Color(-1.5f, 1e-40f, FLT_MAX, 3.0f)};
    for (const Color& c : colors) {
        store_->setColor("BodyColor", c);
        EXPECT_EQ(store_->getColor("BodyColor"), c);
        EXPECT_EQ(Reopened().getColor("BodyColor"), c);
    }
}

TEST_P(PreferenceStoreTest, StringArrayRoundTrip) {
    // The empty string inside a list must keep its place, and the bar inside an item must not
    // split it. The 255-character items sit exactly on the length limit.
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"130"},
        {"130", "131", "", "205"},
        {"Grüße", "日本", "🚗|🚕"},
        {std::string(255, 'a'), std::string(255, 'b')},
    };
    for (const auto& list : lists) {
        store_->setStringArray("MyCarsID", list);
        EXPECT_EQ(store_->getStringArray("MyCarsID"), list);
        EXPECT_EQ(Reopened().getStringArray("MyCarsID"), list);
    }
}

TEST_P(PreferenceStoreTest, OverlongListStringIsRejectedAndNothingWritten) {
    store_->setStringArray("PlayerNames", {"Ann"});
    try {
        // The first item is valid and only the second, at 256 characters, is one too long. The
        // whole list is refused, so "ok" must not be stored either.
        store_->setStringArray("PlayerNames", {"ok", std::string(256, 'z')});
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        // The message has to carry the key and the offending length, so that the caller can find
        // the bad item.
        EXPECT_NE(std::string(e.what()).find("PlayerNames"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("256"), std::string::npos) << e.what();
    }
    // The earlier list survives, in the file as well as in memory.
    EXPECT_EQ(Reopened().getStringArray("PlayerNames"), std::vector<std::string>{"Ann"});
    // 255 two-byte characters are 510 bytes but still 255 characters.
    std::string wide;
    for (int i = 0; i < 255; ++i) wide += "é";
    store_->setStringArray("PlayerNames", {wide});
    EXPECT_EQ(store_->getStringArray("PlayerNames"), std::vector<std::string>{wide});
}

TEST_P(PreferenceStoreTest, KeysAreCaseSensitive) {
    store_->setInt("Cash", 1);
    store_->setInt("cash", 2);
    EXPECT_EQ(Reopened().getInt("Cash"), 1);
    EXPECT_EQ(store_->getInt("cash"), 2);
    EXPECT_FALSE(store_->hasKey("CASH"));
}

TEST_P(PreferenceStoreTest, WrongKindReadsAsTheAskedDefault) {
    store_->setString("CurrentCarID", "130");
    store_->setInt("Cash", 10000);
    store_->setFloat("AudioVolume", 0.5f);
    PreferenceStore& s = Reopened();

    // The text "130" is not parsed into a number; only the stored kind counts.
    EXPECT_EQ(s.getInt("CurrentCarID"), 0);
    EXPECT_EQ(s.getInt("CurrentCarID", 9), 9);
    EXPECT_EQ(s.getFloat("CurrentCarID"), 0.0f);
    // Even int to float is not converted: Cash holds 10000, yet reads as 0.
    EXPECT_EQ(s.getFloat("Cash"), 0.0f);
    EXPECT_EQ(s.getString("Cash"), "");
    EXPECT_EQ(s.getInt("AudioVolume"), 0);
    EXPECT_EQ(s.getInt("AudioVolume", -3), -3);
    EXPECT_EQ(s.getString("AudioVolume"), "");
    EXPECT_EQ(s.getColor("Cash"), Color::Clear());
    EXPECT_TRUE(s.getStringArray("AudioVolume").empty());
    // Reads of the wrong kind leave the entries in place.
    EXPECT_TRUE(s.hasKey("CurrentCarID"));
    EXPECT_TRUE(s.hasKey("Cash"));
    EXPECT_TRUE(s.hasKey("AudioVolume"));
}

TEST_P(PreferenceStoreTest, ASetReplacesTheKindOfAnEntry) {
    store_->setString("Gift", "x");
    store_->setInt("Gift", 1);
    PreferenceStore& s = Reopened();
    EXPECT_EQ(s.getInt("Gift"), 1);
    EXPECT_EQ(s.getString("Gift"), "");
    auto entries = s.Entries();
    // The int took the place of the string under the same key, so one entry is left and not one
    // per kind.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, PrefKind::Int);
    s.setFloat("Gift", 2.5f);
    // On the file backend this call destroys the store that s refers to, so the next line goes
    // through store_.
    EXPECT_EQ(Reopened().getFloat("Gift"), 2.5f);
    EXPECT_EQ(store_->getInt("Gift", 4), 4);
}

TEST_P(PreferenceStoreTest, DeleteKey) {
    store_->setInt("Story", 1);
    store_->setInt("GameStatus", 1);
    store_->deleteKey("Story");
    // Deleting a key that does not exist is allowed and does nothing.
    store_->deleteKey("NeverWritten");
    PreferenceStore& s = Reopened();
    EXPECT_FALSE(s.hasKey("Story"));
    EXPECT_EQ(s.getInt("Story", -1), -1);
    EXPECT_TRUE(s.hasKey("GameStatus"));
    // A deleted key can be written again like a new one.
    s.setInt("Story", 2);
    EXPECT_EQ(Reopened().getInt("Story"), 2);
}

TEST_P(PreferenceStoreTest, EntriesAreSortedByKeyWithTheirKinds) {
    store_->setString("CurrentCarID", "130");
    store_->setInt("130", 1);
    store_->setFloat("AudioVolume", 1.0f);
    store_->setInt("Cash", 10000);
    store_->setColor("BodyColor", Color(1, 0, 0, 1));
    store_->setInt("", 3);  // an empty key is a key like any other

    auto entries = Reopened().Entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) keys.push_back(e.key);
    // The order is that of the character codes: the empty key first, digits before letters, then
    // "AudioVolume" before "BodyColor", and "Cash" before "CurrentCarID" because "a" comes before
    // "u".
    EXPECT_EQ(keys, (std::vector<std::string>{"", "130", "AudioVolume", "BodyColor", "Cash",
                                              "CurrentCarID"}));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].kind, PrefKind::Int);
    EXPECT_EQ(entries[1].intValue, 1);
    EXPECT_EQ(entries[2].kind, PrefKind::Float);
    EXPECT_EQ(entries[2].floatValue, 1.0f);
    // Colours have no kind of their own in the list: the BodyColor entry shows up as a string
    // holding an encoded text.
    EXPECT_EQ(entries[3].kind, PrefKind::String);
    EXPECT_EQ(entries[3].stringValue, "AAAAgD8AAAAAAAAAAAAAgD8=");
    EXPECT_EQ(entries[5].kind, PrefKind::String);
    EXPECT_EQ(entries[5].stringValue, "130");
    // Only the value field of the entry's kind is set.
    EXPECT_EQ(entries[5].intValue, 0);
    EXPECT_EQ(entries[5].floatValue, 0.0f);
}

TEST_P(PreferenceStoreTest, ManyKeys) {
    for (int i = 0; i < 300; ++i) store_->setInt("RimID" + std::to_string(i), i);
    PreferenceStore& s = Reopened();
    for (int i = 0; i < 300; ++i) EXPECT_EQ(s.getInt("RimID" + std::to_string(i)), i);
    // The exact count shows that no keys were merged and no extra entries appeared.
    EXPECT_EQ(s.Entries().size(), 300u);
}

INSTANTIATE_TEST_SUITE_P(Backends, PreferenceStoreTest,
                         ::testing::Values(Backend::Memory, Backend::File), [](const auto& info) {
                             // This name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return info.param == Backend::Memory ? "Memory" : "SqliteFile";
                         });

}  // namespace
}  // namespace sl
