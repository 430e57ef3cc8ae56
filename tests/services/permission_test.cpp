// The storage permission: the probe, the panels, the refusal counter, a grant that reloads the
// garage, and a grant after which the files are still unreadable (no endless loop).
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/permission_service.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "services/storage_permission.h"

namespace sl {
namespace {

// Answer is what the sandbox replies to a request, readable whether it lets files be read from the
// start, and probe the file whose reading decides if the panel is needed. The service has to exist
// before the garage loads, as the check in that scene depends on it.
struct Rig {
    Rig(SandboxPermission answer, bool readable, std::string probe = CheckPermission::kProbe)
        : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(PreferenceStore::InMemory());
        service = &engine.AddSystem<PermissionService>(engine, answer, readable);
        // This flag is static and outlives a Rig, so a grant in one test would otherwise carry
        // over into the next.
        CheckPermission::reloadedAfterGrant = false;
        // The builder runs again at every load of the garage, including the reload after a grant.
        // It captures probe by value because the constructor's argument is gone by then.
        engine.scenes().Register("MainGarage", 1, [probe](Engine& e) {
            Engine::BuildScope scope(e);
            GameObject& g = e.CreateObject("Garage");
            BuildPermissionPanel(e, g).probe = probe;
        });
        EXPECT_TRUE(engine.scenes().LoadSceneNow("MainGarage"));
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    }
    // Looks the component up afresh at each call: a reload destroys the old one, and a reference
    // kept across it would dangle.
    CheckPermission& Check() { return *engine.FindObjectOfType<CheckPermission>(true); }
    void Click() {
        engine.FindObjectOfType<AskPermissionButton>(true)
            ->gameObject()
            .GetComponent<Button>()
            ->Click();
        Frames(2);
    }
    // An empty reference, or one whose object has been destroyed, counts as not active.
    bool Active(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
    Engine engine;
    PermissionService* service;
};

TEST(StoragePermission, ReadableFilesAskNothing) {
    // The service would refuse if asked, so zero dialogs shows that a readable probe ends the
    // matter before any request.
    Rig rig(SandboxPermission::Denied, true);
    EXPECT_FALSE(rig.Active(rig.Check().PermissionRequiredParent));
    EXPECT_EQ(rig.service->dialogsShown, 0);
}

TEST(StoragePermission, RefusalsAreCountedAndShowTheDeniedText) {
    for (SandboxPermission answer : {SandboxPermission::Denied, SandboxPermission::DeniedForever}) {
        Rig rig(answer, false);
        CheckPermission& c = rig.Check();
        ASSERT_TRUE(rig.Active(c.PermissionRequiredParent));
        EXPECT_TRUE(rig.Active(c.permissionAskParent));
        rig.Click();
        rig.Click();
        // Both kinds of refusal count alike: two clicks give 2, even when the second one opened no
        // dialog.
        EXPECT_EQ(rig.engine.prefs().getInt("DeniedPermission"), 2);
        EXPECT_TRUE(rig.Active(c.permissionDeniedParent));
        EXPECT_FALSE(rig.Active(c.permissionAskParent));
        // Denied for good: the second request is refused without asking.
        EXPECT_EQ(rig.service->dialogsShown, answer == SandboxPermission::Denied ? 2 : 1);
    }
}

TEST(StoragePermission, AGrantThatTheCheckDoesNotConfirmIsARefusal) {
    Rig rig(SandboxPermission::Denied, false);
    AskPermissionButton* b = rig.engine.FindObjectOfType<AskPermissionButton>(true);
    // Calls the grant handler directly, past the service, while the files stay unreadable. The
    // handler has to probe again by itself, and the failed probe ends in the refusal path with a
    // count of 1.
    b->PermissionGranted();
    EXPECT_EQ(rig.engine.prefs().getInt("DeniedPermission"), 1);
    EXPECT_TRUE(rig.Active(rig.Check().permissionDeniedParent));
}

TEST(StoragePermission, GrantThanksThenReloadsTheGarageUnlocked) {
    Rig rig(SandboxPermission::Granted, false);
    rig.Click();
    CheckPermission& c = rig.Check();
    EXPECT_TRUE(rig.Active(c.thanksForPermissionParent));
    EXPECT_FALSE(rig.Active(c.permissionRequiredWindowParent));
    // A Ref turns false once its object is destroyed, which is what tells the old screen from the
    // new one after the reload.
    Ref<CheckPermission> before(&c);
    rig.Frames(60);  // 0.2 s, the fader, 0.5 s more, the load
    // The garage was loaded anew: the old screen is gone (a new one may reuse its address).
    EXPECT_FALSE(before);
    // The reference c belongs to the destroyed screen here, so the new check is fetched before its
    // panels are looked at.
    CheckPermission& again = rig.Check();
    EXPECT_FALSE(rig.Active(again.PermissionRequiredParent));
}

TEST(StoragePermission, StillUnreadableAfterAGrantSaysSoInsteadOfAskingAgain) {
    // The probe names a file that does not exist, so reading fails whatever the permission says.
    // That gives a real grant followed by a failed check in the reloaded garage.
    Rig rig(SandboxPermission::Granted, true, "misc/not_there.json");
    rig.Click();
    LogCapture log;
    rig.Frames(60);
    CheckPermission& c = rig.Check();
    EXPECT_TRUE(rig.Active(c.cannotReadParent));
    EXPECT_FALSE(rig.Active(c.permissionAskParent));
    EXPECT_TRUE(log.Contains("still cannot be read"));
    // Two more seconds, twice the time the first reload was given, so a second request or reload
    // would show up in the dialog count or as another component.
    rig.Frames(120);
    EXPECT_EQ(rig.service->dialogsShown, 1);
    EXPECT_EQ(&rig.Check(), &c);  // no further reload
}

}  // namespace
}  // namespace sl
