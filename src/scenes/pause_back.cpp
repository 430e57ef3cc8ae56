/*
 * Turns the pause and back controls, and the on-screen buttons, into calls on the same few
 * methods, so keys and clicks follow the same rules. Pause saves the clock's scale and the
 * listener's volume before zeroing them, and Restore puts them back, either through Resume or when
 * the component is destroyed while paused. The flags paused and left_ guard those steps against
 * repeats. AddPauseBack builds the canvas and wires its buttons to the component.
 */
#include "scenes/pause_back.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {

namespace {
const char* const kGarageScene = "MainGarage";
}  // namespace

void PauseBack::Update() {
    // Edges of the held controls: a key press, a gamepad button or a scenario's control line.
    const Controls& c = engine().controls();
    const bool pauseDown = c.Held("pause"), backDown = c.Held("back");
    // Compares with the previous frame, so a key held for 30 frames toggles once, on the first of
    // them.
    if (pauseDown && !pauseWasDown_) TogglePause();
    // If both controls go down in one frame the toggle runs first; Leave then undoes a pause it
    // may have started.
    if (backDown && !backWasDown_) Leave();
    pauseWasDown_ = pauseDown;
    backWasDown_ = backDown;
}

void PauseBack::OnDestroy() {
    // Leaving the scene while paused must not leave the next one frozen or silent.
    if (paused) Restore();
}

void PauseBack::Pause() {
    // A second Pause would save the already zeroed scale and volume as the earlier ones, and
    // Resume would then keep the game frozen and mute. After Leave no new pause may start either.
    if (paused || left_) return;
    paused = true;
    // Saved rather than assumed to be 1: a game running at 0.5 goes back to 0.5.
    timeScaleBefore_ = engine().time().timeScale;
    engine().time().timeScale = 0;
    // The engines and tyres fall silent with the clock.
    if (AudioListener* l = engine().FindObjectOfType<AudioListener>()) {
        volumeBefore_ = l->volume;
        l->volume = 0;
    }
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void PauseBack::Resume() {
    if (!paused) return;
    paused = false;
    Restore();
    if (GameObject* p = panel.get()) p->SetActive(false);
}

void PauseBack::Restore() {
    engine().time().timeScale = timeScaleBefore_;
    if (AudioListener* l = engine().FindObjectOfType<AudioListener>()) l->volume = volumeBefore_;
}

void PauseBack::TogglePause() {
    if (paused)
        Resume();
    else
        Pause();
}

void PauseBack::Leave() {
    if (left_) return;
    // Set before anything else, so a leave callback that ends up here again returns at once.
    // Resume then restarts the clock and sound before the callback or the scene load runs.
    left_ = true;
    Resume();
    if (leave) {
        leave();
    } else if (engine().scenes().HasScene(kGarageScene)) {
        engine().scenes().LoadScene(kGarageScene);
    } else {
        engine().Quit();
    }
}

void PauseBack::DescribeActions(ActionList& a) const {
    a.Add("Pause", &PauseBack::Pause)
        .Add("Resume", &PauseBack::Resume)
        .Add("TogglePause", &PauseBack::TogglePause)
        .Add("Leave", &PauseBack::Leave);
}

void PauseBack::VisitFields(FieldVisitor& v) const {
    v("paused", paused);
}

namespace {

GameObject& AddButton(Engine& engine, GameObject& parent, const char* name, const char* label,
                      Vec2 size, Color colour, PauseBack& owner, void (PauseBack::*action)()) {
    GameObject& b = engine.CreateObject(name, &parent);
    EnsureRect(b).SetSize(size);
    b.AddComponent<Image>().color = colour;
    Ref<PauseBack> target(owner);
    // Holds a Ref instead of a raw pointer and resolves it at each press, so a press after the
    // owner has gone does nothing.
    b.AddComponent<Button>().AddListener([target, action] {
        if (PauseBack* p = target.get()) (p->*action)();
    });
    GameObject& t = engine.CreateObject("Label", &b);
    EnsureRect(t).SetSize(size);
    Text& text = t.AddComponent<Text>();
    text.text = label;
    text.fontSize = 40;
    // The label is as large as the button, so it must not take the pointer hits meant for the
    // button under it.
    text.raycastTarget = false;
    return b;
}

}  // namespace

PauseBack& AddPauseBack(Engine& engine, std::function<void()> leave,
                        const PauseBackLayout& layout) {
    GameObject& root = engine.CreateObject("PauseBack");
    root.AddComponent<Canvas>().sortingOrder = 50;  // over the scene's own HUD
    PauseBack& menu = root.AddComponent<PauseBack>();
    menu.leave = std::move(leave);

    GameObject& button = AddButton(engine, root, "PauseButton", "II  PAUSE", {240, 80},
                                   Color(0.12f, 0.13f, 0.17f, 0.8f), menu, &PauseBack::Pause);
    RectTransform& br = EnsureRect(button);
    // Anchor and pivot are both the top-left corner, where y grows upwards. The layout counts y
    // downwards, hence the minus: the default {40, 30} becomes {40, -30}.
    br.SetAnchors({0, 1}, {0, 1});
    br.SetPivot({0, 1});
    br.SetAnchoredPosition({layout.buttonOffset.x, -layout.buttonOffset.y});

    GameObject& panel = engine.CreateObject("Panel", &root);
    EnsureRect(panel).SetSize({760, 480});
    panel.AddComponent<Image>().color = Color(0.1f, 0.11f, 0.15f, 0.95f);
    GameObject& title = engine.CreateObject("Title", &panel);
    EnsureRect(title).SetSize({700, 110});
    EnsureRect(title).SetAnchoredPosition({0, 160});
    Text& t = title.AddComponent<Text>();
    t.text = "PAUSED";
    t.fontSize = 80;
    GameObject& resume = AddButton(engine, panel, "ResumeButton", "RESUME", {520, 96},
                                   Color(0.2f, 0.55f, 0.3f, 1), menu, &PauseBack::Resume);
    EnsureRect(resume).SetAnchoredPosition({0, 20});
    GameObject& garage = AddButton(engine, panel, "GarageButton", "GARAGE", {520, 96},
                                   Color(0.6f, 0.22f, 0.2f, 1), menu, &PauseBack::Leave);
    // The centres of the two buttons are 120 apart and each is 96 high, which leaves a gap of 24.
    EnsureRect(garage).SetAnchoredPosition({0, -100});
    GameObject& hint = engine.CreateObject("Hint", &panel);
    EnsureRect(hint).SetSize({720, 50});
    EnsureRect(hint).SetAnchoredPosition({0, -195});
    Text& h = hint.AddComponent<Text>();
    h.text = "Esc or P: resume    Backspace: garage";
    h.fontSize = 30;
    h.color = Color(1, 1, 1, 0.7f);
    // Hidden only once its children are in place, to match paused being false; Pause shows it
    // through the reference set next.
    panel.SetActive(false);
    menu.panel = &panel;
    return menu;
}

}  // namespace sl
