#pragma once
// The shared operations the garage and free roam call on the car: load and paint the shared
// materials, light it, re-stance it, mute it, replay a panel's prepared tween, and re-apply the
// wheels' grip after a change of the drift mode.
#include <string_view>

namespace sl {

class GameObject;
class VehicleWheel;

// Loads the shared car materials into TheManager (and the brake-light material of the stored
// "CurrentCarID"). A missing material is a content error named in the log; false then.
bool GetMaterials();
// Paints the shared materials from the current car's record.
void SetPartColors();
// The brake-light material's "_Intensity" = 2 × `emmissive`.
void SetBrakeMaterial(float emmissive);
// Brake or reverse lights by the driving direction of the live car.
void SetActiveLensFlares(bool active);
// The rim scale factor of a tire size id (1 for any id outside the table).
float CurrentRimSize(std::string_view tireSizeID);
// Camber and suspension travel on the live car's four wheel colliders.
void SetSuspension(float camberValue, float heightValue);
// Every sound source in the live car's object tree on or off.
void EnableCarSounds(bool enabledSources);
// Asks the live car to undent itself gradually, puts its hit points back to 100 and stops its
// smoke.
void RepairCarBody();

// Enable the object's prepared alpha, position, scale or rotation tween and restart it from its
// beginning. An object without one is named in the log.
void AlphaTweener(GameObject& objectToTween);
void PositionTweener(GameObject& objectToTween);
void ScaleTweener(GameObject& objectToTween);
void RotationTweener(GameObject& objectToTween);

// One wheel's grip for the current drift mode: the drift curves (stiffness kept, force point
// limited to 0.1..1 m) or the curves and force point it had when the car was set up.
void ApplyDriftGrip(VehicleWheel& wheel);
// The same for all four wheels of the live car.
void ReapplyDriftGrip();

}  // namespace sl
