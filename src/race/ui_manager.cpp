/*
 * Drives the race from the waiting grid to the exit buttons. Start holds the cars, pairs each with
 * its tracker and launches LightSequence, a coroutine that steps the lamps over game time and then
 * releases the cars. Its `running` flag is shared state: it marks the race as on, lets Update
 * refresh the race position and keeps IniciaStartGird from starting another countdown. The button
 * handlers switch cameras, reload the scene or leave it.
 */
#include "race/ui_manager.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "race/car_engine.h"
#include "race/track_manager.h"

namespace sl {
void UiManager::Start() {
    Show(speedometer, false);
    Show(interiorHi, false);
    Show(interiorLow, true);
    running = false;
    SetText(txtCamName, "Change camera");
    carControl.clear();
    for (const Ref<CarEngine>& c : car) {
        CarEngine* engineOfCar = c.get();
        if (!engineOfCar) {
            // An empty entry keeps carControl index for index with `car`; CurrentPosition reads
            // the trackers by car number.
            carControl.emplace_back();
            continue;
        }
        // Cars stay held until the end of LightSequence sets this flag again.
        engineOfCar->_start = false;
        carControl.emplace_back(engineOfCar->gameObject().GetComponent<TrackManager>());
    }
    lights_ = StartSequence(LightSequence());
    if (MeshRenderer* board = rendStartLight.get()) board->SetSharedMaterial(lightTextureR);
    SetLamps(false, false, false);
}

// The audio source is made on the first cue and reused by the later ones. cuesPlayed goes up only
// when both the source and the clip were found.
void UiManager::PlayCue(const char* clip) {
    // The lights' tones are heard the same wherever the camera is.
    if (!cueSource_.get()) {
        AudioSource& s = gameObject().AddComponent<AudioSource>();
        s.spatialBlend = 0;
        cueSource_ = s;
    }
    auto sound = engine().resources().load<AudioClip>(clip);
    if (AudioSource* s = cueSource_.get(); s && sound) {
        s->PlayOneShot(std::move(sound), cueVolume);
        ++cuesPlayed;
    }
}

void UiManager::SetLamps(bool a, bool b, bool c) {
    Show(startLights[0], a);
    Show(startLights[1], b);
    Show(startLights[2], c);
}

// With waitTime at 2 the lamps light at 5, 7 and 9 seconds of game time, one at a time, and the
// cars go at 11. The third lamp stays lit after the release.
Sequence UiManager::LightSequence() {
    co_await WaitScaled{5.0f};
    SetLamps(true, false, false);
    PlayCue("Sounds/StartBeep");
    co_await WaitScaled{waitTime};
    SetLamps(false, true, false);
    PlayCue("Sounds/StartBeep");
    co_await WaitScaled{waitTime};
    SetLamps(false, false, true);
    PlayCue("Sounds/StartBeep");
    co_await WaitScaled{waitTime};
    if (MeshRenderer* board = rendStartLight.get()) board->SetSharedMaterial(lightTextureG);
    PlayCue("Sounds/StartGo");
    running = true;
    for (const Ref<CarEngine>& c : car)
        if (CarEngine* e = c.get()) e->_start = true;
}

void UiManager::IniciaStartGird() {
    if (!cameras.empty()) Show(cameras.front(), true);
    // The grid camera may arrive before the lights have run or long after the cars were
    // released; one countdown at a time, and none once the race is on, so the lamps never
    // light again mid-race.
    if (!running && !lights_.IsRunning()) lights_ = StartSequence(LightSequence());
    Show(btoCams, true);
    Show(speedometer, true);
    Show(interiorLow, true);
    Show(interiorHi, false);
}

void UiManager::NextCamera() {
    if (cameras.empty()) return;
    // Wraps past the last camera: with three, index 2 goes back to 0.
    currentActiveCam = (currentActiveCam + 1) % static_cast<int>(cameras.size());
    for (int i = 0; i < static_cast<int>(cameras.size()); ++i)
        Show(cameras[i], i == currentActiveCam);
    GameObject* active = cameras[currentActiveCam].get();
    // A missing camera object gives an empty name, which clears the label and counts as an
    // exterior view.
    const std::string name = active ? active->name() : std::string();
    SetText(txtCamName, name);
    // The view is recognised by the object's name, so renaming that camera in the content would
    // leave the exterior dashboard on.
    const bool interior = name == kDriverCameraName;
    if (!car.empty())
        if (CarEngine* player = car.front().get()) player->interiorActive = interior ? 1 : 0;
    Show(speedometer, !interior);
    Show(interiorLow, !interior);
    Show(interiorHi, interior);
}

void UiManager::SceneLoad() {
    engine().scenes().LoadScene(engine().scenes().ActiveSceneName());
}

void UiManager::Quit() {
    engine().Quit();
}

void UiManager::LeaveRace() {
    // The lap race can also run as a program of its own, with no garage to go back to.
    if (engine().scenes().HasScene(kGarageScene))
        engine().scenes().LoadScene(kGarageScene);
    else
        engine().Quit();
}

void UiManager::DescribeActions(ActionList& a) const {
    a.Add("NextCamera", &UiManager::NextCamera);
    a.Add("SceneLoad", &UiManager::SceneLoad);
    a.Add("Quit", &UiManager::Quit);
    a.Add("LeaveRace", &UiManager::LeaveRace);
    a.Add("IniciaStartGird", &UiManager::IniciaStartGird);
}

void UiManager::VisitFields(FieldVisitor& v) const {
    v("running", running);
    v("lap", lap);
    v("totalLaps", totalLaps);
    v("currentActiveCam", currentActiveCam);
    v("raceEnded", raceEnded);
    v("cuesPlayed", cuesPlayed);
    v("finishPosition", finishPosition);
}

}  // namespace sl
