/*
 * Builds a plain menu in code and takes the player out of the garage. The buttons and the keys
 * polled in Update end in the same four methods, so both routes obey the same rules. Those methods
 * share the leaving_ flag: the first exit to set it wins, and later presses do nothing.
 */
#include "garage/garage_shell_menu.h"

#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"

namespace sl {

void GarageShellMenu::Update() {
    InputState& in = engine().input();
    if (in.GetKeyDown("1")) Drive();
    if (in.GetKeyDown("2")) TestDrive();
    if (in.GetKeyDown("3")) LapRace();
    // Held stays true for as long as the control is down, so last frame's state is kept to act on
    // the press alone.
    const bool back = engine().controls().Held("back");
    if (back && !backWasDown_) Quit();
    backWasDown_ = back;
}

void GarageShellMenu::DescribeActions(ActionList& a) const {
    a.Add("Drive", &GarageShellMenu::Drive)
        .Add("TestDrive", &GarageShellMenu::TestDrive)
        .Add("LapRace", &GarageShellMenu::LapRace)
        .Add("Quit", &GarageShellMenu::Quit);
}

void GarageShellMenu::Drive() {
    if (leaving_) return;
    // Set before the ad gate, because the load may start only after an ad and the buttons stay
    // live until then. The callback holds the engine and not this menu, so it does not depend on
    // the menu still existing.
    leaving_ = true;
    TheManager::driveMode = DriveMode::free;
    Engine* e = &engine();
    ShowInterstialOrRun(AdsManager::PositionAds::menu_choose_mode,
                        [e] { SceneLoaderManager::LoadThroughLoader(*e, "Freeroam"); });
}

void GarageShellMenu::TestDrive() {
    if (leaving_) return;
    // The flag takes the load's own result, so a load that reports failure leaves the menu usable
    // for another try.
    leaving_ = engine().scenes().LoadScene("testdrive");
}

void GarageShellMenu::LapRace() {
    if (leaving_) return;
    leaving_ = engine().scenes().LoadScene("race");
}

void GarageShellMenu::Quit() {
    if (leaving_) return;
    leaving_ = true;
    engine().Quit();
}

namespace {
void AddButton(Engine& engine, GameObject& parent, const char* name, const char* label, float y,
               GarageShellMenu& menu, void (GarageShellMenu::*action)()) {
    GameObject& b = engine.CreateObject(name, &parent);
    RectTransform& r = EnsureRect(b);
    r.SetSize({520, 96});
    r.SetAnchoredPosition({0, y});
    b.AddComponent<Image>().color = Color(0.16f, 0.17f, 0.2f, 0.92f);
    // The listener keeps a Ref and checks it on each click, so a button that outlives its menu
    // does nothing.
    Ref<GarageShellMenu> target(menu);
    b.AddComponent<Button>().AddListener([target, action] {
        if (GarageShellMenu* m = target.get()) (m->*action)();
    });
    GameObject& t = engine.CreateObject("Label", &b);
    EnsureRect(t).SetSize({500, 80});
    Text& text = t.AddComponent<Text>();
    text.text = label;
    text.fontSize = 44;
}
}  // namespace

GameObject& GarageShellMenu::Build(Engine& engine) {
    GameObject& root = engine.CreateObject("GarageMenu");
    root.AddComponent<Canvas>();
    // Added before the buttons, since AddButton needs the menu as the target of its listeners.
    GarageShellMenu& menu = root.AddComponent<GarageShellMenu>();
    GameObject& title = engine.CreateObject("Title", &root);
    EnsureRect(title).SetSize({1200, 140});
    EnsureRect(title).SetAnchoredPosition({0, 330});
    Text& t = title.AddComponent<Text>();
    t.text = "GARAGE";
    t.fontSize = 96;
    AddButton(engine, root, "DriveButton", "1  DRIVE", 120, menu, &GarageShellMenu::Drive);
    AddButton(engine, root, "TestDriveButton", "2  TEST DRIVE", -10, menu,
              &GarageShellMenu::TestDrive);
    AddButton(engine, root, "LapRaceButton", "3  LAP RACE", -140, menu, &GarageShellMenu::LapRace);
    AddButton(engine, root, "QuitButton", "QUIT", -310, menu, &GarageShellMenu::Quit);
    return root;
}

}  // namespace sl
