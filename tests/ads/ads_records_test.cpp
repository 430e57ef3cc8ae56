// Reading the mediation record, the placement table and the native record from their JSON text.
#include <gtest/gtest.h>

#include <cmath>

#include "ads/ads_records.h"
#include "platform/json/json.h"

namespace sl {
namespace {

// A caller cannot tell an absent member from a null one: both leave an optional field empty and a
// number at 0.
TEST(AdsRecords, MediationRecordKeepsDefaultsForWhatIsAbsentOrNull) {
    auto c = ParseMediationConfig(R"({"typeMediation": 1})", "t");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeMediation, 1);
    EXPECT_FALSE(c->idFA);
    EXPECT_FALSE(c->listManualIDFA);
    EXPECT_FALSE(c->dataAdmobAutoFloorFA);
    // ListOrEmpty and StringOrEmpty turn an empty optional into an empty value, so the result can
    // be used without testing the field first.
    EXPECT_TRUE(ListOrEmpty(c->listManualIDFA).empty());
    EXPECT_EQ(StringOrEmpty(c->maxSDKKey), "");

    // Nulls leave lists, strings and objects empty and numbers at their defaults.
    c = ParseMediationConfig(
        R"({"typeMediation": null, "idFA": null, "listIDAddValueFA": null, "valueAdd": null,
            "dataAdmobAutoFloorRW": null, "listManualIDRW": [null, {"id": "a", "value": 3}]})",
        "t");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeMediation, 0);
    EXPECT_FALSE(c->idFA);
    EXPECT_FALSE(c->listIDAddValueFA);
    EXPECT_EQ(c->valueAdd, 0);
    ASSERT_TRUE(c->listManualIDRW);
    // A null element keeps its place in the list as a unit without an id. The list therefore has
    // two entries and the value 3 stays at index 1. Code that walks such a list has to expect
    // entries with no id.
    ASSERT_EQ(c->listManualIDRW->size(), 2u);
    EXPECT_FALSE((*c->listManualIDRW)[0].id);
    EXPECT_EQ((*c->listManualIDRW)[1].value, 3);
}

// Case is folded at both depths: TypeMediation at the top, and IDHI, ListManualID and Value inside
// the nested floor record. The array under somethingElse must be skipped whole without upsetting
// the members after it.
TEST(AdsRecords, MemberNamesIgnoreLetterCaseAndUnknownMembersAreIgnored) {
    auto c = ParseMediationConfig(
        R"({"TypeMediation": 2, "MAXSDKKEY": "k", "IdBNAdmob": "b", "somethingElse": [1, 2],
            "DataAdmobAutoFloorFA": {"ListManualID": [{"Id": "x", "Value": 1.5}], "IDHI": "hi"}})",
        "t");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeMediation, 2);
    EXPECT_EQ(*c->maxSDKKey, "k");
    EXPECT_EQ(*c->idBNAdmob, "b");
    ASSERT_TRUE(c->dataAdmobAutoFloorFA);
    EXPECT_EQ(*c->dataAdmobAutoFloorFA->idHi, "hi");
    EXPECT_FALSE(c->dataAdmobAutoFloorFA->idMe);
    ASSERT_EQ(c->dataAdmobAutoFloorFA->listManualID->size(), 1u);
    EXPECT_EQ(*(*c->dataAdmobAutoFloorFA->listManualID)[0].id, "x");
    EXPECT_FLOAT_EQ((*c->dataAdmobAutoFloorFA->listManualID)[0].value, 1.5f);
}

TEST(AdsRecords, QuotedNumbersAndFlagsReadAsWhatTheySay) {
    // A quoted number is accepted for both the integer and the float fields, with the same result
    // as the bare number.
    auto c = ParseMediationConfig(R"({"typeMediation": "2", "valueAdd": "0.25"})", "t");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeMediation, 2);
    EXPECT_FLOAT_EQ(c->valueAdd, 0.25f);
    auto t = ParseAdsConfig(
        R"({"structAds": {"menu_settings": {"isShow": "true", "timeShow": "30"}}})", "t");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->structAds.at("menu_settings").isShow);
    EXPECT_FLOAT_EQ(t->structAds.at("menu_settings").timeShow, 30);
    // Only text that spells a flag will do. Reading "yes" as false would hide a typing error in
    // the remote table, so it throws instead.
    EXPECT_THROW(ParseAdsConfig(R"({"structAds": {"menu_settings": {"isShow": "yes"}}})", "t"),
                 JsonError);
}

TEST(AdsRecords, NullOrEmptyTextIsNoRecord) {
    // Blank text and a bare null, even with spaces around it, give an empty result and do not
    // throw. That keeps "nothing was sent" apart from "what was sent is broken", which is a
    // JsonError.
    for (const char* text : {"null", "", "  \n", " null "}) {
        EXPECT_FALSE(ParseMediationConfig(text, "t")) << text;
        EXPECT_FALSE(ParseAdsConfig(text, "t")) << text;
        EXPECT_FALSE(ParseNativeConfig(text, "t")) << text;
    }
}

