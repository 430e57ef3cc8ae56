/*
 * Creates the player's car and carries its health through the drive. SetUp has to succeed first;
 * it hooks the vehicle's damage and sudden-stop callbacks, which feed AddDmage and the
 * MenuController. Update runs beside this, copying the sky's hour to TheManager and switching the
 * world between day and night when the sky changes over.
 */
#include "freeroam/game_play_manager.h"

#include "car/car_assembly.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "freeroam/menu_controller.h"
#include "freeroam/smoke_fx_ctrl.h"
#include "freeroam/stunt_rules.h"
#include "freeroam/world_components.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

// False only when the start point is missing or the car cannot be created; a missing cash layout
// is logged and the drive goes on.
bool GamePlayManager::SetUp(int layout) {
    if (curveDamage.length() == 0) curveDamage = DefaultCurveDamage();
    GameObject* start = carStartPositionMain.get();
    if (!start || !CreateCarForGamePlay(*start)) return false;
    TheManager::RefillNOSTank();
    EnableCarSounds(true);
    // Health starts from the car's own hp, so a car already below 30 smokes from the start.
    if (StockCarProperties* scp = TheManager::scp.get()) hp = scp->hp;
    if (GameObject* car = TheManager::carObject.get()) {
        smokeFX = AttachSmokeFX(*car);
        if (hp < 30) smokeFX->OpenParticle();
    }
    if (VehicleController* vc = TheManager::vehicleController.get()) {
        // A Ref and not `this`, because the vehicle keeps the callbacks and could still call them
        // after the manager is gone.
        Ref<GamePlayManager> self = *this;
        vc->onDamage = [self](float strength) {
            if (GamePlayManager* g = self.get()) g->AddDmage(strength);
        };
        vc->onSuddenStop = [self](float change) {
            if (GamePlayManager* g = self.get())
                if (MenuController* m = g->menuController.get()) m->CrashedCar(change);
        };
    }
    cashLayout = layout;
    const std::string path = "CashParents/" + std::to_string(layout);
    if (auto tmpl = engine().resources().load<Template>(path))
        cashParent = engine().Instantiate(*tmpl);
    else
        Log::Error("free roam: no cash layout \"" + path + "\"");
    return true;
}

void GamePlayManager::AddDmage(float strength) {
    // A wreck takes no more damage, so count_crash_car rises once per wreck: a hit from 20 to 0
    // adds one, and the next hit returns here.
    if (hp <= 0) return;
    hp = HpAfterHit(hp, strength, curveDamage);
    if (StockCarProperties* scp = TheManager::scp.get()) {
        scp->hp = hp;
        scp->SaveHpCar();
    }
    if (MenuController* m = menuController.get()) m->OpenRePairCar();
    if (hp < 30)
        if (SmokeFXCtrl* fx = smokeFX.get()) fx->OpenParticle();
    if (hp <= 0) {
        PreferenceStore& p = engine().prefs();
        p.setInt("count_crash_car",
                 p.hasKey("count_crash_car") ? p.getInt("count_crash_car") + 1 : 1);
    }
}

void GamePlayManager::CallRePairCar() {
    if (MenuController* m = menuController.get()) m->OpenRePairCar();
}

void GamePlayManager::ApplyDayNight(bool isNight) {
    night = isNight;
    if (CityEnviCtrl* c = cityEnvi.get()) {
        if (isNight)
            c->Night();
        else
            c->Day();
    }
    if (GameObject* n = nightObjects.get()) n->SetActive(isNight);
}

void GamePlayManager::Update() {
    TheManager::noAdTime += engine().time().deltaTime;
    if (TimeOfDaySky* s = sky.get()) {
        // Kept for the next build of the scene, which starts its sky from this hour.
        TheManager::theGameHour = s->hour;
        // ApplyDayNight stores the new answer, so the switch is made once per change and not every
        // frame.
        if (s->IsNight() != night) ApplyDayNight(s->IsNight());
    }
}

void GamePlayManager::DescribeActions(ActionList& a) const {
    a.Add("CallRePairCar", &GamePlayManager::CallRePairCar);
    a.Add("AddDmage", &GamePlayManager::AddDmage);
}

void GamePlayManager::VisitFields(FieldVisitor& v) const {
    v("hp", hp);
    v("cashLayout", cashLayout);
    v("night", night);
}

}  // namespace sl
