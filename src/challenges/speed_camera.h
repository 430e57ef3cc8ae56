#pragma once
// The speed camera: a single trigger on a long straight. Passing it at or above its required
// speed wins its prize at once and freezes the frame on a photo screen (time stands still until
// the player continues); passing it too slowly shows the captured and the required speed.
// There is no bet and no start sequence.
#include <cstdint>

#include "platform/core/component.h"

namespace sl {

class MenuController;
class Text;
class SpeedCameraKeeper;

class SpeedCamera : public Component {
  public:
    // ---- screens ----
    Ref<GameObject> speedCapturedParent, tooSlowParent, tooSlowCapturedPivot, flash;
    Ref<Text> speedCamCapturedCashLabel, speedCapturedSpeedLabel, tooSlowRequiredSpeedLabel,
        tooSlowCapturedSpeedLabel;
    Ref<MenuController> mc;

    // ---- the last camera passed ----
    float requiredSpeed = 0, currentSpeed = 0;  // km/h
    int32_t currentReward = 0;
    float speedCameraYaw = 0;           // degrees: which way the camera's icon faces
    bool photoShown = false;            // the photo screen is up and time stands still
    int32_t captures = 0, tooSlow = 0;  // this scene's passes, for the record

    // The car entered a trigger tagged "speedCamera" (the holder of a starter's record).
    void Passed(GameObject& trigger);
    // The photo screen's continue (button or Enter): time runs again, the HUD comes back.
    void DisableCapturedSpeed();
    void DisableTooSlow();
    void DisableFlash();

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void Check(Ref<GameObject> trigger);
    void Capture(GameObject& holder);
    void ShowTooSlow(const std::string& required, const std::string& captured);
    Sequence PhotoCamera();
    bool enterHeld_ = false;
    Vec3 photoMast_{0, 0, 0};  // where the captured camera stood
};

}  // namespace sl
