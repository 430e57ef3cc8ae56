#pragma once
// The garage scene's controller. This file holds its start: the money load, the first-run
// set-up and the first drive out into free roam; the menus are added beside it.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "state/drive_mode.h"

namespace sl {

struct StockCarData;

class MainGarageManager : public Component {
  public:
    std::string currentMenu = "Garage";
    int32_t currentGameStatus = 0;  // copy of "GameStatus"; 0 = never set up
    bool garageLoaded = false;
    // True once the game hour has been set in this process.
    static inline bool hourSet = false;
    // The stock values of the car being written or shown.
    std::shared_ptr<const StockCarData> scp;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    // First-run settings: graphics, units, volumes, camera distance.
    void SetFirstTimeSettings();
    // The first record of the current car (TheManager::currentCarID, stock values in scp).
    void SetCarPrefs();

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

    static constexpr const char* kFirstCarID = "130";

  private:
    void FirstRunSetup();
    Sequence FreeModeButton(DriveMode driveMode);
    Sequence DriveCo(DriveMode driveMode);
};

}  // namespace sl
