/*
 * Builds the challenge families' HUD once per HUD object and connects its widgets to the
 * components that drive them. Ensure loads the layout, publishes the parent for the speed camera
 * labels and, if there is a minimap, lays the cursor layer and the shared info panel over it. The
 * Bind methods then look up widgets by path under the loaded root and store them in a family's
 * fields, so Ensure has to come first.
 */
#include "challenges/family_hud.h"

#include "challenges/course_driver.h"
#include "challenges/drift_extreme.h"
#include "challenges/event_icons.h"
#include "challenges/speed_camera.h"
#include "challenges/street_show.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

// Sets the controller on every call, also when the HUD already exists, so the markers follow the
// latest one. Without a minimap there are no markers to set it on.
FamilyHud& FamilyHud::Ensure(Engine& engine, GameObject& hud, MenuController& mc) {
    FamilyHud& h = Ensure(engine, hud);
    if (ChallengeMapMarkers* m = h.markers.get()) m->mc = mc;
    return h;
}

FamilyHud& FamilyHud::Ensure(Engine& engine, GameObject& hud) {
    // Makes repeated calls harmless: the layout, the host object and the cursor layer are not
    // created a second time.
    if (FamilyHud* h = hud.GetComponent<FamilyHud>()) return *h;
    FamilyHud& h = hud.AddComponent<FamilyHud>();
    GameObject& root = LoadUiLayout(engine, "challenge_families", &hud);
    h.root = root;
    GameObject& host = engine.CreateObject("ChallengeFamilyRules");
    h.host = host;
    // The computer driver scripted runs may hand the wheel to (idle until given a point).
    host.AddComponent<CourseDriver>();
    // Has to be set before a keeper's Start runs, because Start looks at it once and builds no
    // label without it.
    EventIconKeeper::labelsParent = FindWidgetObject(root, "StarterLabels");
    // The map's cursors and their info panel sit over the minimap, unclipped by its frame.
    if (GameObject* map = engine.Find("Canvas/FreeroamHud/MiniMap")) {
        Transform* mapParent = map->transform().Parent();
        GameObject& cursors =
            engine.CreateObject("MapCursors", mapParent ? &mapParent->gameObject() : nullptr);
        // The cursor layer takes over the minimap's anchors, pivot, size and position, so it
        // covers the same rectangle while being a sibling rather than a child.
        RectTransform& from = EnsureRect(*map);
        RectTransform& to = EnsureRect(cursors);
        to.SetAnchors(from.anchorMin(), from.anchorMax());
        to.SetPivot(from.pivot());
        to.SetSizeDelta(from.sizeDelta());
        to.SetAnchoredPosition(from.anchoredPosition());
        // The place right after the map draws the cursors over it but still below the siblings
        // that follow.
        cursors.transform().SetSiblingIndex(map->transform().SiblingIndex() + 1);
        GameObject& info = FindWidgetObject(root, "MapChallengeInfo");
        // As a child of the cursor layer the panel shares the cursors' parent, which OnClick needs
        // to copy a cursor's position and Rebuild checks before it moves the panel to the front.
        info.transform().SetParent(&cursors.transform(), false);
        // A reference to the static panel record, so the bindings below reach every cursor button.
        MapChallengeInfo& panel = ChallengeMapInfoButton::info;
        panel.mapChallengeInfoParent = info;
        BindWidget(info, "Panel/Bet", panel.mapChallengeBetLabel);
        BindWidget(info, "Panel/Name", panel.mapChallengeNameLabel);
        BindWidget(info, "Panel/Icon", panel.mapChallengeIcon);
        ChallengeMapMarkers& markers = cursors.AddComponent<ChallengeMapMarkers>();
        markers.cursorsParent = cursors;
        // Cursor positions scale with the minimap's real size instead of the defaults in
        // ChallengeMapMarkers; a 300 wide map puts a starter at a quarter of the world's width 75
        // units out.
        markers.mapWidth = from.sizeDelta().x;
        markers.mapHeight = from.sizeDelta().y;
        h.markers = markers;
    }
    return h;
}

