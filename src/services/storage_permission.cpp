/*
 * Locks the garage behind a panel when its probe file cannot be read, and reloads it after a
 * grant. Start shows the panel; a click on its button goes to the permission service, whose answer
 * comes back through a callback to the button and from there, over mgm, to CheckPermission. A
 * grant runs a short sequence that sets a static flag and loads the garage again, where a fresh
 * Start reads the flag. A denial swaps the texts and leaves the button for another try.
 */
#include "services/storage_permission.h"

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/sdk/permission_service.h"
#include "platform/store/preference_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

// Null when no engine is current or it has no permission service; the callers below then proceed
// as if nothing needed asking.
PermissionService* Permissions() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<PermissionService>() : nullptr;
}

}  // namespace

// Two conditions must hold: the file opens, and the permission service, if there is one, reports
// storage as readable. Opening is enough; the content is not read.
bool CheckPermission::ProbeReadable() const {
    std::ifstream in(engine().resources().dataDir() / probe);
    if (!in) return false;
    PermissionService* p = Permissions();
    return !p || p->StorageReadable();
}

void CheckPermission::Start() {
    // Copied and cleared before the probe, on the readable path too, so one grant affects one
    // start and a later failure asks the player again.
    bool afterGrant = reloadedAfterGrant;
    reloadedAfterGrant = false;
    if (ProbeReadable()) {
        Show(PermissionRequiredParent, false);
        return;
    }
    locked_ = true;
    Show(PermissionRequiredParent, true);
    // AddGarageServices assigns mainButtonsParent after the panel is built, so Start must run
    // later than that for the menu to be hidden.
    Show(mainButtonsParent, false);
    Show(upBarParent, false);
    if (afterGrant) {
        // Granted, reloaded, and still unreadable: asking again would only go round in a
        // circle. Say what is wrong instead.
        Log::Error("storage permission granted, but " + probe + " still cannot be read");
        Show(permissionRequiredWindowParent, true);
        Show(permissionAskParent, false);
        Show(permissionDeniedParent, false);
        Show(cannotReadParent, true);
    }
}

// The thanks text hangs under the panel and not the window, so it can stay visible while the
// window goes and takes the Allow button with it.
void CheckPermission::PermissionGranted() {
    Show(thanksForPermissionParent, true);
    Show(permissionRequiredWindowParent, false);
    Show(permissionDeniedParent, false);
    Show(permissionAskParent, false);
    StartSequence(ReloadGarage());
}

// The fader comes on after 0.2 seconds and the load follows at 0.7. The flag is set right before
// the load and is static, because the reloaded garage builds a new CheckPermission that shares no
// instance fields with this one.
Sequence CheckPermission::ReloadGarage() {
    co_await WaitScaled{0.2f};
    Show(restartSceneFirstFader, true);
    co_await WaitScaled{0.5f};
    reloadedAfterGrant = true;
    engine().scenes().LoadScene("MainGarage");
}

// The panel reports its own switch, the texts their effective visibility: askShown is false while
// the panel is hidden, even though the ask text itself was not switched off.
void CheckPermission::VisitFields(FieldVisitor& v) const {
    v("locked", locked_);
    v("panelShown", PermissionRequiredParent && PermissionRequiredParent->activeSelf());
    v("askShown", permissionAskParent && permissionAskParent->activeInHierarchy());
    v("deniedShown", permissionDeniedParent && permissionDeniedParent->activeInHierarchy());
    v("cannotReadShown", cannotReadParent && cannotReadParent->activeInHierarchy());
}

bool AskPermissionButton::CheckPermissions() {
    PermissionService* p = Permissions();
    // Without a permission system (a desktop without the stand-in) there is nothing to ask.
    return !p || p->IsGranted(PermissionService::kReadStorage);
}

void AskPermissionButton::AskPermission(int32_t askTime) {
    PermissionService* p = Permissions();
    if (!p) {
        PermissionGranted();
        return;
    }
    // The answer may come after the button is gone, so the callbacks hold a Ref and look it up
    // again instead of capturing this.
    Ref<AskPermissionButton> self(this);
    p->Request(
        {PermissionService::kReadStorage},
        [self](const std::string&) {
            if (AskPermissionButton* b = self.get()) b->PermissionGranted();
        },
        [self, askTime](const std::string&) {
            if (AskPermissionButton* b = self.get()) b->PermissionDenied(askTime);
        });
}

// The service is asked once more, so a grant callback it does not confirm is handled as a denial.
void AskPermissionButton::PermissionGranted() {
    if (!CheckPermissions()) {
        PermissionDenied(1);
        return;
    }
    if (CheckPermission* c = mgm.get()) c->PermissionGranted();
}

