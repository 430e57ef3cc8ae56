/*
 * Builds a tree of UI objects from a JSON layout. BuildTree creates one object for each widget,
 * has ReadWidget place it and add its components, and then goes down into the children. Settings
 * that point at other widgets, such as a slider's handle or a list's content, cannot be resolved
 * while the tree is still growing, so they are queued as fixups and run once the whole tree
 * stands. Keys outside the accepted lists, bad values and unresolved paths are reported through
 * the JsonReader at the place they were read. If an exception leaves the build, the root made so
 * far is destroyed and the exception goes on to the caller.
 */
#include "platform/ui/layout.h"
#include "platform/ui/layout_parts.h"
#include "platform/ui/ui_sprites.h"

#include <algorithm>
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/render/texture.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_list.h"

namespace sl {
namespace {

using Fixups = LayoutFixups;

Color ReadColor(const JsonReader& r) {
    auto v = r.As<std::vector<float>>();
    // The count is checked before the components are indexed below. Three components give an
    // opaque colour: [1, 0.5, 0] has alpha 1.
    if (v.size() != 3 && v.size() != 4) r.Fail("expected a colour [r, g, b] or [r, g, b, a]");
    for (float c : v)
        if (c < 0 || c > 1) r.Fail("colour components lie in 0..1");
    return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

Color OptColor(const JsonReader& r, std::string_view key, Color fallback) {
    auto m = r.Find(key);
    return m ? ReadColor(*m) : fallback;
}

// Looks the string up among the listed names, with exact case, and returns the fallback only when
// the key is absent. A string that matches nothing fails on the value itself, with a message that
// lists the choices, such as "horizontal, vertical, radial".
template <class E, size_t N>
E ReadEnum(const JsonReader& r, std::string_view key, E fallback,
           const std::array<std::pair<std::string_view, E>, N>& names) {
    auto m = r.Find(key);
    if (!m) return fallback;
    std::string s = m->As<std::string>();
    for (auto& [n, e] : names)
        if (n == s) return e;
    std::string allowed;
    for (auto& [n, e] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(n);
    m->Fail("unknown value \"" + s + "\" (one of " + allowed + ")");
}

GameObject& Resolve(const JsonReader& at, GameObject& base, const std::string& path) {
    // An empty path means the base object itself.
    return ResolveLayoutPath(at, base, path);
}

void ReadImage(Engine& engine, const JsonReader& r, GameObject& obj) {
    r.AllowOnly({"color", "sprite", "fill", "fillMethod", "fillOrigin", "clockwise",
                 "raycastTarget", "type", "sliceScale", "fillCenter", "alphaHit"});
    auto& im = obj.AddComponent<Image>();
    im.color = OptColor(r, "color", Color::White());
    im.raycastTarget = r.Optional<bool>("raycastTarget", true);
    // Leaving the key out gives a plain rectangle of the colour, while naming a sprite that cannot
    // be loaded is an error.
    if (auto s = r.Find("sprite")) {
        std::string path = s->As<std::string>();
        im.sprite = engine.resources().load<Sprite>(path);
        // The UI's own sprites are there for any engine that builds layouts, installed or not.
        if (!im.sprite && path.starts_with("UI/")) {
            RegisterUiSprites(engine.resources());
            im.sprite = engine.resources().load<Sprite>(path);
        }
        if (!im.sprite) s->Fail("no sprite \"" + path + "\" in the resources");
    }
    if (r.Has("fill")) {
        im.type = ImageType::Filled;
        // A fill outside 0..1 is reported here, before SetFillAmount could quietly clamp it.
        im.SetFillAmount(r.RequireRange<float>("fill", 0, 1));
    }
    im.fillMethod = ReadEnum(r, "fillMethod", FillMethod::Horizontal,
                             std::array<std::pair<std::string_view, FillMethod>, 3>{{
                                 {"horizontal", FillMethod::Horizontal},
                                 {"vertical", FillMethod::Vertical},
                                 {"radial", FillMethod::Radial360},
                             }});
    // Naming a method is enough to make the image Filled; without "fill" the amount stays at its
    // default of 1, the whole image.
    if (r.Has("fillMethod")) im.type = ImageType::Filled;
    im.fillOrigin = r.OptionalRange<int>("fillOrigin", 0, 0, 3);
    im.fillClockwise = r.Optional<bool>("clockwise", true);
    // Read after the sprite and the fill keys, because slicing depends on the sprite's border and
    // excludes a fill.
    if (auto t = r.Find("type")) {
        const std::string type = t->As<std::string>();
        if (type == "sliced") {
            if (r.Has("fill") || r.Has("fillMethod"))
                t->Fail("a sliced image has no fill; give either type or fill");
            // With a border of zero on all sides SlicedPatches would give just the stretched
            // centre, so asking for slicing is treated as a mistake in the layout.
            if (!im.sprite || im.sprite->border == Vec4(0))
                t->Fail("a sliced image needs a sprite with a border");
            im.type = ImageType::Sliced;
        } else if (type != "simple") {
            t->Fail("unknown value \"" + type + "\" (one of simple, sliced)");
        }
    }
    im.pixelsPerUnitMultiplier = r.OptionalRange<float>("sliceScale", 1, 0.01f, 100);
    im.fillCenter = r.Optional<bool>("fillCenter", true);
    im.alphaHitTestMinimumThreshold = r.OptionalRange<float>("alphaHit", 0, 0, 1);
}

void ReadText(const JsonReader& r, GameObject& obj) {
    r.AllowOnly({"text", "color", "size", "align", "wrap", "raycastTarget"});
    auto& t = obj.AddComponent<Text>();
    t.text = r.Optional<std::string>("text", "");
    t.color = OptColor(r, "color", Color::White());
    t.fontSize = r.OptionalRange<float>("size", 32, 1, 1000);
    t.wrap = r.Optional<bool>("wrap", false);
    // Texts default to false where images default to true, so a label lying on a button does not
    // take the button's pointer events.
    t.raycastTarget = r.Optional<bool>("raycastTarget", false);
    t.alignment = ReadEnum(r, "align", TextAlign::MiddleCenter,
                           std::array<std::pair<std::string_view, TextAlign>, 9>{{
                               {"upperLeft", TextAlign::UpperLeft},
                               {"upperCenter", TextAlign::UpperCenter},
                               {"upperRight", TextAlign::UpperRight},
                               {"middleLeft", TextAlign::MiddleLeft},
                               {"middleCenter", TextAlign::MiddleCenter},
                               {"middleRight", TextAlign::MiddleRight},
                               {"lowerLeft", TextAlign::LowerLeft},
                               {"lowerCenter", TextAlign::LowerCenter},
                               {"lowerRight", TextAlign::LowerRight},
                           }});
}

// Reads the keys shared by buttons, toggles and sliders. The component's current colours are the
// fallbacks, so a layout overrides only what it names. Each caller has to list these four keys in
// its own AllowOnly, or they would be refused before reaching this point.
void ReadSelectable(const JsonReader& r, Selectable& s) {
    s.interactable = r.Optional<bool>("interactable", true);
    s.normalColor = OptColor(r, "normalColor", s.normalColor);
    s.pressedColor = OptColor(r, "pressedColor", s.pressedColor);
    s.disabledColor = OptColor(r, "disabledColor", s.disabledColor);
}

void ReadSlider(const JsonReader& r, GameObject& obj, Fixups& fix) {
    r.AllowOnly({"interactable", "normalColor", "pressedColor", "disabledColor", "min", "max",
                 "value", "wholeNumbers", "direction", "fill", "handle", "onValueChanged",
                 "onPointerUp"});
    auto& s = obj.AddComponent<Slider>();
    ReadSelectable(r, s);
    s.minValue = r.Optional<float>("min", 0);
    s.maxValue = r.Optional<float>("max", 1);
    s.wholeNumbers = r.Optional<bool>("wholeNumbers", false);
    s.direction = ReadEnum(r, "direction", SliderDirection::LeftToRight,
                           std::array<std::pair<std::string_view, SliderDirection>, 4>{{
                               {"leftToRight", SliderDirection::LeftToRight},
                               {"rightToLeft", SliderDirection::RightToLeft},
                               {"bottomToTop", SliderDirection::BottomToTop},
                               {"topToBottom", SliderDirection::TopToBottom},
                           }});
    s.onValueChangedAction = r.Optional<std::string>("onValueChanged", "");
    s.onPointerUpAction = r.Optional<std::string>("onPointerUp", "");
    // Without a value the slider starts at its minimum: a range of 5 to 10 starts at 5, not at 0.
    float value = r.Optional<float>("value", s.minValue);
    Ref<Slider> ref(s);
    std::string fillPath = r.Optional<std::string>("fill", ""),
                handlePath = r.Optional<std::string>("handle", "");
    // The fill and handle are usually children, which BuildTree creates only after this returns.
    // The reader, the paths and the value are captured by copy because the fixup outlives this
    // call; the object is captured by reference and has to live until the fixups have run.
    fix.push_back([r, ref, &obj, fillPath, handlePath, value] {
        if (r.Has("fill")) ref->fillRect = &EnsureRect(Resolve(r.Member("fill"), obj, fillPath));
        if (r.Has("handle"))
            ref->handleRect = &EnsureRect(Resolve(r.Member("handle"), obj, handlePath));
        // Applied last, when the range, the direction and both rectangles are set. The variant
        // without notification keeps building a screen from counting as a change made by the user.
        ref->SetValueWithoutNotify(value);
    });
}

// Places the widget and adds the components its keys ask for. One widget may carry several, for
// instance an image, a button and a group. Whatever names another widget goes into the fixups; the
// rest is set at once.
void ReadWidget(Engine& engine, const JsonReader& w, GameObject& obj, Fixups& fix) {
    auto& rt = EnsureRect(obj);
    bool stretch = w.Optional<bool>("stretch", false);
    // Both would set the anchors, so having the two together is refused even if the values agree.
    if (stretch && (w.Has("anchorMin") || w.Has("anchorMax")))
        w.Member("stretch").Fail("stretch sets the anchors; give either it or anchorMin/anchorMax");
    if (stretch)
        rt.SetAnchors({0, 0}, {1, 1});
    else
        rt.SetAnchors(w.Optional<Vec2>("anchorMin", {0.5f, 0.5f}),
                      w.Optional<Vec2>("anchorMax", {0.5f, 0.5f}));
    rt.SetPivot(w.Optional<Vec2>("pivot", {0.5f, 0.5f}));
    // A stretched widget adds nothing to the span of its anchors by default; one with plain
    // anchors gets 100 by 100.
    float defaultSize = stretch ? 0.0f : 100.0f;
    rt.SetSizeDelta(w.Optional<Vec2>("size", {defaultSize, defaultSize}));
    rt.SetAnchoredPosition(w.Optional<Vec2>("pos", {0, 0}));
    if (auto s = w.Find("scale")) {
        // A single number scales both axes, so 2 means the same as [2, 2]. Depth keeps a scale of
        // 1.
        Vec2 scale = s->value().is_number() ? Vec2(s->As<float>()) : s->As<Vec2>();
        obj.transform().SetLocalScale({scale.x, scale.y, 1});
    }
    if (w.Has("rotation"))
        obj.transform().SetLocalEulerAngles({0, 0, w.Require<float>("rotation")});

    // The graphics come before the controls, so a control that falls back on the graphic of its
    // own object is added to an object that already has it.
    if (auto r = w.Find("image")) ReadImage(engine, *r, obj);
    if (auto r = w.Find("text")) ReadText(*r, obj);
    if (auto r = w.Find("group")) {
        r->AllowOnly({"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"});
        auto& g = obj.AddComponent<AlphaGroup>();
        g.alpha = r->OptionalRange<float>("alpha", 1, 0, 1);
        g.interactable = r->Optional<bool>("interactable", true);
        g.blocksRaycasts = r->Optional<bool>("blocksRaycasts", true);
        g.ignoreParentGroups = r->Optional<bool>("ignoreParentGroups", false);
    }
    if (auto r = w.Find("mask")) {
        r->AllowOnly({"insets"});
        obj.AddComponent<RectMask>().insets = r->Optional<Vec4>("insets", {0, 0, 0, 0});
    }
    if (auto r = w.Find("button")) {
        r->AllowOnly({"interactable", "normalColor", "pressedColor", "disabledColor", "onClick"});
        auto& b = obj.AddComponent<Button>();
        ReadSelectable(*r, b);
        b.onClickAction = r->Optional<std::string>("onClick", "");
    }
    if (auto r = w.Find("toggle")) {
        r->AllowOnly({"interactable", "normalColor", "pressedColor", "disabledColor", "isOn",
                      "graphic", "onValueChanged", "group"});
        auto& t = obj.AddComponent<Toggle>();
        ReadSelectable(*r, t);
        t.onValueChangedAction = r->Optional<std::string>("onValueChanged", "");
        bool on = r->Optional<bool>("isOn", false);
        Ref<Toggle> ref(t);
        // A copy of the reader, since r ends with this block and the fixup runs later.
        JsonReader tr = *r;
        fix.push_back([tr, ref, &obj, on] {
            if (tr.Has("graphic")) {
                GameObject& g =
                    Resolve(tr.Member("graphic"), obj, tr.Require<std::string>("graphic"));
                // Any graphic will do as the check mark, an image or a text, but the widget found
                // has to have one.
                ref->graphic = g.GetComponent<Graphic>();
                if (!ref->graphic) tr.Member("graphic").Fail("the check mark has no image or text");
            }
            // On first, then into the group: an option said "on" after another is let in off.
            ref->SetIsOnWithoutNotify(on);
            if (tr.Optional<bool>("group", false)) {
                // The option joins the group of the nearest widget above it that has one.
                ToggleGroup* group = nullptr;
                // The search starts at the parent, so a toggleGroup on the toggle's own widget is
                // not considered. It does not stop at the layout's root either: a group on the
                // object the layout is built under counts too.
                for (Transform* t = obj.transform().Parent(); t && !group; t = t->Parent())
                    group = t->gameObject().GetComponent<ToggleGroup>();
                if (!group) tr.Member("group").Fail("no widget above this one has a toggleGroup");
                ref->SetGroup(group);
            }
        });
    }
    if (auto r = w.Find("toggleGroup")) {
        r->AllowOnly({"allowSwitchOff"});
        obj.AddComponent<ToggleGroup>().allowSwitchOff = r->Optional<bool>("allowSwitchOff", false);
    }
    if (auto r = w.Find("slider")) ReadSlider(*r, obj, fix);
    if (auto r = w.Find("scroll")) {
        r->AllowOnly({"content", "horizontal", "snap", "centerSeconds", "inertia",
                      "decelerationRate", "wheelStep"});
        auto& s = obj.AddComponent<ScrollList>();
        s.horizontal = r->Optional<bool>("horizontal", true);
        s.snap = r->Optional<bool>("snap", true);
        s.centerSeconds = r->OptionalRange<float>("centerSeconds", 0.25f, 0, 60);
        s.inertia = r->Optional<bool>("inertia", true);
        s.decelerationRate = r->OptionalRange<float>("decelerationRate", 0.135f, 0, 1);
        s.wheelStep = r->OptionalRange<float>("wheelStep", 120, 0, 10000);
        Ref<ScrollList> ref(s);
        JsonReader sr = *r;
        std::string content = r->Require<std::string>("content");
        fix.push_back([sr, ref, &obj, content] {
            GameObject& c = Resolve(sr.Member("content"), obj, content);
            // A deeper path such as "frame/items" resolves but is refused here, and so is an empty
            // path, which gives the list itself.
            if (c.transform().Parent() != &obj.transform())
                sr.Member("content").Fail("the content must be a direct child of the list");
            ref->content = &EnsureRect(c);
        });
    }
    if (auto r = w.Find("trigger")) {
        r->AllowOnly({"down", "up", "click", "beginDrag", "drag", "endDrag"});
        auto& t = obj.AddComponent<EventTrigger>();
        t.downAction = r->Optional<std::string>("down", "");
        t.upAction = r->Optional<std::string>("up", "");
        t.clickAction = r->Optional<std::string>("click", "");
        t.beginDragAction = r->Optional<std::string>("beginDrag", "");
        t.dragAction = r->Optional<std::string>("drag", "");
        t.endDragAction = r->Optional<std::string>("endDrag", "");
    }
    // The animator reader also gets the fixup list, so it can put work off until the tree is
    // complete; the tweens reader works on this object alone.
    if (auto r = w.Find("animator")) ReadLayoutAnimator(*r, obj, fix);
    if (auto r = w.Find("tweens")) ReadLayoutTweens(*r, obj);
}

// Creates the object for one widget, then its children depth first, so a parent has its components
// before its children are read. `out` receives the new object before anything else is read into
// it.
void BuildTree(Engine& engine, const JsonReader& w, GameObject* parent, Fixups& fix,
               GameObject*& out) {
    w.AllowOnly({"name",     "active", "anchorMin", "anchorMax",   "stretch",
                 "pivot",    "pos",    "size",      "scale",       "rotation",
                 "image",    "text",   "group",     "mask",        "button",
                 "toggle",   "slider", "scroll",    "toggleGroup", "trigger",
                 "animator", "tweens", "children",  "canvas",      "tag"});
    std::string name = w.Require<std::string>("name");
    // Paths separate names with '/', so a name holding one could not be found as a single step.
    if (name.empty() || name.find('/') != std::string::npos)
        w.Member("name").Fail("a widget name is not empty and has no '/'");
    GameObject& obj = engine.CreateObject(name, parent);
    // Set at once rather than at the end: when a later key or a child fails, BuildUiLayout needs
    // the root to destroy the partial tree.
    out = &obj;
    if (auto tag = w.Find("tag")) obj.SetTag(tag->As<std::string>());
    // A canvas widget gets a Canvas and a RectTransform and skips ReadWidget, so the placement and
    // component keys are read only for the other widgets.
    if (auto c = w.Find("canvas")) {
        c->AllowOnly({"referenceResolution", "match", "sortingOrder"});
        auto& canvas = obj.AddComponent<Canvas>();
        canvas.referenceResolution = c->Optional<Vec2>("referenceResolution", {1920, 1080});
        // Both sides have to be above zero; [1920, 0] is refused.
        if (canvas.referenceResolution.x <= 0 || canvas.referenceResolution.y <= 0)
            c->Member("referenceResolution").Fail("the reference resolution is positive");
        canvas.matchWidthOrHeight = c->OptionalRange<float>("match", 0.5f, 0, 1);
        canvas.sortingOrder = c->Optional<int>("sortingOrder", 0);
        EnsureRect(obj);
    } else {
        ReadWidget(engine, w, obj, fix);
    }
    if (auto children = w.Find("children")) {
        // Collects the names under this one parent only, so the same name may be used again in
        // another branch.
        std::vector<std::string> seen;
        for (const JsonReader& c : children->Elements()) {
            std::string childName = c.Require<std::string>("name");
            // Paths name children, so two siblings with one name would make a path ambiguous.
            if (std::find(seen.begin(), seen.end(), childName) != seen.end())
                c.Member("name").Fail("a second child named \"" + childName + "\" under " + name);
            seen.push_back(childName);
            GameObject* child = nullptr;
            BuildTree(engine, c, &obj, fix, child);
        }
    }
    // Runs after the children are built. The widget's fixups come later still and are run whether
    // it is active or not.
    if (!w.Optional<bool>("active", true)) obj.SetActive(false);
}

}  // namespace

// Finds a widget by its path below `base`, or `base` itself for an empty path. `at` serves only to
// tell where in the layout the path was written when nothing is found.
GameObject& ResolveLayoutPath(const JsonReader& at, GameObject& base, const std::string& path) {
    Transform* t = path.empty() ? &base.transform() : base.transform().Find(path);
    if (!t) at.Fail("no widget \"" + path + "\" below " + base.name());
    return t->gameObject();
}

namespace ui_detail {
// The nearest marked ancestor wins, so a layout built inside another reports its own file. Objects
// under no marked root get a description made from their object path.
std::string LayoutFileOf(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->Parent())
        if (auto* s = t->gameObject().GetComponent<UiLayoutSource>()) return s->file;
    return "layout of " + ObjectPath(obj);
}
}  // namespace ui_detail

GameObject& BuildUiLayout(Engine& engine, const JsonReader& layout, GameObject* parent) {
    // Declared first, so it is destroyed last: the build scope covers the tree, the fixups and the
    // clean-up after a failure.
    Engine::BuildScope scope(engine);
    Fixups fix;
    GameObject* root = nullptr;
    try {
        BuildTree(engine, layout, parent, fix, root);
        // Run in the order they were queued, which follows the layout from top to bottom, so
        // toggles join a group in the order the layout lists them. A fixup may fail as well, hence
        // its place inside the try.
        for (auto& f : fix) f();
    } catch (...) {
        // The root is still null when the failure came before the first object was created, for
        // example for a root without a name.
        if (root) engine.Destroy(*root);  // no half-built screen is left behind
        throw;
    }
    // The mark LayoutFileOf looks for; it is added only after the tree and all fixups have
    // succeeded.
    root->AddComponent<UiLayoutSource>().file = layout.source();
    return *root;
}

GameObject& LoadUiLayout(Engine& engine, std::string_view name, GameObject* parent) {
    std::string path(name);
    // Names may be given with or without the folder: "menu" becomes "ui/menu", while "ui/menu" and
    // "UI/menu" stay as they are. The extension is left to the file search.
    if (path.rfind("ui/", 0) != 0 && path.rfind("UI/", 0) != 0) path = "ui/" + path;
    auto file = engine.resources().FindFile(path, {".json"});
    if (!file)
        throw UiBindError("no UI layout \"" + path + ".json\" under " +
                          engine.resources().dataDir().string());
    return BuildUiLayout(engine, JsonReader::FromFile(*file), parent);
}

}  // namespace sl
