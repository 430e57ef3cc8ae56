#pragma once
// Runs the lap-race scene: holds the four cars (the player's first), releases them with the
// start lights, shows the dashboard, the race position and the lap, switches cameras, and ends
// the race after the last lap.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AudioSource;
class CarEngine;
class GameObject;
class Image;
class Material;
class MeshRenderer;
class Slider;
class Text;
class TrackManager;
struct Sprite;

class UiManager : public Component {
  public:
    inline static const std::string kDriverCameraName = "Driver Camera";

    // ---- scene references ----
    std::vector<Ref<CarEngine>> car;            // entry 0 is the player's
    std::vector<Ref<TrackManager>> carControl;  // filled from the cars when the scene starts
    Ref<GameObject> instMenuUi;                 // the menu's instance (built by the scene)
    std::vector<Ref<GameObject>> cameras;       // each camera object's name is shown
    Ref<GameObject> finalCam;
    int currentActiveCam = 0;
    std::array<Ref<GameObject>, 3> startLights;
    Ref<MeshRenderer> rendStartLight;
    std::shared_ptr<Material> lightTextureR, lightTextureG;
    float waitTime = 2;      // seconds of game time between lamps
    float cueVolume = 0.8f;  // the lamps' tones: one per lamp, a higher one at green
    int cuesPlayed = 0;
    bool running = false;

    // Dashboard.
    Ref<GameObject> speedometer, interiorHi, interiorLow;
    Ref<Text> txtSpeed, txtKm, txtSpeedPainel, txtRPMPainel;
    Ref<Image> imgGear;
    std::vector<std::shared_ptr<Sprite>> sptGear;  // one per gear index; none: the number shows
    Ref<Text> txtGear;                             // the gear number on the gear picture
    Ref<Slider> rpmSlider;
    Ref<GameObject> btoCams, finalMenu;
    Ref<Text> txtCamName, pos1, txtLap, txtFinal;
    int lap = 0;
    int totalLaps = 3;

    // Set once the player's lap passes totalLaps; from then the classification holds still.
    bool raceEnded = false;
    int finishPosition = 0;

    void Start() override;
    void Update() override;

    // ---- interface buttons ----
    void NextCamera();
    void SceneLoad();
    void Quit();
    // The pause panel's GARAGE button and the back control: back to the garage when the game
    // has one, else quit.
    void LeaveRace();
    inline static const std::string kGarageScene = "MainGarage";
    // The grid dolly arrived.
    void IniciaStartGird();

    // The player's place now (1..4), by the race position rule.
    int CurrentPosition() const;

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Ref<AudioSource> cueSource_;
    void PlayCue(const char* clip);
    SequenceHandle lights_;  // the start-light countdown while it runs
    Sequence LightSequence();
    void SetLamps(bool a, bool b, bool c);
    void UpdateDashboard(CarEngine& player);
    void UpdatePosition();
    void EndRace();
};

}  // namespace sl
