/*
 * Keeps the screen and map markers of challenge starters in step with the world. A speed camera's
 * starter settles its required speed once, and its keeper turns that speed and the cash reward
 * into three texts on a label that is projected onto the screen in LateUpdate. On the minimap,
 * LateUpdate compares the active starters with the cursors built last time and rebuilds the whole
 * set on a difference. A cursor carries a CursorProperties, which its child button reads on a
 * click to fill the one shared info panel. Speed unit, gameplay camera and player progress come
 * from TheManager's shared state.
 */
#include "challenges/event_icons.h"

#include <algorithm>

#include "challenges/challenge_run.h"
#include "challenges/event_properties.h"
#include "challenges/family_rules.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/store/preference_store.h"
#include "platform/tween/prepared_tween.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

// ---- icons that face the camera ----

void EventIconRotator::LateUpdate() {
    GameObject* cam = ct.get();
    if (!cam) return;
    // Copies the camera's rotation instead of aiming at its position, so all icons lie parallel to
    // the view and do not tilt towards the screen edges.
    gameObject().transform().SetRotation(cam->transform().Rotation());
}

// ---- the speed camera's required speed and marker ----

void SpeedCameraKeeper::Awake() {
    // The stored lowering belongs to the event level the player has reached; nothing in the
    // game writes it yet, so a fresh save keeps the content's speed.
    const EventProperties* p = gameObject().GetComponent<EventProperties>();
    if (!p) return;
    const int32_t level =
        TheManager::currentEventLevel(TheManager::currentLeague(TheManager::currentCup()));
    // The key joins level, family and number before PlayerKey is applied: level 2 and eventNo "0"
    // give "2SpeedCamera0LowerSpeed". Changing any part loses the steps already stored under it.
    const std::string key =
        TheManager::PlayerKey(std::to_string(level) + "SpeedCamera" + p->eventNo + "LowerSpeed");
    // The result overwrites the field it was computed from, so this must run once per starter; a
    // second pass would lower an already lowered speed.
    requiredSpeed = LoweredRequiredSpeed(requiredSpeed, engine().prefs().getInt(key));
}

void SpeedCameraKeeper::VisitFields(FieldVisitor& v) const {
    v("requiredSpeed", requiredSpeed);
}

namespace {
// The box is 8 units taller than the font, so a 26 line gets a height of 34. The y value is the
// offset from the line's anchor, which is how the three lines are stacked.
Text& LabelLine(Engine& e, GameObject& parent, const char* name, float y, float size, Color c) {
    GameObject& o = e.CreateObject(name, &parent);
    RectTransform& r = EnsureRect(o);
    r.SetSizeDelta({300, size + 8});
    r.SetAnchoredPosition({0, y});
    Text& t = o.AddComponent<Text>();
    t.fontSize = size;
    t.color = c;
    return t;
}
}  // namespace

void EventIconKeeper::Start() {
    // A label is built just when none was assigned and the HUD has already set labelsParent. It
    // hangs under that parent and not under the starter, so hiding and destroying it are left to
    // OnDisable and OnDestroy.
    if (!label && labelsParent) {
        GameObject& l = engine().CreateObject("SpeedCameraLabel", labelsParent.get());
        EnsureRect(l).SetSizeDelta({300, 130});
        l.AddComponent<Image>().color = Color(0.05f, 0.06f, 0.09f, 0.75f);
        eventNameLabel = LabelLine(engine(), l, "Name", 38, 26, {1, 0.85f, 0.2f, 1});
        eventPurposeLabel = LabelLine(engine(), l, "Purpose", 0, 36, {1, 1, 1, 1});
        eventCashLabel = LabelLine(engine(), l, "Cash", -40, 28, {0.3f, 1, 0.4f, 1});
        // Stays hidden until LateUpdate has worked out a place for it; otherwise it could show at
        // its default position first.
        l.SetActive(false);
        label = l;
    }
    Refresh();
}

// Writes the marker texts from the speed camera's record and its keeper's current requiredSpeed.
// It leaves early, with the texts untouched, when either component is missing.
void EventIconKeeper::Refresh() {
    GameObject* parent = gameObject().transform().Parent()
                             ? &gameObject().transform().Parent()->gameObject()
                             : nullptr;
    EventProperties* p = gameObject().GetComponent<EventProperties>();
    // The record may sit on this object or anywhere below the parent, so an icon can be a sibling
    // of the object that holds the record.
    if (!p && parent) p = parent->GetComponentInChildren<EventProperties>();
    if (!p || p->eventType != "SpeedCamera") return;  // other kinds keep their labels
    SpeedCameraKeeper* keeper = p->gameObject().GetComponent<SpeedCameraKeeper>();
    if (!keeper) return;
    // A multiplier that is zero or negative counts as 1, and an empty unit as KPH, so the marker
    // has usable values before the settings are filled in.
    const float mile = TheManager::mileMultiplier > 0 ? TheManager::mileMultiplier : 1;
    const std::string unit =
        TheManager::currentSpeedUnit.empty() ? "KPH" : TheManager::currentSpeedUnit;
    // Stores the raw multiplier, not the fallback. With a raw value of 0 the texts use 1, yet
    // LateUpdate compares 0 with 0 and does not refresh again; storing 1 would refresh every
    // frame.
    shownMile_ = TheManager::mileMultiplier;
    const SpeedCameraMarker m =
        SpeedCameraMarkerFor(keeper->requiredSpeed, mile, unit, p->cashReward);
    if (Text* t = eventNameLabel.get()) t->text = m.name;
    if (Text* t = eventPurposeLabel.get()) t->text = m.purpose;
    if (Text* t = eventCashLabel.get()) t->text = m.cash;
}

