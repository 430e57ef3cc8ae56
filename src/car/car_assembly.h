#pragma once
// Building the current car in a scene from its record: the drivable car of free roam with its
// chase camera, lights, effects, wheels and stance, and the lighter display car of the menus.
// Results land in TheManager's live-car fields, where the rest of the game finds the car.
//
// A resource the car needs that is missing (template, parts, rim, tire) is a content error: it
// is named in the log and the builder returns false, leaving what it had built so far.
namespace sl {

class GameObject;

// The drivable car at `carPrefabPosition` (its position and rotation).
bool CreateCarForGamePlay(GameObject& carPrefabPosition);
// The display car at `carPartsPosition`; `getCar` is passed to GetCurrentCarValues.
bool CreateCarForMenu(GameObject& carPartsPosition, bool getCar);

// The builders' steps.
bool InstantiateVehicleCamera();
bool InstantiateCarPrefab(GameObject& carPosition);
bool InstantiateCarPartsSimple(GameObject& simplePartPosition);
bool InstantiateBodyParts(bool menu);

}  // namespace sl
