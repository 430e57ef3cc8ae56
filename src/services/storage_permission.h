#pragma once
// The storage permission of the garage: when the garage starts, a packaged file is probed;
// if it cannot be read, the garage is locked behind a panel that asks for the permission,
// and a grant reloads the garage. CheckPermission is the probe and the garage's part of the
// flow; AskPermissionButton asks and shows the panels.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class GameObject;

class CheckPermission : public Component {
  public:
    Ref<GameObject> PermissionRequiredParent;  // the panel
    Ref<GameObject> permissionAskParent, permissionDeniedParent, permissionRequiredWindowParent,
        thanksForPermissionParent, restartSceneFirstFader, cannotReadParent;
    Ref<GameObject> mainButtonsParent, upBarParent;  // the garage's, hidden while locked

    // The file the probe reads, under the content folder.
    static constexpr const char* kProbe = "misc/test_object.json";
    std::string probe = kProbe;

    bool ProbeReadable() const;
    // The garage's steps after a grant: thanks, the fader, then the garage again.
    void PermissionGranted();

    void Start() override;
    void VisitFields(FieldVisitor& v) const override;

    // Set by a grant, read by the garage it reloads: a probe that still fails then is not
    // a question for the player any more.
    static inline bool reloadedAfterGrant = false;

  private:
    Sequence ReloadGarage();
    bool locked_ = false;
};

class AskPermissionButton : public Component {
  public:
    Ref<CheckPermission> mgm;

    void OnClick() { AskPermission(1); }
    void AskPermission(int32_t askTime);
    static bool CheckPermissions();
    void PermissionGranted();
    void PermissionDenied(int32_t askedTime);

    void DescribeActions(ActionList& a) const override;
};

// Builds the permission panel (inactive) with its probe and button under `parent`.
CheckPermission& BuildPermissionPanel(Engine& engine, GameObject& parent);

}  // namespace sl
