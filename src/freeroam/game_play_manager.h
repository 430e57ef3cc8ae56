#pragma once
// The free-roam world's manager: it places the player's car at the start point, lays out one of
// the five cash layouts, keeps the car's hit points and applies damage through its curve, and
// follows the sky's clock (the city's day and night looks, the night-only objects, the game
// hour), advancing the ad-free timer.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/curve.h"

namespace sl {

class MenuController;
class TimeOfDaySky;
class CityEnviCtrl;
class SmokeFXCtrl;
struct StockCarData;

class GamePlayManager : public Component {
  public:
    float hp = 100;  // 0..100 in this scene, copied from the car's record at start
    AnimationCurve curveDamage;
    Ref<MenuController> menuController;
    Ref<TimeOfDaySky> sky;
    Ref<CityEnviCtrl> cityEnvi;
    Ref<GameObject> nightObjects;  // tagged "no": shown only at night
    Ref<GameObject> carStartPositionMain;
    Ref<GameObject> cashParent;
    Ref<SmokeFXCtrl> smokeFX;
    int cashLayout = 0;
    bool night = false;

    // Builds the car at the start point and the cash layout; false when the car cannot be built.
    bool SetUp(int layout);

    // Starts the next challenge of the garage's drive mode ("NumOfDriveMode" + the mode's name),
    // or, past the mode's list, goes on as free roam. Defined with the challenges
    // (src/challenges/), which run it.
    void OpenDriveMode();

    void AddDmage(float strength);
    void CallRePairCar();
    void ApplyDayNight(bool isNight);

    // ---- the car offer after a challenge (game_play_manager_offers.cpp) ----
    std::vector<std::shared_ptr<const StockCarData>> listCar;  // the candidates of the last check
    Ref<GameObject> car;                                       // the preview car, or null
    Ref<GameObject> carSuggestTrans;                           // where the preview car stands
    bool isFirstSuggest = false;                               // an offer was made in this visit
    // False at once when an offer was made in this visit or a drive-mode run is on; otherwise
    // builds the candidates and the preview car and answers whether there was one.
    bool CheckSuggestCar();
    void SuggestCar();
    std::string IDCarSuggest() const;  // the preview car's id, "" without one
    void DestroyCar();

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
