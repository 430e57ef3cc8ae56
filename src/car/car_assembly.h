#pragma once
// Building the current car in a scene from its record: the drivable car of free roam with its
// chase camera, lights, effects, wheels and stance, and the lighter display car of the menus.
// Results land in TheManager's live-car fields, where the rest of the game finds the car.
//
// A resource the car needs that is missing (template, parts, rim, tire) is a content error: it
// is named in the log and the builder returns false, leaving what it had built so far.
#include <string_view>

namespace sl {

class CarKeeper;
class Engine;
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

// The spoiler and hood a car's record names ("CurrentSpoilerID", "CurrentHoodID", bought in the
// garage), from "CarParts/<car id>/Spoilers/<id>" and ".../Hoods/<id>", placed at the car's
// parts parent. A record without them keeps the car's own; a named part that is missing is a
// content error named in the log.
// A fitted spoiler takes the place of the car's own, which is then hidden.
void InstantiateStoredBodyParts(GameObject& partsParent, std::string_view carId);
// The car's own spoiler (and its stands) on or off.
void ShowStockSpoiler(GameObject& partsParent, bool show);
// The underglow beside the keeper's plain shadow: a copy of the shadow projector 0.1 lower and
// 15 % larger with the LED material, held as the keeper's `ledProjector`. Null (and nothing
// made) when the keeper has no shadow projector.
GameObject* MakeLedProjector(Engine& e, CarKeeper& keeper);

}  // namespace sl