// Projects a point above the starter into the viewport, decides from it whether the label shows,
// then pins the label there. Without a gameplay camera the label is hidden.
void EventIconKeeper::LateUpdate() {
    GameObject* l = label.get();
    if (!l) return;
    if (shownMile_ != TheManager::mileMultiplier) Refresh();
    Camera* cam = TheManager::mainGamePlayCam.get();
    bool show = cam && gameObject().activeInHierarchy();
    Vec3 vp{0, 0, 0};
    if (show) {
        // Lifts the anchor point 9 units above the starter's origin, so the label floats over it.
        const Vec3 at = gameObject().transform().Position() + Vec3(0, 9, 0);
        vp = cam->WorldToViewportPoint(at);
        // The depth must lie between 1 and 250, which drops points behind the camera or right in
        // front of it. The screen spans 0 to 1 on both axes; the extra 0.1 lets a label slide over
        // the edge before it vanishes, so x = 1.05 still shows and x = 1.15 does not.
        show = vp.z > 1 && vp.z < kShowWithinMetres && vp.x > -0.1f && vp.x < 1.1f &&
               vp.y > -0.1f && vp.y < 1.1f;
    }
    if (l->activeSelf() != show) l->SetActive(show);
    if (!show) return;
    RectTransform& r = EnsureRect(*l);
    // Both anchors take the same viewport fraction, so the label needs no pixel conversion: (0.5,
    // 0.5) is the middle of its parent at any resolution. This relies on the parent covering the
    // whole screen.
    r.SetAnchors({vp.x, vp.y}, {vp.x, vp.y});
    r.SetAnchoredPosition({0, 0});
}

// The label lives elsewhere in the tree, so switching the starter off does not hide it by itself.
void EventIconKeeper::OnDisable() {
    if (GameObject* l = label.get()) l->SetActive(false);
}

void EventIconKeeper::OnDestroy() {
    if (GameObject* l = label.get()) engine().Destroy(*l);
}

// ---- the map's info panel ----

void ChallengeMapInfoButton::OnClick() {
    GameObject* panelParent = info.mapChallengeInfoParent.get();
    Transform* parent = gameObject().transform().Parent();
    if (!panelParent || !parent) {
        // The flag is shared by all buttons, so after one logged click the others stay silent too.
        static bool told = false;
        if (!told) Log::Error("map: a challenge cursor was clicked, but the map has no info panel");
        told = true;
        return;
    }
    // The button is a child of its cursor, and the properties sit on the cursor, hence the lookup
    // on the parent.
    CursorProperties* c = parent->gameObject().GetComponent<CursorProperties>();
    if (!c) return;
    cp = *c;
    RectTransform& to = EnsureRect(*panelParent);
    // Copying the anchored position lands on the cursor just when both share a parent and have
    // matching anchors.
    to.SetAnchoredPosition(EnsureRect(parent->gameObject()).anchoredPosition());
    panelParent->SetActive(true);
    if (panelParent->transform().ChildCount() > 0) {
        GameObject& panel = panelParent->transform().GetChild(0).gameObject();
        // Shrinks the panel to a tenth before it is switched on, so it does not flash at full
        // size. The tweens then restart from the beginning, also when the panel was already open
        // for another cursor.
        panel.transform().SetLocalScale({0.1f, 0.1f, 1});
        panel.SetActive(true);
        for (TweenProperty p : {TweenProperty::Alpha, TweenProperty::Scale})
            if (PreparedTween* t = FindPreparedTween(panel, p)) t->PlayFromStart();
    }
    // The prize prefers the live record and falls back to the cursor's copy. The name needs no
    // such choice, as it is read from the copy.
    const EventProperties* p = c->eventProperties.get();
    const int32_t prize = p ? p->winCash : c->winCash;
    if (Text* t = info.mapChallengeBetLabel.get()) t->text = FormatNumber(prize, "n0");
    if (Text* t = info.mapChallengeNameLabel.get()) t->text = c->cursorEventName;
    if (Image* i = info.mapChallengeIcon.get())
        if (Image* src = c->cursorIcon.get()) i->color = src->color;
}

void ChallengeMapInfoButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &ChallengeMapInfoButton::OnClick);
}

// ---- the cursors on the minimap ----

