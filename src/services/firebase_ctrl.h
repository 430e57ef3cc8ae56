#pragma once
// The game's own analytics: the play-time milestones ("Played_10" ... "Played_60"), the
// mission popup events with the user properties after each, and the first quit on a device.
//
// Play time counts the game's unscaled clock from StartTimePlay, on top of what earlier runs
// stored under "TimePlay": time the application spends in the background does not count, and
// a frame that passes several milestones at once sends each of them, in order.
#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class FirebaseCtrl : public Component {
  public:
    // The user properties, in the order they are sent; the names are the property names.
    enum class PropertiesName : int32_t {
        count_mission_finish = 0,
        count_mission_enter = 1,
        total_distance_move = 2,
        count_check_all_map = 3,
        count_crash_car = 4,
        count_repair_car = 5,
    };
    static constexpr std::array<int32_t, 5> kMilestones{10, 20, 30, 45, 60};

    // The registered instance: the first one created while none is registered.
    static Ref<FirebaseCtrl> instance;

    double timeOpenPlay = 0;  // unscaled seconds when tracking started in this scene
    bool isTime = false;
    int32_t timePlay = 0;       // seconds stored under "TimePlay" when tracking started
    int32_t totalTimePlay = 0;  // timePlay plus the whole seconds since timeOpenPlay
    bool checkTime_10s = false, checkTime_20s = false, checkTime_30s = false, checkTime_45s = false,
         checkTime_60s = false;
    bool startTime = false;
    // Set in the scene: this scene's start also starts the play time (the garage).
    bool startTimeWithScene = false;

    void StartTimePlay();
    void LogEventAcceptMission();
    void LogEventRejectMission();
    void LogEventAutoMission();
    void LogProperties();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool* Pending(int32_t milestone);
};

// "quit_game_first_time", once per device (the "QuitFirst" key).
void ReportFirstQuit();

}  // namespace sl
