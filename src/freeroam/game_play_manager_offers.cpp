// The free-roam manager's part of the car offer: the candidates and the preview car.
#include "car/stock_car_properties.h"
#include "freeroam/game_play_manager.h"
#include "offers/car_offer.h"
#include "offers/offers_content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"

namespace sl {

bool GamePlayManager::CheckSuggestCar() {
    if (isFirstSuggest) return false;
    // A drive-mode run goes from one challenge straight into its next start: no offer there.
    if (TheManager::driveMode != DriveMode::free) return false;
    SuggestCar();
    return car.get() != nullptr;
}

void GamePlayManager::SuggestCar() {
    DestroyCar();
    const CarOfferRule& rule = OffersContentOf(engine()).carOffer;
    listCar = OfferCandidates(CarCatalogue(engine()), engine().prefs(), TheManager::cash,
                              rule.currencies);
    if (listCar.empty()) return;
    GameObject* anchor = carSuggestTrans.get();
    if (!anchor) {
        Log::Error("free roam: the car offer has no place for its preview car");
        return;
    }
    if (GameObject* preview =
            BuildPreviewCar(engine(), rule.pickLast ? *listCar.back() : *listCar.front(), *anchor))
        car = *preview;
}

std::string GamePlayManager::IDCarSuggest() const {
    if (GameObject* c = car.get())
        if (StockCarProperties* p = c->GetComponent<StockCarProperties>()) return p->carID;
    return {};
}

void GamePlayManager::DestroyCar() {
    if (GameObject* c = car.get()) engine().Destroy(*c);
    car = nullptr;
}

}  // namespace sl
