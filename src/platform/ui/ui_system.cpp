/*
 * Turns input events into calls on widget components. Each input step lays out the canvases first,
 * because hit tests depend on their geometry, then sends pointer events through Route and wheel
 * events through RouteScroll. Both find the graphic under the point with Raycast and climb from it
 * to an object with a fitting handler. A press stores its receivers in `pointers_` under the
 * pointer's id, and later moves and the release go by that record. Click, Press and Scroll check
 * the widget with WhyNotTarget before using the same routes, so scripted input obeys the same hit
 * rules as a device.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/alpha_group.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/named_action.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

// Window pixels a pointer must travel before a list takes it as a drag rather than a tap.
constexpr float kDragThresholdPixels = 10;

// HitTree stops where this is false, so an enabled group that does not block raycasts hides its
// whole subtree from pointers, even a nested group that does block them.
bool OpensSubtree(const GameObject& obj) {
    if (auto* g = obj.GetComponent<AlphaGroup>(); g && g->enabled() && !g->blocksRaycasts)
        return false;
    return true;
}

// Depth first, with the last child tried first and the object's own graphic last, so later
// siblings win over earlier ones and children over their parent. Without a mask the parent's
// rectangle does not limit its children: a child that sticks out can still be hit there.
GameObject* HitTree(Transform& t, Vec2 p, bool isRoot) {
    GameObject& obj = t.gameObject();
    if (!obj.activeInHierarchy() || obj.IsDestroyed()) return nullptr;
    if (!isRoot && obj.GetComponent<Canvas>()) return nullptr;  // its own canvas takes care of it
    if (!OpensSubtree(obj)) return nullptr;
    if (auto* mask = obj.GetComponent<RectMask>(); mask && mask->enabled())
        if (!mask->VisibleCanvasRect().Contains(p)) return nullptr;
    const auto& children = t.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (GameObject* hit = HitTree(**it, p, false)) return hit;
    auto* g = obj.GetComponent<Graphic>();
    if (g && g->enabled() && g->raycastTarget) {
        if (auto* rt = obj.GetComponent<RectTransform>();
            rt && rt->ContainsCanvasPoint(p) && g->IsRaycastLocationValid(p))
            return &obj;
    }
    return nullptr;
}

// `kind` is tested as a bit mask, so a combined value such as kDragEvents matches a handler that
// takes at least one of its bits.
PointerHandler* HandlerFor(Component& c, uint32_t kind) {
    if (c.IsDestroyed() || !c.isActiveAndEnabled()) return nullptr;
    auto* h = dynamic_cast<PointerHandler*>(&c);
    return (h && (h->HandledPointerEvents() & kind)) ? h : nullptr;
}

// The receivers are collected before the first call because a handler may add or destroy
// components while the event is delivered. Each is checked again just before its turn, so one that
// an earlier handler disabled is skipped.
void Deliver(GameObject* obj, PointerEventKind kind, const PointerData& data) {
    if (!obj || obj->IsDestroyed()) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : obj->Components())
        if (HandlerFor(*c, kind)) targets.emplace_back(c.get());
    for (Ref<Component>& ref : targets) {
        Component* c = ref.get();
        if (!c) continue;
        PointerHandler* h = HandlerFor(*c, kind);
        if (!h) continue;
        switch (kind) {
            case kPointerDown:
                h->OnPointerDown(data);
                break;
            case kPointerUp:
                h->OnPointerUp(data);
                break;
            case kPointerClick:
                h->OnPointerClick(data);
                break;
            case kBeginDrag:
                h->OnBeginDrag(data);
                break;
            case kDrag:
                h->OnDrag(data);
                break;
            case kEndDrag:
                h->OnEndDrag(data);
                break;
            default:
                break;
        }
    }
}

// The first active drag handler on the object decides for the whole object.
bool UsesDragThreshold(GameObject* obj) {
    if (!obj) return true;
    for (auto& c : obj->Components())
        if (PointerHandler* h = HandlerFor(*c, kDragEvents)) return h->UseDragThreshold();
    return true;
}

}  // namespace

GameObject* FindHandlerUpwards(GameObject* from, PointerEventKind kind) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->Parent()) {
        for (auto& c : t->gameObject().Components())
            if (HandlerFor(*c, kind)) return &t->gameObject();
    }
    return nullptr;
}

// Equal sorting orders fall back to creation: orders 0, 5, 0 with creation indices 3, 1, 2 come
// out as indices 2, 3, 1. Raycast walks this list backwards to start at the top.
std::vector<Canvas*> UiSystem::Canvases(Engine& engine) {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::Known())
        if (&c->engine() == &engine && c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().CreationIndex() < b->gameObject().CreationIndex();
    });
    return out;
}

void UiSystem::LayoutAll(Engine& engine) {
    Vec2 screen = engine.input().screenSize;
    for (Canvas* c : Canvases(engine)) c->Layout(screen);
}

// The point is converted for each canvas separately, since each may scale differently. A canvas
// without a hit lets the point through to the next one below.
UiHit UiSystem::Raycast(Engine& engine, Vec2 screenPixels) {
    auto canvases = Canvases(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Vec2 p = (*it)->ScreenToCanvas(screenPixels);
        if (GameObject* hit = HitTree((*it)->transform(), p, true)) return {hit, *it, p};
    }
    return {};
}

void UiSystem::OnInput(Engine& engine) {
    LayoutAll(engine);
    for (const PointerEvent& e : engine.input().TakePointerEvents()) Route(engine, e);
    for (const ScrollEvent& e : engine.input().TakeScrollEvents()) RouteScroll(engine, e);
}

bool UiSystem::RouteScroll(Engine& engine, const ScrollEvent& e) {
    UiHit hit = Raycast(engine, e.position);
    GameObject* target = hit.object ? FindHandlerUpwards(hit.object, kScroll) : nullptr;
    if (!target) return false;
    PointerData d;
    d.screenPosition = e.position;
    d.canvas = hit.canvas;
    d.position = d.pressPosition = hit.canvas ? hit.canvasPoint : e.position;
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->Components())
        if (HandlerFor(*c, kScroll)) handlers.emplace_back(c.get());
    for (Ref<Component>& ref : handlers)
        if (Component* c = ref.get())
            if (PointerHandler* h = HandlerFor(*c, kScroll)) h->OnScroll(d, e.notches);
    return true;
}

std::string UiSystem::Scroll(Engine& engine, GameObject& widget, float notches) {
    Vec2 screen;
    std::string why = WhyNotTarget(engine, widget, kScroll, screen);
    if (!why.empty()) return why;
    RouteScroll(engine, {screen, notches});
    return {};
}

// `delta` is measured from `lastCanvas`, so this must run before Route moves that field on. If the
// canvas is gone, positions fall back to window pixels.
PointerData UiSystem::MakeData(int id, Vec2 screen, const PointerState& s) const {
    PointerData d;
    d.pointerId = id;
    d.screenPosition = screen;
    d.canvas = s.canvas.get();
    d.position = d.canvas ? d.canvas->ScreenToCanvas(screen) : screen;
    d.delta = d.position - s.lastCanvas;
    d.pressPosition = s.pressPosition;
    return d;
}

void UiSystem::Route(Engine& engine, const PointerEvent& e) {
    using T = PointerEvent::Type;
    // Only the outermost call is reported. A release that Route makes up itself is left out, as
    // playing back the second Down would produce it again.
    if (routeObserver && routeDepth_ == 0) routeObserver(e);
    ++routeDepth_;
    // Lowers the depth on every way out, including the early returns below; a missed decrement
    // would silence the observer for good.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{routeDepth_};
    if (e.type == T::Down) {
        if (pointers_.count(e.id)) Route(engine, {T::Up, e.id, e.position});  // a lost release
        UiHit hit = Raycast(engine, e.position);
        PointerState s;
        s.canvas = hit.canvas;
        s.pressScreen = e.position;
        s.pressPosition = s.lastCanvas = hit.canvas ? hit.canvasPoint : e.position;
        // The three receivers can differ: for a button inside a list, the press and click may go
        // to the button while the drag goes to the list.
        if (hit.object) {
            s.down = FindHandlerUpwards(hit.object, kPointerDown);
            s.click = FindHandlerUpwards(hit.object, kPointerClick);
            s.drag = FindHandlerUpwards(hit.object, kDragEvents);
            s.dragThreshold = UsesDragThreshold(s.drag.get());
        }
        PointerData d = MakeData(e.id, e.position, s);
        pointers_[e.id] = s;
        Deliver(s.down.get(), kPointerDown, d);
        return;
    }
    auto it = pointers_.find(e.id);
    if (it == pointers_.end()) {  // hovering, or a release whose press we never saw
        if (e.type == T::Move) Hover(engine, e.position);
        return;
    }
    PointerState& s = it->second;
    PointerData d = MakeData(e.id, e.position, s);
    // Moves below the drag threshold also advance this. At one canvas unit per pixel, a press at x
    // = 0 followed by moves to 6 and 12 starts the drag on the second move with a delta of 6, not
    // 12; the full distance follows from `pressPosition`.
    s.lastCanvas = d.position;
    if (e.type == T::Move) {
        if (!s.drag) return;
        if (!s.dragging) {
            // Straight distance from the press in window pixels, whatever the canvas scale;
            // exactly 10 already starts a drag.
            float moved = glm::length(e.position - s.pressScreen);
            if (s.dragThreshold && moved < kDragThresholdPixels) return;
            s.dragging = true;
            // Dragging a list with a finger that landed on one of its buttons is not a tap.
            if (s.down && s.down != s.drag) {
                Deliver(s.down.get(), kPointerUp, d);
                s.down = nullptr;
            }
            // An object that handles both click and drag keeps its click, so it can still be
            // clicked after a drag that ends over it.
            if (s.click != s.drag) s.click = nullptr;
            Deliver(s.drag.get(), kBeginDrag, d);
        }
        Deliver(s.drag.get(), kDrag, d);
        return;
    }
    // The record is copied and erased before any handler runs, so a handler that routes events or
    // unloads the scene cannot pull it away. The order is up, click, end of drag.
    PointerState done = s;
    pointers_.erase(it);
    Deliver(done.down.get(), kPointerUp, d);
    if (done.click) {
        // The hit is searched anew after the up handlers ran, so a widget they hid gets no click.
        // The handler objects are compared, not the graphics: pressing a button's label and
        // releasing on its background still counts.
        UiHit release = Raycast(engine, e.position);
        if (FindHandlerUpwards(release.object, kPointerClick) == done.click.get())
            Deliver(done.click.get(), kPointerClick, d);
    }
    if (done.dragging) Deliver(done.drag.get(), kEndDrag, d);
}

// Only Selectables are ever stored in `hovered_`, which the cast relies on. Leaving the old
// control comes before entering the new one, and staying on the same one calls neither.
void UiSystem::Hover(Engine& engine, Vec2 screen) {
    UiHit hit = Raycast(engine, screen);
    GameObject* target = FindHandlerUpwards(hit.object, kPointerDown);
    Selectable* now = target ? target->GetComponent<Selectable>() : nullptr;
    auto* before = static_cast<Selectable*>(hovered_.get());
    if (now == before) return;
    if (before) before->SetHovered(false);
    if (now) now->SetHovered(true);
    hovered_ = now;
}

std::string UiSystem::WhyNotClickable(Engine& engine, GameObject& widget, Vec2& screenPoint) {
    return WhyNotTarget(engine, widget, kPointerClick, screenPoint);
}

// Returns the first reason found, or an empty string when the pointer would reach the widget.
// `screenPoint` is set only once a canvas is found, and may be set even when a reason is returned.
std::string UiSystem::WhyNotTarget(Engine& engine, GameObject& widget, PointerEventKind kind,
                                   Vec2& screenPoint) {
    if (widget.IsDestroyed()) return "is destroyed";
    if (!widget.activeInHierarchy()) {
        for (Transform* t = &widget.transform(); t; t = t->Parent())
            if (!t->gameObject().activeSelf())
                return t == &widget.transform()
                           ? "is inactive"
                           : "is inside the inactive " + ObjectPath(t->gameObject());
    }
    // The receiver may be an ancestor, so a label inside a button is judged by the button's state
    // but aimed at by its own centre.
    GameObject* want = FindHandlerUpwards(&widget, kind);
    if (!want)
        return kind == kPointerClick ? "takes no clicks"
               : kind == kScroll     ? "takes no wheel"
                                     : "takes no presses";
    if (auto* sel = want->GetComponent<Selectable>(); sel && !sel->IsInteractable()) {
        if (!sel->interactable) return "is not interactable";
        if (!GroupsAllowInteraction(*want)) return "is inside a non-interactable alpha group";
        return "is disabled";
    }
    auto* rt = widget.GetComponent<RectTransform>();
    auto* canvas = widget.GetComponentInParent<Canvas>();
    if (!rt || !canvas) return "is not on a canvas";
    // Objects may have changed since the last input step, and the corners and the raycast below
    // need current geometry.
    LayoutAll(engine);
    Vec2 c[4];
    rt->CanvasCorners(c);
    // The mean of the corners also holds for a rotated rectangle: (0,0), (0,40), (100,40), (100,0)
    // give (50,20).
    Vec2 center = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    screenPoint = canvas->CanvasToScreen(center);
    Vec2 screen = engine.input().screenSize;
    if (screenPoint.x < 0 || screenPoint.y < 0 || screenPoint.x > screen.x ||
        screenPoint.y > screen.y)
        return "is off screen";
    UiHit hit = Raycast(engine, screenPoint);
    if (FindHandlerUpwards(hit.object, kind) == want) return {};
    if (!hit.object)
        return "is not hit at its centre (masked, transparent to pointers or without a target "
               "graphic)";
    return "is covered by " + ObjectPath(*hit.object);
}

std::string UiSystem::Click(Engine& engine, GameObject& widget) {
    Vec2 at{0, 0};
    std::string why = WhyNotClickable(engine, widget, at);
    if (!why.empty()) return ObjectPath(widget) + " " + why;
    // A fresh id per click keeps it apart from widgets held by Press. Down and up share one point,
    // so no drag can start between them.
    int id = nextSyntheticId_++;
    Route(engine, {PointerEvent::Type::Down, id, at});
    Route(engine, {PointerEvent::Type::Up, id, at});
    return {};
}

// Holds are keyed by path, so the release must name the widget as the press did. A refused press
// stores nothing and can be tried again.
std::string UiSystem::Press(Engine& engine, GameObject& widget, bool down) {
    std::string path = ObjectPath(widget);
    auto held = pressIds_.find(path);
    if (!down) {
        if (held == pressIds_.end()) return path + " is not held down";
        auto p = pointers_.find(held->second);
        // Releases where the pointer last was, converted back to window pixels. If its record is
        // already gone, Route ignores the Up and the point does not matter.
        Vec2 at = p != pointers_.end() && p->second.canvas
                      ? p->second.canvas->CanvasToScreen(p->second.lastCanvas)
                      : Vec2(0, 0);
        Route(engine, {PointerEvent::Type::Up, held->second, at});
        pressIds_.erase(held);
        return {};
    }
    if (held != pressIds_.end()) return path + " is already held down";
    Vec2 at{0, 0};
    std::string why = WhyNotTarget(engine, widget, kPointerDown, at);
    if (!why.empty()) return path + " " + why;
    int id = nextSyntheticId_++;
    pressIds_[path] = id;
    Route(engine, {PointerEvent::Type::Down, id, at});
    return {};
}

}  // namespace sl
