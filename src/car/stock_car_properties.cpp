/*
 * Keeps a car's hit points in step with its stored record and lists its stock values for a field
 * visitor. Awake loads the points under the car's "HP" key, or starts the record at 100, and
 * SaveHpCar writes the current points back. Both need a carID, since the key is built from it.
 */
#include "car/stock_car_properties.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"

namespace sl {

void StockCarProperties::Awake() {
    if (carID.empty()) {
        // Without an id the record key would be the bare "HP", shared by no car.
        Log::Error("StockCarProperties on \"" + gameObject().name() + "\" has no carID");
        return;
    }
    PreferenceStore& store = engine().prefs();
    std::string key = TheManager::CarKey(carID, "HP");
    // Asking for the key first tells a wreck stored with 0 points from a car with no record, which
    // starts at 100 whatever its template says.
    if (store.hasKey(key)) {
        hp = store.getFloat(key);
    } else {
        hp = 100;
        store.setFloat(key, hp);
    }
}

void StockCarProperties::SaveHpCar() {
    if (carID.empty()) return;
    engine().prefs().setFloat(TheManager::CarKey(carID, "HP"), hp);
}

// Shape, physics and the object references are not reported, so a visitor sees only the plain
// stock values and the current hp.
void StockCarProperties::VisitFields(FieldVisitor& v) const {
    v("carID", carID);
    v("requiredLevel", requiredLevel);
    v("nameCar", nameCar);
    v("money", money);
    v("price", price);
    v("hp", hp);
    v("stockColor", stockColor);
    v("stockBodySoftness", stockBodySoftness);
    v("stockRimColor", stockRimColor);
    v("stockRimSoftness", stockRimSoftness);
    v("stockRimMetallic", stockRimMetallic);
    v("stockCaliperColor", stockCaliperColor);
    v("stockWindowColor", stockWindowColor);
    v("stockRimID", stockRimID);
    v("stockTireSizeID", stockTireSizeID);
    v("stockCamber", stockCamber);
    v("stockSuspensionHeight", stockSuspensionHeight);
    v("stockTorque", stockTorque);
    v("stockTopSpeed", stockTopSpeed);
    v("stockHandling", stockHandling);
    v("stockGearDelay", stockGearDelay);
    v("stockOffroadAbility", stockOffroadAbility);
    v("stockLevelPointMultiplier", stockLevelPointMultiplier);
    v("stockCarViewDistance", stockCarViewDistance);
    v("headLensStrenght", headLensStrenght);
    v("stockFrontPositionX", stockFrontPositionX);
    v("stockRearPositionX", stockRearPositionX);
}

}  // namespace sl