// The denial is counted before the panel is looked up, so it counts even without one. A value of
// 1, which OnClick passes, shows the denied text and 0 the ask text; other values change the
// counter alone.
void AskPermissionButton::PermissionDenied(int32_t askedTime) {
    PreferenceStore& p = engine().prefs();
    p.setInt("DeniedPermission", p.getInt("DeniedPermission") + 1);
    CheckPermission* c = mgm.get();
    if (!c) return;
    if (askedTime == 1) {
        Show(c->permissionAskParent, false);
        Show(c->permissionDeniedParent, true);
        Show(c->permissionRequiredWindowParent, true);
    } else if (askedTime == 0) {
        Show(c->permissionAskParent, true);
        Show(c->permissionDeniedParent, false);
        Show(c->permissionRequiredWindowParent, true);
    }
}

void AskPermissionButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &AskPermissionButton::OnClick);
}

// ---------------------------------------------------------------- the panel

namespace {

// Both anchors sit at the parent's centre, so pos is an offset from there and size does not
// stretch with the parent.
GameObject& Box(Engine& e, const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
    GameObject& o = e.CreateObject(name, &parent);
    RectTransform& r = EnsureRect(o);
    r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}

GameObject& Label(Engine& e, const char* name, GameObject& parent, Vec2 pos, Vec2 size,
                  const char* text) {
    GameObject& o = Box(e, name, parent, pos, size);
    Text& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = 36;
    t.wrap = true;
    return o;
}

// The UI's rounded sliced sprite when the game has installed it, else a plain rectangle.
void Rounded(Engine& e, Image& img, const char* sprite, Color c) {
    img.color = c;
    img.sprite = e.resources().load<Sprite>(sprite);
    if (img.sprite && img.sprite->border != Vec4(0)) {
        img.type = ImageType::Sliced;
        img.pixelsPerUnitMultiplier = 0.75f;
    }
}

}  // namespace

// CheckPermission sits on the canvas root, which is left active, and not on the panel, which is
// switched off at the end and which Start has to bring up.
CheckPermission& BuildPermissionPanel(Engine& engine, GameObject& parent) {
    GameObject& root = engine.CreateObject("PermissionCanvas", &parent);
    root.AddComponent<Canvas>().sortingOrder = 500;
    EnsureRect(root);
    CheckPermission& check = root.AddComponent<CheckPermission>();

    GameObject& panel = engine.CreateObject("PermissionRequired", &root);
    EnsureRect(panel).SetAnchors({0, 0}, {1, 1});
    panel.AddComponent<Image>().color = Color(0.03f, 0.03f, 0.05f, 0.92f);
    GameObject& window = Box(engine, "Window", panel, {0, 0}, {1000, 520});
    Rounded(engine, window.AddComponent<Image>(), "UI/Panel", Color(0.12f, 0.13f, 0.17f, 1));
    GameObject& ask = Label(engine, "AskText", window, {0, 110}, {900, 200},
                            "Streetline needs to read its files from the device's storage.\n"
                            "Please allow it on the next screen.");
    GameObject& denied = Label(engine, "DeniedText", window, {0, 110}, {900, 200},
                               "Without the storage permission the garage cannot open.\n"
                               "Allow it in the device settings, or ask again.");
    GameObject& cannot = Label(engine, "CannotReadText", window, {0, 60}, {900, 300},
                               "The game's files still cannot be read.\n"
                               "Please reinstall the game.");
    GameObject& button = Box(engine, "AskPermissionButton", window, {0, -160}, {420, 110});
    Rounded(engine, button.AddComponent<Image>(), "UI/Button", Color(0.95f, 0.55f, 0.1f, 1));
    AskPermissionButton& ab = button.AddComponent<AskPermissionButton>();
    // Without this link a grant would not reload the garage and a denial would be counted but not
    // shown.
    ab.mgm = Ref<CheckPermission>(&check);
    button.AddComponent<Button>().AddListener([&ab] { ab.OnClick(); });
    Label(engine, "Label", button, {0, 0}, {400, 90}, "Allow");
    GameObject& thanks = Label(engine, "ThanksText", panel, {0, 0}, {900, 120},
                               "Thank you! The garage opens again.");
    GameObject& fader = engine.CreateObject("RestartFader", &panel);
    EnsureRect(fader).SetAnchors({0, 0}, {1, 1});
    fader.AddComponent<Image>().color = Color(0, 0, 0, 1);

    check.PermissionRequiredParent = Ref<GameObject>(&panel);
    check.permissionRequiredWindowParent = Ref<GameObject>(&window);
    check.permissionAskParent = Ref<GameObject>(&ask);
    check.permissionDeniedParent = Ref<GameObject>(&denied);
    check.cannotReadParent = Ref<GameObject>(&cannot);
    check.thanksForPermissionParent = Ref<GameObject>(&thanks);
    check.restartSceneFirstFader = Ref<GameObject>(&fader);
    // The window, ask text and button are not switched off, so showing the panel alone brings up
    // the question.
    denied.SetActive(false);
    cannot.SetActive(false);
    thanks.SetActive(false);
    fader.SetActive(false);
    panel.SetActive(false);
    return check;
}

}  // namespace sl
