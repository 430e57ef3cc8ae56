/*
 * Reads the rewards' JSON into one OffersContent, checking values as it goes, so a bad entry stops
 * the load before anything is registered. InstallOffersContent registers the finished object under
 * a fixed resource path, and OffersContentOf looks it up there, handing out built-in defaults when
 * it finds none. Install therefore has to run before the first reader that needs the real data.
 */
#include "offers/offers_content.h"

#include <memory>
#include <set>

#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/json/json.h"

namespace sl {

namespace {

constexpr const char* kResourcePath = "Offers/Content";
constexpr int32_t kMaxAmount = 100000000;

// Refuses an empty list, so the loops over its result run at least once and the loaded lists are
// never empty.
std::vector<JsonReader> NonEmptyList(const JsonReader& doc, const char* key) {
    JsonReader list = doc.Array(key);
    if (list.Size() == 0) list.Fail("at least one entry");
    return list.Elements();
}

// The match is exact and case-sensitive. Fail must not return, since no value follows it.
Money ReadMoney(const JsonReader& r) {
    const std::string s = r.As<std::string>();
    if (s == "cash") return Money::cash;
    if (s == "diamond") return Money::diamond;
    if (s == "ads") return Money::ads;
    r.Fail("one of cash, diamond, ads");
}

}  // namespace

OffersContent LoadOffersContent(const std::filesystem::path& file,
                                const std::vector<StockCarData>& catalogue) {
    // Ids are collected first so that each gift car is a set lookup.
    std::set<std::string> known;
    for (const StockCarData& c : catalogue) known.insert(c.carID);
    OffersContent c;
    JsonReader doc = JsonReader::FromFile(file);
    doc.AllowOnly({"gifts", "exchanges", "giftCards", "carOffer"});
    float lastKm = 0;
    for (const JsonReader& g : NonEmptyList(doc, "gifts")) {
        g.AllowOnly({"km", "cars"});
        GiftContent gift;
        gift.km = g.RequireRange<float>("km", 0.1f, 100000);
        // Distances must strictly rise: 10, 20, 20 fails at the third gift.
        if (gift.km <= lastKm) g.Member("km").Fail("more than the gift before");
        lastKm = gift.km;
        for (const JsonReader& id : NonEmptyList(g, "cars")) {
            const std::string carId = id.As<std::string>();
            if (!known.count(carId)) id.Fail("the id of a car of the catalogue");
            gift.cars.push_back(carId);
        }
        c.gifts.push_back(std::move(gift));
    }
    for (const JsonReader& e : NonEmptyList(doc, "exchanges")) {
        e.AllowOnly({"diamonds", "cash"});
        c.exchanges.push_back({e.RequireRange<int32_t>("diamonds", 1, kMaxAmount),
                               e.RequireRange<int32_t>("cash", 1, kMaxAmount)});
    }
    {
        JsonReader cards = doc.Member("giftCards");
        cards.AllowOnly({"packPower", "table"});
        for (const JsonReader& row : NonEmptyList(cards, "table")) {
            // Checked before the cells are indexed 0 to 2 below.
            if (row.Size() != 3) row.Fail("three rewards, one per card draw");
            std::array<CardReward, 3> rewards;
            std::vector<JsonReader> cells = row.Elements();
            for (size_t i = 0; i < 3; ++i) {
                cells[i].AllowOnly({"cash", "diamonds"});
                rewards[i].cash = cells[i].OptionalRange<int32_t>("cash", 0, 1, kMaxAmount);
                rewards[i].diamonds = cells[i].OptionalRange<int32_t>("diamonds", 0, 1, kMaxAmount);
                // Equal tests mean both or neither is set. Cash 50000 alone gives true against
                // false and passes; an empty cell gives false against false and fails.
                if ((rewards[i].cash > 0) == (rewards[i].diamonds > 0))
                    cells[i].Fail("either \"cash\" or \"diamonds\"");
            }
            c.cardTable.push_back(rewards);
        }
        // Read after the table because the row count is its upper limit: two rows allow 1 or 2.
        c.packPower = cards.RequireRange<int32_t>("packPower", 1, int32_t(c.cardTable.size()));
    }
    {
        JsonReader o = doc.Member("carOffer");
        o.AllowOnly({"currencies", "pick", "appearSeconds", "slowMotion", "turnDegreesPerSecond"});
        // The rule starts out holding cash; without clearing, cash would stay accepted even when
        // the file leaves it out.
        c.carOffer.currencies.clear();
        for (const JsonReader& m : NonEmptyList(o, "currencies"))
            c.carOffer.currencies.push_back(ReadMoney(m));
        const std::string pick = o.Require<std::string>("pick");
        if (pick != "last" && pick != "first") o.Member("pick").Fail("\"last\" or \"first\"");
        c.carOffer.pickLast = pick == "last";
        c.carOffer.appearSeconds = o.RequireRange<float>("appearSeconds", 0, 60);
        c.carOffer.slowMotion = o.RequireRange<float>("slowMotion", 0.01f, 1);
        c.carOffer.turnDegreesPerSecond = o.RequireRange<float>("turnDegreesPerSecond", -720, 720);
    }
    return c;
}

void InstallOffersContent(Engine& engine, const std::vector<StockCarData>& catalogue) {
    auto content = std::make_shared<const OffersContent>(
        LoadOffersContent(engine.resources().dataDir() / "offers" / "offers.json", catalogue));
    engine.resources().Register<const OffersContent>(kResourcePath, content);
}

// Returns a reference, not a share of ownership, so it relies on the engine's resources keeping
// the registered object.
const OffersContent& OffersContentOf(Engine& engine) {
    if (auto c = engine.resources().load<const OffersContent>(kResourcePath)) return *c;
    // Built once, on first need. Its gifts list no cars, and its single table row matches the
    // default packPower of 1.
    static const OffersContent fallback = [] {
        OffersContent d;
        d.gifts = {{10, {}}, {20, {}}, {50, {}}};
        d.exchanges = {{10, 25000}};
        d.cardTable = {{{{50000, 0}, {0, 20}, {30000, 0}}}};
        return d;
    }();
    return fallback;
}

}  // namespace sl
