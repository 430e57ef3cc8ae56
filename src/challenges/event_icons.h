#pragma once
// Map markers and info buttons: the floating icons of the starters that face the camera, the
// speed camera's marker texts, and the cursors on the minimap whose button opens a small panel
// with the challenge's name and prize.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sl {

class EventProperties;
class Text;
class Image;
class Camera;
class MenuController;

// Turns its object to the camera every frame, so the icon always faces the viewer. With no
// camera (a scene without one, or before the car's camera exists) it leaves the icon alone.
class EventIconRotator : public Component {
  public:
    static inline Ref<GameObject> ct;  // the camera all icons copy; set when free roam starts
    void LateUpdate() override;
};

// On a speed camera's starter: the speed it asks for, lowered by the stored steps of the
// current event level when the starter is made.
class SpeedCameraKeeper : public Component {
  public:
    float requiredSpeed = 0;  // km/h
    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;
};

// The marker label of a speed camera: a screen label that floats over the starter.
class EventIconKeeper : public Component {
  public:
    static constexpr float kShowWithinMetres = 250;
    // Where the marker labels live on screen; set by the scene's HUD. Without it a keeper
    // keeps whatever labels it was given.
    static inline Ref<GameObject> labelsParent;
    Ref<Text> eventNameLabel, eventPurposeLabel, eventCashLabel;
    Ref<GameObject> label;  // the widget that holds the three texts
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The texts for the current unit (again whenever the unit changes).
    void Refresh();

  private:
    float shownMile_ = -1;
};

// A map cursor for one challenge.
class CursorProperties : public Component {
  public:
    Ref<EventProperties> eventProperties;
    std::string cursorEventName;
    Ref<Image> cursorIcon;
    Ref<GameObject> starter;  // the starter the cursor stands for
    int32_t winCash = 0;      // kept from the record, should the starter go first
};

// The shared map panel every cursor's button opens: one panel, moved to the cursor clicked.
struct MapChallengeInfo {
    Ref<GameObject> mapChallengeInfoParent;  // its first child is the panel
    Ref<Text> mapChallengeBetLabel, mapChallengeNameLabel;
    Ref<Image> mapChallengeIcon;
};

// A cursor's button. The panel it fills is the one the map sets up; a button on a map without
// a panel logs once and does nothing rather than write to nothing.
class ChallengeMapInfoButton : public Component {
  public:
    static inline MapChallengeInfo info;
    Ref<CursorProperties> cp;
    void OnClick();
    void DescribeActions(ActionList& a) const override;
};

// The cursors on the minimap: one per live starter, kept in step with the starters (a win
// replaces one, a run hides them all).
class ChallengeMapMarkers : public Component {
  public:
    Ref<MenuController> mc;          // whose challenges' starters are shown
    Ref<GameObject> startersParent;  // the starters' parent in the world (else mc's)
    Ref<GameObject> cursorsParent;   // a widget over the map, unclipped
    float worldSizeX = 2400, worldSizeZ = 2400;
    float mapWidth = 260, mapHeight = 260;  // canvas units
    void LateUpdate() override;
    int32_t CursorCount() const { return int32_t(cursors_.size()); }
    void VisitFields(FieldVisitor& v) const override;

  private:
    struct Entry {
        Ref<GameObject> starter, cursor;
    };
    std::vector<Entry> cursors_;
    void Rebuild();
};

}  // namespace sl
