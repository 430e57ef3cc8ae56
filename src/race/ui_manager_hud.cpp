// UiManager: the dashboard, the race position and the end of the race.
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "race/car_engine.h"
#include "race/race_hud_text.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"

namespace sl {
void UiManager::Update() {
    if (car.empty()) return;
    // Without a player car the whole HUD stands still, the lap count included.
    CarEngine* player = car.front().get();
    if (!player) return;
    UpdateDashboard(*player);
    if (running && !raceEnded) UpdatePosition();
    TrackManager* tracker = carControl.empty() ? nullptr : carControl.front().get();
    if (tracker) lap = tracker->CurrentLap();
    SetText(txtLap, LapText(lap, totalLaps));
    // CurrentLap is 1 from the start line, so with 3 laps this fires when it reads 4, once three
    // full lap lengths are covered. The raceEnded test makes it happen once.
    if (lap > totalLaps && !raceEnded) EndRace();
}

void UiManager::UpdateDashboard(CarEngine& player) {
    const SpeedTexts t =
        FormatSpeedTexts(player.GetCurrentMPH(), player.GetCurrentKPH(), player.speedTypeMPH);
    SetText(txtSpeed, t.txtSpeed);
    // These two texts are optional; a widget without a new one keeps what it last showed.
    if (t.txtKm) SetText(txtKm, *t.txtKm);
    if (t.txtSpeedPainel) SetText(txtSpeedPainel, *t.txtSpeedPainel);
    const int gear = player.GetCurrentGear();
    // A gear with no picture, such as a negative index, leaves the previous sprite in place, while
    // txtGear is still updated.
    if (Image* img = imgGear.get(); img && gear >= 0 && gear < static_cast<int>(sptGear.size()))
        img->sprite = sptGear[static_cast<size_t>(gear)];
    SetText(txtGear, GearText(gear));
    const float revs = player.GetCurrentRPM();
    if (Slider* s = rpmSlider.get()) s->SetValue(revs);
    SetText(txtRPMPainel, std::to_string(static_cast<int>(revs)));
}

// Compares distance covered since the start, laps included. A car without a tracker counts as 0,
// and cars after the fourth are not compared.
int UiManager::CurrentPosition() const {
    auto progressOf = [this](size_t i) {
        const TrackManager* t = i < carControl.size() ? carControl[i].get() : nullptr;
        return t ? t->_progressDistance : 0.0f;
    };
    return RacePosition(progressOf(0), {progressOf(1), progressOf(2), progressOf(3)});
}

// Also stores the place in the player's tracker and keeps txtFinal current, so the closing text is
// ready before finalMenu is shown.
void UiManager::UpdatePosition() {
    const int position = CurrentPosition();
    SetText(pos1, PositionText(position, static_cast<int>(car.size())));
    if (!carControl.empty())
        if (TrackManager* t = carControl.front().get()) t->_startPosition = position;
    SetText(txtFinal, FinishText(position));
}

void UiManager::EndRace() {
    // The place the player crossed the line in is final: the others driving on must not
    // change it any more.
    finishPosition = CurrentPosition();
    if (running) UpdatePosition();
    // From here Update no longer calls UpdatePosition, which freezes the displayed place.
    raceEnded = true;
    Show(btoCams, false);
    Show(finalMenu, true);
    Show(finalCam, true);
    for (const Ref<GameObject>& c : cameras) Show(c, false);
}

}  // namespace sl
