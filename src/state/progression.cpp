// The economy's pure rules: level points, leagues and bets, part and paint prices.
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"

namespace sl {

namespace {
PreferenceStore& Store() {
    return Engine::Current().prefs();
}

// The bet of each event level; anything outside the table bets the minimum.
constexpr std::array<int32_t, 11> kCashBets = {100,  100,  200,  500,  1000, 1500,
                                               2000, 3000, 4000, 6000, 10000};
}  // namespace

float TheManager::currentCarPointMultiplier() {
    return Store().getFloat(CarKey(currentCarID, "CurrentCarPointMultiplier"));
}

float TheManager::currentCarAttraction() {
    return Store().getFloat(CarKey(currentCarID, "CurrentCarAttraction"));
}

float TheManager::currentLevelPointMultiplier() {
    return currentCarPointMultiplier() * ((currentCarAttraction() + 100.0f) / 100.0f);
}

void TheManager::AddLevelPoints(float levelPoint) {
    float m = currentLevelPointMultiplier();
    std::string key = PlayerKey("LevelPoint");
    Store().setInt(key, Store().getInt(key) + RoundToInt(m * levelPoint));
}

int32_t TheManager::currentCup() {
    // The prefix comes from the stored name here, not from currentPlayerName; nothing stores
    // one, so this is "Cup" too.
    return Store().getInt(Store().getString("CurrentPlayerName") + "Cup");
}

std::string TheManager::currentLeague(int32_t cup) {
    std::string league = leagues[0];
    for (size_t i = 0; i < leagues.size(); ++i)
        if (requiredCups[i] <= cup) league = leagues[i];
    return league;
}

int32_t TheManager::currentEventLevel(std::string_view league) {
    for (size_t i = 0; i < leagues.size(); ++i)
        if (leagues[i] == league) return int32_t(i);
    Log::Error("no league named \"" + std::string(league) + "\"; using event level 0");
    return 0;
}

int32_t TheManager::desiredCashBet() {
    int32_t level = currentEventLevel(currentLeague(currentCup()));
    if (level < 0 || level >= int32_t(kCashBets.size())) return 100;
    return kCashBets[size_t(level)];
}

int32_t TheManager::partPrice(int32_t price) {
    // Single precision, multiplied left to right, then rounded.
    float level = float(currentCarLevel);
    return RoundToInt(level * level * float(price) * 4.0f);
}

int32_t TheManager::paintPrice(int32_t price) {
    // The product is taken in 32 bits before it becomes a float, as the game always did.
    int32_t product = int32_t(uint32_t(price) * uint32_t(currentCarLevel));
    return RoundToInt(float(product));
}

}  // namespace sl