namespace {

// A type not listed here, such as StreetShow, falls through to green, so it still gets a visible
// cursor.
Color CursorColour(std::string_view type) {
    if (type == "TimeTrial") return {0.1f, 0.9f, 1.0f, 1};
    if (type == "Parkour") return {0.6f, 0.3f, 1.0f, 1};
    if (type == "DriftExtreme") return {1.0f, 0.45f, 0.1f, 1};
    if (type == "SpeedCamera") return {1.0f, 0.9f, 0.1f, 1};
    return {0.2f, 1.0f, 0.3f, 1};
}

}  // namespace

void ChallengeMapMarkers::LateUpdate() {
    // Tried again each frame until the challenge and its parent exist. Once set, a parent is kept,
    // even if mc changes later.
    if (!startersParent)
        if (MenuController* m = mc.get())
            if (m->challenge) startersParent = m->challenge->eventsParent;
    GameObject* starters = startersParent.get();
    if (!starters || !cursorsParent) return;
    // Rebuild when a starter came or went (a win places the next level's, a run hides all).
    std::vector<GameObject*> live;
    for (int i = 0; i < starters->transform().ChildCount(); ++i) {
        GameObject& s = starters->transform().GetChild(i).gameObject();
        if (s.activeInHierarchy() && !s.IsDestroyed()) live.push_back(&s);
    }
    bool same = live.size() == cursors_.size();
    // Compares in child order, so one starter replaced by another is noticed although the count
    // stays the same. Starting from the size check also keeps the index inside cursors_, since the
    // loop does not run when the sizes differ.
    for (size_t i = 0; same && i < live.size(); ++i)
        same = cursors_[i].starter.get() == live[i] && cursors_[i].cursor;
    if (!same) Rebuild();
}

// Throws all cursors away and builds them anew in child order, the order LateUpdate compares
// against. The old ones go before the parents are checked, so a missing parent leaves an empty
// list.
void ChallengeMapMarkers::Rebuild() {
    for (Entry& e : cursors_)
        if (GameObject* c = e.cursor.get()) engine().Destroy(*c);
    cursors_.clear();
    GameObject* starters = startersParent.get();
    GameObject* parent = cursorsParent.get();
    if (!starters || !parent) return;
    for (int i = 0; i < starters->transform().ChildCount(); ++i) {
        GameObject& s = starters->transform().GetChild(i).gameObject();
        if (!s.activeInHierarchy() || s.IsDestroyed()) continue;
        EventProperties* p = s.GetComponentInChildren<EventProperties>();
        if (!p) continue;
        GameObject& cursor = engine().CreateObject("Cursor_" + s.name(), parent);
        RectTransform& r = EnsureRect(cursor);
        r.SetSizeDelta({16, 16});
        const Vec3 at = s.transform().Position();
        // Scales world x and z to map units, with the world origin at the cursor's anchor. With
        // the default sizes, x = 600 and z = -1200 give 600 / 2400 * 260 = 65 and -130.
        r.SetAnchoredPosition({at.x / worldSizeX * mapWidth, at.z / worldSizeZ * mapHeight});
        CursorProperties& cp = cursor.AddComponent<CursorProperties>();
        cp.eventProperties = *p;
        cp.cursorEventName = p->eventName;
        cp.starter = s;
        cp.winCash = p->winCash;
        GameObject& button = engine().CreateObject("Button", &cursor);
        RectTransform& br = EnsureRect(button);
        // Stretched anchors with no size delta make the button fill its 16 by 16 cursor.
        br.SetAnchors({0, 0}, {1, 1});
        br.SetSizeDelta({0, 0});
        Image& icon = button.AddComponent<Image>();
        icon.color = CursorColour(p->eventType);
        cp.cursorIcon = icon;
        // Turns the button and not the cursor, so the square shows as a diamond while the cursor's
        // own axes stay straight.
        button.transform().SetLocalEulerAngles({0, 0, 45});
        ChallengeMapInfoButton& b = button.AddComponent<ChallengeMapInfoButton>();
        // The listener holds a Ref and looks it up at the click, so it does nothing if the
        // component is gone by then.
        Ref<ChallengeMapInfoButton> ref = b;
        button.AddComponent<Button>().AddListener([ref] {
            if (ChallengeMapInfoButton* x = ref.get()) x->OnClick();
        });
        cursors_.push_back({s, cursor});
    }
    // The panel stays over the cursors.
    if (GameObject* panel = ChallengeMapInfoButton::info.mapChallengeInfoParent.get())
        if (panel->transform().Parent() == &parent->transform())
            panel->transform().SetAsLastSibling();
}

void ChallengeMapMarkers::VisitFields(FieldVisitor& v) const {
    v("cursorCount", CursorCount());
    // Each cursor by its challenge ("DriftExtreme0"), with the level of the starter it shows.
    for (const Entry& e : cursors_)
        if (GameObject* c = e.cursor.get())
            if (CursorProperties* cp = c->GetComponent<CursorProperties>())
                if (EventProperties* p = cp->eventProperties.get())
                    v(p->eventType + p->eventNo, p->level);
}

}  // namespace sl
