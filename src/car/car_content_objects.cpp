// The content's objects: rims, tires, the small effects, the camera rig and each car's display
// body.
#include "car/car_content.h"
#include "car/car_content_internal.h"

#include <cstdio>
#include <memory>

#include "car/car_body.h"
#include "car/car_keepers.h"
#include "car/stock_car_properties.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/projector.h"
#include "platform/render/texture.h"
#include "platform/tween/prepared_tween.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_settings.h"

namespace sl {

namespace content {

namespace {

// The mesh and the material sit on the same new object, and the reference is handed back so that
// callers can turn or move it under the parent. The material is shared, not cloned: callers
// passing one pointer for several children colour them all together.
GameObject& MeshChild(Engine& e, GameObject& parent, const std::string& name,
                      std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
    GameObject& o = e.CreateObject(name, &parent);
    o.AddComponent<MeshFilter>(std::move(mesh));
    o.AddComponent<MeshRenderer>(std::move(mat));
    return o;
}

}  // namespace

// Registers the builders for twenty rims and for one tyre per size id. Each builder captures what
// it needs by value, so it does not depend on the locals of this loop once the function has
// returned.
void RegisterWheels(Engine& engine) {
    for (int n = 1; n <= 20; ++n) {
        const std::string id = Id3(n);
        RegisterTemplate(engine, "Wheels/Rims/" + id, [id, n](Engine& e) -> GameObject& {
            GameObject& rim = e.CreateObject("Rim_" + id);
            // This is the path GetMaterials loads into TheManager's rimMat, where SetPartColors
            // applies the stored rim colour. The barrel gets its own material and stays dark
            // whatever the paint.
            auto mat = e.resources().load<Material>("CarMaterials/rim");
            // The axle runs along x: the cylinder's own axis (y) turned onto it. The disc is a
            // little wider than any tyre so its face always shows; the face looks along -x (a
            // left wheel's outside), and right wheels turn the rim round.
            // The dark barrel behind the painted spokes makes the spokes (and the spin) stand out.
            auto barrel = std::make_shared<Material>("Standard", "rim_barrel");
            barrel->SetColor(Color(0.12f, 0.12f, 0.13f, 1));
            // The last cylinder argument runs from 10 (rims 7 and 14) to 22 (rims 6, 13 and 20).
            // It repeats every 7 rims and the spoke count every 5, so a pair of the two would
            // first recur after 35 rims and all twenty differ.
            GameObject& disc =
                MeshChild(e, rim, "Disc", Mesh::Cylinder(0.235f, 0.25f, 10 + 2 * (n % 7)), barrel);
            disc.transform().SetLocalEulerAngles({0, 0, 90});
            // Spokes, so the wheel is seen to turn; their count tells the rims apart.
            const int spokes = 3 + n % 5;
            // Rim 5 gets the fewest spokes, 3, and rim 4 the most, 7.
            for (int s = 0; s < spokes; ++s) {
                GameObject& spoke =
                    MeshChild(e, rim, "Spoke", Mesh::Box({0.03f, 0.4f, 0.05f}), mat);
                // Half the disc's width puts its face at x = -0.125. A spoke 0.03 thick centred at
                // -0.13 reaches -0.145, so it stands 0.02 proud of the face instead of being
                // buried in it.
                spoke.transform().SetLocalPosition({-0.13f, 0, 0});
                // Turning about the axle spreads the spokes evenly: with 5 spokes, number 1 sits
                // at 72 degrees and number 4 at 288. The division is done in float, as whole
                // numbers would lose the fraction with 7 spokes.
                spoke.transform().SetLocalEulerAngles({360.0f * float(s) / float(spokes), 0, 0});
            }
            return rim;
        });
    }
    // Made once, outside the loop, and captured by every tyre builder, so all tyres share this
    // material and a change to it shows on each of them. The rim barrel, by contrast, is made anew
    // for each rim built.
    auto rubber = std::make_shared<Material>("Standard", "tire");
    rubber->SetColor(Color(0.06f, 0.06f, 0.06f, 1));
    rubber->SetFloat("_Glossiness", 0.1f);
    // The size id must start with digits, because std::stoi throws otherwise; leading zeros are
    // harmless as it reads base ten. Size "040" gives 0.2 + 0.005 * 4 = 0.22, and "070" gives
    // 0.235, still narrower than the 0.25 rim disc. Sizes of 100 and up would reach the disc's
    // width and hide its face.
    for (const std::string& size : TireSizeIds()) {
        // Lower profiles (larger size ids) are wider tyres.
        const float width = 0.2f + 0.005f * float(std::stoi(size) / 10);
        RegisterTemplate(engine, "Wheels/Tires/Standard/" + size + "_Tire",
                         [size, width, rubber](Engine& e) -> GameObject& {
                             GameObject& tire = e.CreateObject("Tire_" + size);
                             GameObject& t =
                                 MeshChild(e, tire, "Tread",
                                           Mesh::Cylinder(kWheelVisualRadius, width, 24), rubber);
                             t.transform().SetLocalEulerAngles({0, 0, 90});
                             return tire;
                         });
    }
}

// Registers the effects and cameras that do not depend on a particular car. Each builder makes a
// fresh object with its components already set, so a caller only has to place it and switch it.
void RegisterMisc(Engine& engine) {
    RegisterTemplate(engine, "Misc/OffroadSound", [](Engine& e) -> GameObject& {
        GameObject& o = e.CreateObject("OffroadSound");
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clip = e.resources().load<AudioClip>("Sounds/Skid");
        s.loop = true;
        s.playOnAwake = true;
        // The loop plays from the start but silently; it is heard only once something raises the
        // volume, with no need to start the clip.
        s.volume = 0;
        s.spatialBlend = 1;
        return o;
    });
    RegisterTemplate(engine, kOffroadDustPath, [](Engine& e) -> GameObject& {
        GameObject& o = e.CreateObject("OffroadDust");
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.startColor = Color(0.55f, 0.45f, 0.3f, 0.6f);
        p.startSize = 0.8f;
        p.startSpeed = 1.5f;
        p.rateOverTime = 40;
        // The dust is built switched off. The rate of 40 above takes effect only when emission is
        // enabled.
        p.emissionEnabled = false;
        p.material = NewMaterial("OffroadDust", "Particles", Color(0.55f, 0.45f, 0.3f, 0.6f));
        return o;
    });
    RegisterTemplate(engine, "Misc/NosLightEffect", [](Engine& e) -> GameObject& {
        GameObject& o = e.CreateObject("NosLightEffect");
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.startColor = Color(0.3f, 0.5f, 1, 1);
        p.startLifetime = 0.15f;
        p.startSpeed = 4;
        p.startSize = 0.25f;
        p.rateOverTime = 60;
        p.material = NewMaterial("NosFlame", "Particles", Color(0.3f, 0.5f, 1, 1));
        o.transform().SetLocalEulerAngles({0, 180, 0});  // the flame blows backwards
        return o;
    });
    RegisterTemplate(engine, "Misc/HeadLight", [](Engine& e) -> GameObject& {
        GameObject& o = e.CreateObject("HeadLight");
        Light& l = o.AddComponent<Light>();
        l.type = LightType::Spot;
        l.range = 35;
        l.spotAngle = 70;
        l.intensity = 1.6f;
        l.color = Color(1, 0.95f, 0.85f, 1);
        return o;
    });
    RegisterTemplate(engine, "Misc/CinematicCameraPositions", [](Engine& e) -> GameObject& {
        GameObject& o = e.CreateObject("CinematicCameraPositions");
        // Each faces the car, so the camera mounted 3 m in front of one stands about 7 m
        // from the car and looks at it; each glides 2.5 m sideways while it is watched (the
        // cut replays the glide).
        const Vec3 spots[] = {{6, 0.9f, 8}, {-6, 0.7f, -8}, {0, 5, -10}, {-9, 1.2f, 3}};
        for (int i = 0; i < 4; ++i) {
            GameObject& spot = e.CreateObject("Position" + std::to_string(i), &o);
            Transform& t = spot.transform();
            t.SetLocalPosition(spots[i]);
            // Minus the spot's own direction points back at the parent's origin, where the car is.
            // A spot at exactly the origin has no direction to normalize, so none may be placed
            // there. The first spot lies about 10.04 m out, which leaves about 7 m after the
            // camera's 3 m.
            t.SetLocalRotation(LookRotation(-glm::normalize(spots[i])));
            PreparedTween& glide = spot.AddComponent<PreparedTween>();
            glide.property = TweenProperty::LocalPosition;
            glide.from = spots[i];
            // The offset runs along the spot's own x axis, turned into the parent's space to match
            // a local position tween. It reads the rotation set above, so that must come first.
            glide.to = spots[i] + t.LocalRotation() * Vec3(2.5f, 0, 0);
            glide.duration = 6;
            glide.ease = Ease::InOutQuad;
        }
        return o;
    });
    // The rig nests the camera under a pivot under the root. The VehicleCamera component on the
    // root reaches both through the references assigned at the end, once the children exist.
    RegisterTemplate(engine, kVehicleCameraRigPath, [](Engine& e) -> GameObject& {
        GameObject& rig = e.CreateObject("VehicleCamera");
        VehicleCamera& vcam = rig.AddComponent<VehicleCamera>();
        GameObject& pivot = e.CreateObject("Pivot", &rig);
        GameObject& camObj = e.CreateObject("Camera", &pivot);
        camObj.SetTag("MainCamera");
        Camera& cam = camObj.AddComponent<Camera>();
        cam.fieldOfView = 55;
        cam.farClipPlane = 1500;
        camObj.AddComponent<AudioListener>();
        vcam.cam = cam;
        vcam.pivot = pivot;
        return rig;
    });
}

// Registers what belongs to one car id: its brake light material, its body template and its shadow
// template. The id is part of every path, so two cars with the same id would claim the same
// entries.
void RegisterCarParts(Engine& engine, const StockCarData& car) {
    auto brake =
        NewMaterial("BrakeLight_" + car.carID, "SelfIllumin/Diffuse", Color(0.9f, 0.05f, 0.05f, 1));
    brake->SetFloat("_Intensity", 1);
    // GetMaterials builds this same path from the stored current car id, so the prefix must stay
    // equal in both places.
    engine.resources().Register<Material>("BrakeLightMaterials/" + car.carID, brake);
    // One shared copy of the data serves both builders below and lives as long as either does, so
    // the caller's `car` may go away after this call.
    auto data = std::make_shared<const StockCarData>(car);
    RegisterTemplate(engine, "CarPartsSimple/" + car.carID + "_PartsSimple",
                     [data](Engine& e) -> GameObject& {
                         GameObject& root = e.CreateObject(data->carID + "_PartsSimple");
                         CarBodyParts parts = BuildCarBody(e, root, *data);
                         PartKeeperSimple& keeper = root.AddComponent<PartKeeperSimple>();
                         // The keeper is how later code finds the mounting points. Every part
                         // pointer is dereferenced here, so BuildCarBody has to supply the parts
                         // parent, all four wheel anchors and the roof scoop, with the anchors in
                         // the keeper's order FL, FR, RL, RR.
                         keeper.partsParentPosition = *parts.partsParent;
                         for (int i = 0; i < 4; ++i)
                             keeper.wheelPositions[size_t(i)] = *parts.wheelAnchors[size_t(i)];
                         keeper.roofScoopPosition = *parts.roofScoop;
                         return root;
                     });
    RegisterTemplate(engine, "CarShadows/" + car.carID, [data](Engine& e) -> GameObject& {
        GameObject& o = e.CreateObject("CarShadow_" + data->carID);
        // The quarter turn about x points the projector straight down from 2 m above the car.
        o.transform().SetLocalEulerAngles({90, 0, 0});
        o.transform().SetLocalPosition({0, 2, 0});
        Projector& p = o.AddComponent<Projector>();
        // Size follows the length and the aspect ratio brings in the width, so both are scaled by
        // the same 0.55. A car 4 m long and 1.8 m wide gives 2.2 and 0.45, and 2.2 * 0.45 = 0.99 =
        // 1.8 * 0.55.
        p.orthographicSize = data->shape.lengthM * 0.55f;
        p.aspectRatio = data->shape.widthM / data->shape.lengthM;
        p.material = NewMaterial("CarShadow", "Transparent", Color(0, 0, 0, 0.5f));
        return o;
    });
}

}  // namespace content
}  // namespace sl
