// MenuController: pause and resume, units, the settings sliders, the garage prompt, leaving for
// the garage and restarting.
#include "ads/ads_manager.h"
#include "car/car_deformation.h"
#include "car/car_paint.h"
#include "freeroam/challenge_link.h"
#include "freeroam/menu_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/rect_transform.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"
#include "ui/pause_parent_ctrl.h"
#include "ui/scene_opener_button.h"
#include "ui/slider_percentage.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
}

// Pausing stops the clock, the player's vehicle, the sounds and the driving HUD and opens the
// pause panel; resuming reverses this. Both do their work in a callback handed to
// ShowInterstialOrRun, which may run later, so the callback holds a Ref and tests the state again.
// The settings setters write preference keys that pausing reads back to fill the sliders. The
// garage and restart exits set leaving, which nothing here clears, so that a second exit or a new
// pause is refused, and they put the time scale back to 1 before loading.
void MenuController::PauseGame() {
    if (paused || leaving) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_settings, [self] {
        MenuController* m = self.get();
        // Two requests can both pass the outer test before either callback runs. Without this
        // second test the later one would store a listener volume of 0, and resuming would stay
        // silent.
        if (!m || m->paused) return;
        Engine& e = m->engine();
        e.time().timeScale = 0;
        if (TimeOfDaySky* s = m->sky.get()) TheManager::theGameHour = s->hour;
        if (VehicleController* vc = m->playerVehicle.get()) vc->SetEnabled(false);
        if (GameObject* t = m->topBarParent.get()) t->SetActive(true);
        m->paused = true;
        if (m->challenges) m->challenges->Paused();
        EnableCarSounds(false);
        // The whole scene falls silent with the clock.
        if (AudioListener* l = e.FindObjectOfType<AudioListener>()) {
            m->listenerVolume_ = l->volume;
            l->volume = 0;
        }
        if (GameObject* h = m->gamePlayParent.get()) h->SetActive(false);
        m->SaveCurrentValues();
        if (PauseParentCtrl* p = m->pauseParent.get()) p->Open();
        PreferenceStore& prefs = e.prefs();
        // A slider or image that is gone is skipped, so the others are still filled.
        auto fill = [](const Ref<SliderPercentage>& s, float v) {
            if (SliderPercentage* sp = s.get())
                if (Image* i = sp->slider.get()) {
                    i->SetFillAmount(v);
                    sp->UpdateLabel();
                }
        };
        fill(m->audioVolumeSlider, prefs.getFloat(TheManager::PlayerKey("AudioVolume")));
        fill(m->soundFxSlider, prefs.getFloat(TheManager::PlayerKey("SoundFxVolume")));
        // Inverse of SetCameraViewDistance: a stored 1.12 gives (1.12 - 0.87) * 2 = 0.5, half the
        // slider.
        fill(m->cameraViewDistanceSlider,
             (prefs.getFloat(TheManager::PlayerKey("CarViewDistanceMultiplier")) - 0.87f) * 2);
    });
}

// paused stays true until the callback has restored the scene, so a PauseGame call made while the
// callback is pending does nothing.
void MenuController::PlayGame() {
    if (!paused) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_settings, [self] {
        MenuController* m = self.get();
        if (!m || !m->paused) return;
        if (VehicleController* vc = m->playerVehicle.get()) vc->SetEnabled(true);
        if (GameObject* t = m->topBarParent.get()) t->SetActive(false);
        m->engine().time().timeScale = 1;
        if (PauseParentCtrl* p = m->pauseParent.get()) p->Close();
        if (GameObject* h = m->gamePlayParent.get()) h->SetActive(true);
        EnableCarSounds(true);
        // The volume returns to the one measured by PauseGame, not to a figure read from the
        // preferences.
        if (AudioListener* l = m->engine().FindObjectOfType<AudioListener>())
            l->volume = m->listenerVolume_;
        m->UpdateDriveKM();
        m->ResetCarInputs();
        m->ApplyCameraDistance();
        m->paused = false;
        if (m->challenges) m->challenges->Resumed();
        m->UseTPSCamera();
    });
}

void MenuController::UseKM() {
    TheManager::currentSpeedUnit = "KPH";
    TheManager::currentDistanceUnit = "KM";
    // The member and the static factor are set together so that readers of either agree; 1 leaves
    // metric figures as they are.
    mileMultiplier = TheManager::mileMultiplier = 1;
    engine().prefs().setString(TheManager::PlayerKey("DistanceUnit"), "KM");
    for (const Ref<Text>& t : KMLabels)
        if (Text* x = t.get()) x->text = "KM";
    for (const Ref<Text>& t : KMHLabels)
        if (Text* x = t.get()) x->text = "KPH";
}