// Paths are relative to root and must match the names in the challenge_families layout, so rename
// both together. The type of the target field tells whether the object itself or a component on it
// is wanted.
void FamilyHud::BindDrift(DriftExtreme& d) {
    GameObject& r = *root.get();
    BindWidget(r, "DriftDashboard", d.driftExtremeDashboardParent);
    BindWidget(r, "DriftDashboard/TimeParent", d.driftExtremeTimeParent);
    BindWidget(r, "DriftDashboard/CheckpointParent", d.driftExtremeCheckpointParent);
    BindWidget(r, "DriftDashboard/TimeParent/Timer", d.driftExtremeTimerLabel);
    BindWidget(r, "DriftDashboard/Required", d.driftExtremeRequiredPointsLabel);
    BindWidget(r, "DriftDashboard/Points", d.driftExtremeCurrentPointsLabel);
    BindWidget(r, "DriftDashboard/Percent", d.driftPercentLabel);
    BindWidget(r, "DriftDashboard/Bar/Fill", d.driftExtremeSlider);
    BindWidget(r, "DriftDashboard/CheckpointParent/Total", d.driftTotalCheckpointsLabel);
    BindWidget(r, "DriftDashboard/CheckpointParent/Current", d.driftCurrentCheckpointLabel);
    BindWidget(r, "WrongWay", d.wrongWayParent);
    BindWidget(r, "DoubleDriftButton", d.doubleDriftButton);
    BindWidget(r, "DoubleDriftButton/Price", d.doubleDriftDiamondLabel);
    BindWidget(r, "DoubleDriftParent", d.doubleDriftParent);
    BindWidget(r, "DoubleDriftParent/Bar/Fill", d.doubleDriftSlider);
}

void FamilyHud::BindSpeedCamera(SpeedCamera& s) {
    GameObject& r = *root.get();
    BindWidget(r, "SpeedCaptured", s.speedCapturedParent);
    BindWidget(r, "SpeedCaptured/Cash", s.speedCamCapturedCashLabel);
    BindWidget(r, "SpeedCaptured/Speed", s.speedCapturedSpeedLabel);
    BindWidget(r, "TooSlow", s.tooSlowParent);
    BindWidget(r, "TooSlow/RequiredSpeed", s.tooSlowRequiredSpeedLabel);
    // The speed label is a child of this pivot, so moving or turning the pivot carries the label
    // along.
    BindWidget(r, "TooSlow/CapturedPivot", s.tooSlowCapturedPivot);
    BindWidget(r, "TooSlow/CapturedPivot/CapturedSpeed", s.tooSlowCapturedSpeedLabel);
    BindWidget(r, "Flash", s.flash);
}

void FamilyHud::BindStreetShow(StreetShow& s) {
    GameObject& r = *root.get();
    BindWidget(r, "StreetShowDashboard", s.streetShowDashboardParent);
    // Only the timer text is bound here; unlike the drift dashboard, the TimeParent around it has
    // no field of its own.
    BindWidget(r, "StreetShowDashboard/TimeParent/Timer", s.streetShowTimerLabel);
    BindWidget(r, "StreetShowDashboard/Points", s.streetShowPointsLabel);
    BindWidget(r, "StreetShowDashboard/Required", s.streetShowRequiredLabel);
    BindWidget(r, "StreetShowDashboard/Bar/Fill", s.streetShowSlider);
    BindWidget(r, "SmashPoint", s.smashPointParent);
    BindWidget(r, "SmashPoint/Label", s.smashPointLabel);
    BindWidget(r, "ExtraTimeSmashButton", s.extraTimeSmashButton);
    BindWidget(r, "ExtraTimeSmashButton/Label", s.extraTimeSmashLabel);
    BindWidget(r, "ExtraTimeSmashButton/Price", s.extraTimeSmashDiamondLabel);
}

}  // namespace sl