TEST(AdsRecords, MalformedTextNamesWhatIsWrong) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The first text is cut off, so there is no member to blame and the message must carry the
    // label passed as the second argument. The others name the member, with an index for a list
    // element, as in listIDAddValueRW[0].id. An integer field refuses both a fraction (1.5) and
    // trailing characters (1x).
    const Case cases[] = {
        {R"({"typeMediation": 1)", "dataNetwork"},
        {R"({"typeMediation": "one"})", "typeMediation"},
        {R"({"typeMediation": "1x"})", "typeMediation"},
        {R"({"typeMediation": 1.5})", "typeMediation"},
        {R"({"listIDAddValueFA": {"id": "a"}})", "listIDAddValueFA"},
        {R"({"listIDAddValueRW": [{"id": 5}]})", "listIDAddValueRW[0].id"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        try {
            ParseMediationConfig(c.text, "dataNetwork");
            // Reached only when the parser returned normally, which means the bad text was let
            // through.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    try {
        ParseAdsConfig(R"({"structAds": {"menu_settings": {"timeShow": "soon"}}})", "ads_config");
        ADD_FAILURE();
    } catch (const JsonError& e) {
        // The path includes the placement's own key, so a wrong value can be found in a table with
        // many placements.
        EXPECT_NE(std::string(e.what()).find("structAds.menu_settings.timeShow"), std::string::npos)
            << e.what();
    }
}

TEST(AdsRecords, PlacementTableKeysKeepTheirLetterCase) {
    auto t = ParseAdsConfig(
        R"({"CONFIGBANNER": {"isShow": true}, "structAds": {
              "Menu_Settings": {"isShow": true, "timeShow": 5},
              "menu_openCars": {"ISSHOW": true, "TimeShow": 12.5, "levelUnlock": 3},
              "menu_buyCar": null}})",
        "t");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->configBanner.isShow);
    // Keys of structAds are data, not member names, so they are matched exactly: Menu_Settings is
    // stored and menu_settings is not found. Inside a rule the names fold case again, as ISSHOW
    // and TimeShow do.
    EXPECT_EQ(t->structAds.count("menu_settings"), 0u);
    EXPECT_EQ(t->structAds.count("Menu_Settings"), 1u);
    EXPECT_TRUE(t->structAds.at("menu_openCars").isShow);
    EXPECT_FLOAT_EQ(t->structAds.at("menu_openCars").timeShow, 12.5f);
    EXPECT_EQ(t->structAds.at("menu_openCars").levelUnlock, 3);
    // A null rule is a fresh rule: no ads there.
    EXPECT_FALSE(t->structAds.at("menu_buyCar").isShow);

    // A null banner rule or table reads as the fresh one instead of failing the whole table.
    t = ParseAdsConfig(R"({"configBanner": null, "structAds": null})", "t");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->configBanner.isShow);
    EXPECT_TRUE(t->structAds.empty());
}

TEST(AdsRecords, NativeRecordWithoutListHasAnEmptyList) {
    auto n = ParseNativeConfig(R"({"isEnable": true, "timeDestroy": 30, "hiId": "h"})", "t");
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->isEnable);
    EXPECT_FLOAT_EQ(n->timeDestroy, 30);
    EXPECT_EQ(*n->hiId, "h");
    EXPECT_FALSE(n->meId);
    // Unlike the optional lists of the mediation record, listId is a plain vector and can be
    // walked without a test.
    EXPECT_TRUE(n->listId.empty());
    n = ParseNativeConfig(R"({"ListId": ["a", "b"]})", "t");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->listId, (std::vector<std::string>{"a", "b"}));
}

TEST(AdsRecords, WaterfallRetryDelayNeverAsksEveryFrame) {
    EXPECT_FLOAT_EQ(WaterfallRetryDelaySeconds(0), kMinTimeDelayLoadSeconds);
    EXPECT_FLOAT_EQ(WaterfallRetryDelaySeconds(-3), kMinTimeDelayLoadSeconds);
    // NaN compares false with everything, so a plain "less than the minimum" test would let it
    // through. It has to end at the minimum like zero and negative delays.
    EXPECT_FLOAT_EQ(WaterfallRetryDelaySeconds(std::nanf("")), kMinTimeDelayLoadSeconds);
    EXPECT_FLOAT_EQ(WaterfallRetryDelaySeconds(2.5f), 2.5f);
}

TEST(AdsRecords, UnitListsSortAscendingByFloor) {
    std::vector<StructID> list{{"five", 5}, {"one", 1}, {"three", 3}};
    // Ascending order matters because the challenger is chosen as the first floor that reaches
    // MAX's price.
    SortStructIDs(list);
    EXPECT_EQ(*list[0].id, "one");
    EXPECT_EQ(*list[1].id, "three");
    EXPECT_EQ(*list[2].id, "five");
}

}  // namespace
}  // namespace sl
