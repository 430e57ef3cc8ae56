// TheManager's fields as the root "TheManager" of dotted field paths. It lives with the scenes
// because reading the live-car references needs the full types of the folders that own them.
#include "scenes/the_manager_fields.h"
#include "car/car_keepers.h"
#include "car/stock_car_properties.h"
#include "platform/audio/audio_source.h"
#include "platform/core/fields.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_wheel.h"

namespace sl {

namespace {

// Packs a group of references into one list value. Each pointer is cast to its Object base, so
// groups of different component types share this one path; the cast needs the complete type, which
// is why the owning folders' headers are included above. A null reference is pushed like any
// other, so list positions match those in the group, and an empty group is still visited, as an
// empty list.
template <class Refs>
void VisitRefs(FieldVisitor& v, std::string_view name, const Refs& refs) {
    FieldList list;
    for (const auto& r : refs) list.push_back(FieldValue(static_cast<const Object*>(r.get())));
    // Goes through Visit with a ready FieldValue, because the list is assembled here; it is moved
    // since nothing reads it afterwards.
    v.Visit(name, FieldValue(std::move(list)));
}

// A shared material by its name ("" when none is loaded).
void VisitMaterial(FieldVisitor& v, std::string_view name, const std::shared_ptr<Material>& m) {
    // A loaded material whose own name is empty reads the same as an absent one, so an empty
    // result does not prove that the pointer is null.
    v(name, m ? m->name : std::string());
}

// Needs no object, because the fields it reads are static members of TheManager; that is what lets
// a plain function serve as the root. Values are taken at the moment of the call, so two visits
// can differ. The literals are the names used in paths and are not tied to the members by the
// compiler: renaming a member leaves its path as it was, and a mistyped literal still compiles.
void VisitTheManager(FieldVisitor& v) {
    using M = TheManager;
    v("cash", M::cash);
    v("diamond", M::diamond);
    v("driveMode", M::driveMode);
    v("menu", M::menu);
    v("currentScene", M::currentScene);
    v("currentPlayerName", M::currentPlayerName);
    v("theGameHour", M::theGameHour);
    // Copied element by element into a vector, so the visitor gets a plain list type whatever
    // container the manager keeps; requiredCups below is handled the same way, with int32_t
    // elements.
    v("leagues", std::vector<std::string>(M::leagues.begin(), M::leagues.end()));
    v("requiredCups", std::vector<int32_t>(M::requiredCups.begin(), M::requiredCups.end()));
    v("mainGarageOpenedCount", M::mainGarageOpenedCount);
    v("noAdTime", M::noAdTime);
    v("isShowCarRw", M::isShowCarRw);
    v("idCarRw", M::idCarRw);
    v("isShowCarSuggest", M::isShowCarSuggest);
    v("idCarSuggest", M::idCarSuggest);
    v("driftMode", M::driftMode);
    v("driftExtremeMode", M::driftExtremeMode);
    v("boosting", M::boosting);
    v("burnedTires", M::burnedTires);
    v("dontApplyDownforce", M::dontApplyDownforce);
    v("trafficMode", M::trafficMode);
    v("mileMultiplier", M::mileMultiplier);
    v("currentSpeedUnit", M::currentSpeedUnit);
    v("currentDistanceUnit", M::currentDistanceUnit);
    v("defaultRigidDrag", M::defaultRigidDrag);
    v("cameraPosition", M::cameraPosition);
    v("marketParent", M::marketParent);
    // The literal follows the member's spelling, so a path must use exactly this form.
    v("brakeLightsOnDefaultEmmision", M::brakeLightsOnDefaultEmmision);
    v("softnessMultiplier", M::softnessMultiplier);
    v("paintMetallic", M::paintMetallic);
    v("carInstantiated", M::carInstantiated);

    v("currentCarID", M::currentCarID);
    v("currentCarLevel", M::currentCarLevel);
    v("currentRimID", M::currentRimID);
    v("currentTireSizeID", M::currentTireSizeID);
    v("currentTireType", M::currentTireType);
    v("currentVinylID", M::currentVinylID);
    v("currentVinylType", M::currentVinylType);
    v("currentEngineLevel", M::currentEngineLevel);
    v("currentTransmissionLevel", M::currentTransmissionLevel);
    v("currentTurboLevel", M::currentTurboLevel);
    v("currentTireLevel", M::currentTireLevel);
    v("currentSuspensionLevel", M::currentSuspensionLevel);
    v("currentNitroLevel", M::currentNitroLevel);

    v("engineTorqueToSet", M::engineTorqueToSet);
    v("maxSpeedToSet", M::maxSpeedToSet);
    v("steerHelperToSet", M::steerHelperToSet);
    v("gearDelayToSet", M::gearDelayToSet);
    v("turboToSet", M::turboToSet);
    v("extraNosToSet", M::extraNosToSet);
    v("currentOffroadAbility", M::currentOffroadAbility);
    v("transmissionBarMultiplier", M::transmissionBarMultiplier);
    v("normalizedHandling", M::normalizedHandling);
    v("maxNosTank", M::maxNosTank);
    v("nameCar", M::nameCar);
    v("stockFrontPositionX", M::stockFrontPositionX);
    v("stockRearPositionX", M::stockRearPositionX);

    // Live-car references. Those typed by game modules that are not in yet (collision, the HUD
    // and shop controllers) join this table when those modules do.
    v("carObject", M::carObject);
    // Single references go straight to the visitor, while groups of them go through VisitRefs and
    // shared materials through VisitMaterial. A new field has to take the route that fits its
    // type.
    v("vehicleController", M::vehicleController);
    v("vehicleCamera", M::vehicleCamera);
    v("carKeeper", M::carKeeper);
    v("currentPartKeeperSimple", M::currentPartKeeperSimple);
    v("scp", M::scp);
    v("currentPartsPosition", M::currentPartsPosition);
    VisitRefs(v, "currentWheelPositions", M::currentWheelPositions);
    v("carStartTransform", M::carStartTransform);
    v("headLightsParent", M::headLightsParent);
    v("headLight", M::headLight);
    v("nosLightEffectParent", M::nosLightEffectParent);
    v("cinematicCameraPositionsParent", M::cinematicCameraPositionsParent);
    VisitRefs(v, "rims", M::rims);
    VisitRefs(v, "tires", M::tires);
    VisitRefs(v, "calipers", M::calipers);
    v("carPartsSimple", M::carPartsSimple);
    v("mainGamePlayCam", M::mainGamePlayCam);
    VisitRefs(v, "brakeLensFlares", M::brakeLensFlares);
    VisitRefs(v, "backLensFlares", M::backLensFlares);
    VisitRefs(v, "reverseLensFlares", M::reverseLensFlares);
    VisitRefs(v, "indicatorLensFlares", M::indicatorLensFlares);
    VisitRefs(v, "headLensFlares", M::headLensFlares);
    VisitRefs(v, "nosLights", M::nosLights);
    v("offroadAudioSource", M::offroadAudioSource);
    VisitMaterial(v, "skidMat", M::skidMat);
    VisitMaterial(v, "carMainMaterial", M::carMainMaterial);
    // The body's paint as drawn, red, green, blue and alpha: scenarios find a bought colour on
    // the car itself.
    if (M::carMainMaterial) {
        // Unlike the name above, which is visited as empty text without a material, the colour has
        // no entry at all then, so a reader must allow for the field being missing. A material
        // with r 1, g 0.5, b 0 and a 1 gives the list 1, 0.5, 0, 1.
        const Color c = M::carMainMaterial->color();
        v.Visit("carMainMaterialColor",
                FieldValue(FieldList{FieldValue(double(c.r)), FieldValue(double(c.g)),
                                     FieldValue(double(c.b)), FieldValue(double(c.a))}));
    }
    // The stance the live car stands on, read from its front-left wheel.
    if (VehicleController* vc = M::vehicleController.get())
        if (VehicleWheel* w = vc->FrontLeftWheelCollider.get())
            if (WheelCollider* c = w->gameObject().GetComponent<WheelCollider>()) {
                // Read from the collider itself, so it shows the camber the wheel has now and not
                // a stored setting. This entry and the next exist only when the controller, its
                // front-left wheel and a WheelCollider on that wheel's object are all present; if
                // one is missing, both are left out.
                v("liveCamber", c->camber());
                v("liveSuspensionDistance", c->suspensionDistance());
            }
    VisitMaterial(v, "hoodMat", M::hoodMat);
    VisitMaterial(v, "roofMat", M::roofMat);
    VisitMaterial(v, "spoilerMat", M::spoilerMat);
    VisitMaterial(v, "caliperMat", M::caliperMat);
    VisitMaterial(v, "windowMat", M::windowMat);
    VisitMaterial(v, "sideBackWindowMat", M::sideBackWindowMat);
    VisitMaterial(v, "rimMat", M::rimMat);
    VisitMaterial(v, "carLedMat", M::carLedMat);
    VisitMaterial(v, "brakeLightMat", M::brakeLightMat);
}

}  // namespace

// Hands over the function, not values: no field is read here, so this can run before a car exists.
void RegisterTheManagerFields() {
    FieldRoots::Register("TheManager", VisitTheManager);
}

}  // namespace sl