void MenuController::UseMile() {
    TheManager::currentSpeedUnit = "MPH";
    TheManager::currentDistanceUnit = "MI";
    // Miles per kilometre: 100 km becomes 62.1.
    mileMultiplier = TheManager::mileMultiplier = 0.621371f;
    // The stored word is "Mile" while the labels and the current unit say "MI"; a reader of this
    // key has to compare with "Mile".
    engine().prefs().setString(TheManager::PlayerKey("DistanceUnit"), "Mile");
    for (const Ref<Text>& t : KMLabels)
        if (Text* x = t.get()) x->text = "MI";
    for (const Ref<Text>& t : KMHLabels)
        if (Text* x = t.get()) x->text = "MPH";
}

// Only the preference changes here. PlayMoneyCue reads the key for each cue, so the next one
// already uses the new volume.
void MenuController::SetSoundFxVolume() {
    if (SliderPercentage* s = soundFxSlider.get())
        engine().prefs().setFloat(TheManager::PlayerKey("SoundFxVolume"), s->value());
}

void MenuController::SetAudioVolume() {
    if (SliderPercentage* s = audioVolumeSlider.get())
        engine().prefs().setFloat(TheManager::PlayerKey("AudioVolume"), s->value());
}

// Maps a slider value of 0 to 1 onto 0.87 to 1.37, so 0.6 is stored as 1.17. PauseGame holds the
// inverse, and the two formulas must change together.
void MenuController::SetCameraViewDistance() {
    if (SliderPercentage* s = cameraViewDistanceSlider.get())
        engine().prefs().setFloat(TheManager::PlayerKey("CarViewDistanceMultiplier"),
                                  s->value() * 0.5f + 0.87f);
}

void MenuController::BackGara() {
    if (leaving || paused) return;
    if (challenges && challenges->InChallenge()) return;
    GameObject* panel = phoneBackGara.get();
    if (!panel || panel->activeSelf()) return;
    // The game runs on at a fifth of its speed while the question is open.
    engine().time().timeScale = 0.2f;
    panel->SetActive(true);
    RectTransform& r = EnsureRect(*panel);
    r.SetAnchoredX(1000);
    // The duration is in game time: 0.06 s at a time scale of 0.2 lasts 0.3 s for the player.
    TweenEngine::Of(engine()).AnchoredX(*panel, 0, 0.3f * 0.2f).SetEase(Ease::InOutBack);
}

void MenuController::NoBackGara() {
    GameObject* panel = phoneBackGara.get();
    if (!panel || !panel->activeSelf() || leaving) return;
    Ref<GameObject> ref = *panel;
    Ref<MenuController> self = *this;
    // Multiplying by the current time scale keeps the slide at 0.3 real seconds, whatever the
    // scale is when it starts.
    TweenEngine::Of(engine())
        .AnchoredX(*panel, 1000, 0.3f * engine().time().timeScale)
        .SetEase(Ease::InOutBack)
        .OnComplete([ref, self] {
            // Normal speed returns only once the panel is out. The controller and the panel are
            // checked separately because either may be gone by then.
            if (MenuController* m = self.get()) m->engine().time().timeScale = 1;
            if (GameObject* p = ref.get()) p->SetActive(false);
        });
}

void MenuController::YesBackGara() {
    if (GameObject* panel = phoneBackGara.get()) panel->SetActive(false);
    GoBackGaraWithCheckPoint();
}

// The one way back to the garage: it saves, covers the screen and really loads the garage, so
// nothing is left standing at time scale 0 under the cover.
void MenuController::GoBackGaraWithCheckPoint() {
    if (leaving) return;
    // Set before the request, so a second press while the callback is pending cannot save and load
    // again.
    leaving = true;
    SaveCurrentValues();
    if (GameObject* c = loadEventCtrl.get()) c->SetActive(true);
    TheManager::isShowCarRw = TheManager::isShowCarSuggest = false;
    engine().time().timeScale = 1;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_settings, [self] {
        MenuController* m = self.get();
        if (!m) return;
        SaveCurrentCarDeformation();
        // Set once more because the callback may run later, and a pause callback that was still
        // pending could have stopped the clock meanwhile.
        m->engine().time().timeScale = 1;
        if (SceneOpenerButton* b = m->backToGarage.get())
            b->OnClick();
        else
            SceneLoaderManager::LoadThroughLoader(m->engine(), "MainGarage");
    });
}

void MenuController::RestartGameButton() {
    if (leaving) return;
    leaving = true;
    SaveCurrentValues();
    if (GameObject* f = faderpanel.get()) f->SetActive(true);
    StartSequence(RestartLater());
}

Sequence MenuController::RestartLater() {
    // Real time, because a restart from the pause panel starts at time scale 0, where a scaled
    // wait would not end.
    co_await WaitReal{0.3f};
    engine().time().timeScale = 1;
    SceneLoaderManager::LoadThroughLoader(engine(), engine().scenes().ActiveSceneName());
}

}  // namespace sl
