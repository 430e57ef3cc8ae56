#pragma once
// The rewards' content (the data folder's "offers/offers.json"): the distance gifts and the cars
// each may give, the diamond exchanges of the shop, the gift cards' reward table, and the rule
// data of the car offer. Checked when the game starts; an error names the file and the field.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "state/drive_mode.h"

namespace sl {

class Engine;
struct StockCarData;

struct GiftContent {
    float km = 10;  // total distance driven that opens the gift
    // The cars the gift may give, in order of preference: the first one the player does not own
    // is offered, so a gift never hands over a car already bought.
    std::vector<std::string> cars;
};

struct DiamondExchange {
    int32_t diamonds = 0;
    int32_t cash = 0;
};

// One gift card's reward: cash or diamonds (exactly one of them is not zero).
struct CardReward {
    int32_t cash = 0;
    int32_t diamonds = 0;
};

struct CarOfferRule {
    std::vector<Money> currencies{Money::cash};  // what the offered car may be priced in
    bool pickLast = true;                        // the last candidate, else the first
    float appearSeconds = 1;
    float slowMotion = 0.2f;
    float turnDegreesPerSecond = -50;
};

struct OffersContent {
    std::vector<GiftContent> gifts;  // gift 1, 2, 3...
    std::vector<DiamondExchange> exchanges;
    int32_t packPower = 1;                             // the table row the shop's cards use
    std::vector<std::array<CardReward, 3>> cardTable;  // by packPower - 1, then card draw - 1
    CarOfferRule carOffer;
};

// Reads and checks the file; `catalogue` is what gift car ids are checked against. Throws
// JsonError naming the file and the field.
OffersContent LoadOffersContent(const std::filesystem::path& file,
                                const std::vector<StockCarData>& catalogue);

// Loads the content at the game's start and keeps it with the engine; throws as above.
void InstallOffersContent(Engine& engine, const std::vector<StockCarData>& catalogue);
// The installed content (defaults when none was installed, as in a test that builds a panel
// alone).
const OffersContent& OffersContentOf(Engine& engine);

}  // namespace sl
