// The garage scene ("MainGarage"): the showroom (floor, walls, door, lights, the car spot on its
// turntable), the camera rig the garage's menus move, and the garage's screens from their
// layouts, bound to MainGarageManager.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "garage/garage_content.h"
#include "garage/garage_market.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "garage/mode_carousel.h"
#include "garage/tuning_color_setter.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/ui/animator.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_list.h"
#include "replay/replays_menu.h"
#include "scenes/game_scenes.h"
#include "services/scene_services.h"
#include "services/storage_permission.h"
#include "ui/garage_popups.h"
#include "ui/setting_parent_gara.h"
#include "ui/slider_percentage.h"

namespace sl {

namespace {

// Makes a Standard material. It is returned as a shared pointer because several objects use one
// material: the walls share one, and the stripes and the turntable's ring share another, so
// changing such a material changes all of them.
std::shared_ptr<Material> Look(const char* name, Color c, float gloss = 0.2f,
                               std::shared_ptr<Texture2D> tex = nullptr) {
    auto m = std::make_shared<Material>("Standard", name);
    m->SetColor(c);
    m->SetFloat("_Glossiness", gloss);
    if (tex) m->SetMainTexture(std::move(tex));
    return m;
}

// The size goes into the mesh and the collider alike and the transform keeps its scale, so what is
// seen and what is solid match. The position is the centre of the box. Passing false for solid
// leaves the collider out, as for the ceiling, the door and the decorations.
GameObject& Block(Engine& e, const char* name, Vec3 pos, Vec3 size, std::shared_ptr<Material> m,
                  bool solid = true) {
    GameObject& o = e.CreateObject(name);
    o.transform().SetPosition(pos);
    o.AddComponent<MeshFilter>(Mesh::Box(size));
    o.AddComponent<MeshRenderer>(std::move(m));
    if (solid) o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

void AddLight(Engine& e, const char* name, Vec3 pos, Color c, float intensity, float range) {
    GameObject& o = e.CreateObject(name);
    o.transform().SetPosition(pos);
    Light& l = o.AddComponent<Light>();
    l.type = LightType::Point;
    l.color = c;
    l.intensity = intensity;
    l.range = range;
}

// The room: a polished floor, three walls, a roll-up door in front of the car, strip lights,
// and the turntable the car stands on.
void BuildShowroom(Engine& e, MainGarageManager& m) {
    // The system may already be there from an earlier scene, so it is added only when missing, and
    // before the first collider below is made.
    if (!PhysicsSystem::Of(e)) e.AddSystem<PhysicsSystem>();
    RenderSettings& rs = RenderSettings::Of(e);
    rs.ambientLight = Color(0.42f, 0.43f, 0.48f, 1);
    rs.fog = false;
    auto floor = Look(
        "GarageFloor", Color(1, 1, 1, 1), 0.6f,
        Texture2D::Checker(Color(0.24f, 0.25f, 0.28f, 1), Color(0.28f, 0.29f, 0.32f, 1), 128, 16));
    auto wall = Look("GarageWall", Color(0.36f, 0.38f, 0.43f, 1), 0.1f);
    auto trim = Look("GarageTrim", Color(0.95f, 0.6f, 0.1f, 1), 0.3f);
    auto ceiling = Look("GarageCeiling", Color(0.2f, 0.21f, 0.24f, 1), 0.1f);
    // Positions are centres, so a floor 1 thick at -0.5 has its top at y = 0, and the ceiling at
    // 6.5 has its underside at 6. The walls are 7 high around y = 3 and reach from -0.5 to 6.5,
    // overlapping both, so no gap shows along the edges.
    Block(e, "Floor", {0, -0.5f, 0}, {24, 1, 24}, floor);
    Block(e, "Ceiling", {0, 6.5f, 0}, {24, 1, 24}, ceiling, false);
    Block(e, "BackWall", {0, 3, -12}, {24, 7, 0.4f}, wall);
    Block(e, "LeftWall", {-12, 3, 0}, {0.4f, 7, 24}, wall);
    Block(e, "RightWall", {12, 3, 0}, {0.4f, 7, 24}, wall);
    // The front wall is three pieces around the doorway. The side pieces cover x from -12 to -4
    // and from 4 to 12, and the top piece starts at 5.5 - 1 = 4.5, which leaves an opening 8 wide
    // and 4.5 high. Change one piece and the door's size and position have to change with it.
    Block(e, "FrontWallLeft", {-8, 3, 12}, {8, 7, 0.4f}, wall);
    Block(e, "FrontWallRight", {8, 3, 12}, {8, 7, 0.4f}, wall);
    Block(e, "FrontWallTop", {0, 5.5f, 12}, {8, 2, 0.4f}, wall);
    for (float x : {-11.7f, 11.7f})
        Block(e, "WallStripe", {x, 1.2f, 0}, {0.05f, 0.15f, 24}, trim, false);
    // The wall's inner face is at z = -11.8 and the stripe's back at -11.725, so the stripe floats
    // just in front of the wall and the two surfaces do not flicker against each other. The side
    // stripes keep the same distance.
    Block(e, "BackStripe", {0, 1.2f, -11.7f}, {24, 0.15f, 0.05f}, trim, false);
    GameObject& door = Block(e, "Door", {0, 2.25f, 12}, {8, 4.5f, 0.2f},
                             Look("GarageDoor", Color(0.55f, 0.57f, 0.6f, 1), 0.4f), false);
    // The manager gets the door as an object of its own, separate from the wall pieces, so it can
    // be moved without them.
    m.doorTrs = door;
    // Shelves and tyre stacks along the walls, so the room reads as a workshop.
    auto rubber = Look("TyreStack", Color(0.07f, 0.07f, 0.08f, 1), 0.1f);
    for (int i = 0; i < 3; ++i)
        for (float z : {-8.0f, -4.0f}) {
            GameObject& t = e.CreateObject("Tyre");
            // The tyres are 0.3 thick and stacked 0.32 apart, with centres at 0.16, 0.48 and 0.80,
            // which leaves a thin gap between them and above the floor.
            t.transform().SetPosition({-10.8f, 0.16f + 0.32f * float(i), z});
            t.AddComponent<MeshFilter>(Mesh::Cylinder(0.42f, 0.3f, 20));
            t.AddComponent<MeshRenderer>(rubber);
        }
    auto shelf = Look("Shelf", Color(0.3f, 0.22f, 0.16f, 1), 0.2f);
    for (float y : {0.8f, 1.8f, 2.8f})
        Block(e, "Shelf", {10.8f, y, -5}, {1.4f, 0.08f, 6}, shelf, false);
    // The turntable: a raised disc with a bright rim.
    GameObject& table = e.CreateObject("Turntable");
    // A disc 0.04 high centred at 0.02 has its top at 0.04, the same height as CarPosition below.
    // The ring is lower, with its top at 0.025, and 0.15 wider in radius, so only its edge shows
    // as the rim. If the disc's height changes, the car spot has to follow.
    table.transform().SetPosition({0, 0.02f, 0});
    table.AddComponent<MeshFilter>(Mesh::Cylinder(3.2f, 0.04f, 48));
    table.AddComponent<MeshRenderer>(Look("Turntable", Color(0.16f, 0.17f, 0.2f, 1), 0.8f));
    GameObject& ring = e.CreateObject("TurntableRing");
    ring.transform().SetPosition({0, 0.01f, 0});
    ring.AddComponent<MeshFilter>(Mesh::Cylinder(3.35f, 0.03f, 48));
    ring.AddComponent<MeshRenderer>(trim);
    GameObject& spot = e.CreateObject("CarPosition");
    spot.transform().SetPosition({0, 0.04f, 0});
    m.carPosition = spot;

    GameObject& sun = e.CreateObject("DirectionalLight");
    sun.transform().SetEulerAngles({55, -30, 0});
    Light& l = sun.AddComponent<Light>();
    l.type = LightType::Directional;
    l.intensity = 0.8f;
    l.shadows = LightShadows::None;  // the garage draws no sun shadows
    // The four lamps hang at the same x and z as the glowing panels made below. The panels are
    // only geometry, so moving a lamp means moving its panel too.
    AddLight(e, "LampFrontLeft", {-4, 5.5f, 4}, Color(1, 0.96f, 0.9f, 1), 1.4f, 14);
    AddLight(e, "LampFrontRight", {4, 5.5f, 4}, Color(1, 0.96f, 0.9f, 1), 1.4f, 14);
    AddLight(e, "LampBackLeft", {-4, 5.5f, -4}, Color(0.9f, 0.95f, 1, 1), 1.2f, 14);
    AddLight(e, "LampBackRight", {4, 5.5f, -4}, Color(0.9f, 0.95f, 1, 1), 1.2f, 14);
    auto lamp = Look("LampPanel", Color(1, 1, 0.95f, 1), 0.1f);
    lamp->SetFloat("_Intensity", 1.5f);
    // A panel 0.06 high at 5.95 reaches up to 5.98, just under the ceiling's underside at 6.
    for (float x : {-4.0f, 4.0f})
        for (float z : {-4.0f, 4.0f})
            Block(e, "LampPanel", {x, 5.95f, z}, {2.4f, 0.06f, 0.5f}, lamp, false);
}

// The camera rig: the centre the menus turn and move, the orbit pivot the player's drag turns,
// the pivot the free look moves, and the camera itself looking at the centre.
void BuildCameraRig(Engine& e, MainGarageManager& m) {
    // The rig is a chain: centre, orbit pivot, animation pivot, camera. The menus, the player's
    // drag and the free look each have their own node, so one does not overwrite another's
    // rotation or position, and their effects add up at the camera.
    GameObject& center = e.CreateObject("CameraCenter");
    center.transform().SetPosition({0, 1, 0});
    center.transform().SetEulerAngles({5, -140, 0});
    GameObject& orbit = e.CreateObject("CameraRotatePivot", &center);
    GameObject& anim = e.CreateObject("CameraAnimPivot", &orbit);
    GameObject& cam = e.CreateObject("GarageCamera", &anim);
    // The camera sits 6.8 back along its parent's z axis and has no rotation of its own, so
    // turning the centre or the orbit pivot swings it round the car while it keeps facing the
    // centre.
    cam.transform().SetLocalPosition({0, 0, -6.8f});
    cam.SetTag("MainCamera");
    Camera& c = cam.AddComponent<Camera>();
    c.fieldOfView = 50;
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = Color(0.05f, 0.05f, 0.07f, 1);
    cam.AddComponent<AudioListener>();
    // Two sources on one object, so that music and effects can play at the same time with their
    // own clip and volume.
    m.backgroundMusicSource = cam.AddComponent<AudioSource>();
    m.effectAudioSource = cam.AddComponent<AudioSource>();
    auto& rotate = center.AddComponent<CameraRotateAroundObject>();
    // The component lives on the centre but turns the orbit pivot, leaving the centre's own
    // rotation to the menus.
    rotate.pivot = orbit;
    m.cameraCenter = center;
    m.cameraRotatePivot = orbit;
    m.cameraAnimPivot = anim;
    m.myCamera = cam;
    m.cameraRotateAround = rotate;
}

// The local Ref only tells BindWidget which component to look for. It ends with this call, while
// the listener stays with the button.
void OnClick(GameObject& root, std::string_view path, std::function<void()> fn) {
    Ref<Button> button;
    BindWidget(root, path, button).AddListener(std::move(fn));
}

AnimUpgradeCtrl& Group(GameObject& obj) {
    AnimUpgradeCtrl& g = obj.AddComponent<AnimUpgradeCtrl>();
    g.CollectItems();
    return g;
}

// Declared ahead because BindMain calls it before its definition.
void BindMapsAndPopups(GameObject& ui, MainGarageManager& m);

// Fills the manager's references from the garage_main layout by path, so renaming a widget in the
// layout means changing its path here. It has to run after BuildCameraRig, since the orbit drag at
// its end copies the manager's reference to the rotating component.
void BindMain(Engine& e, GameObject& ui, MainGarageManager& m) {
    (void)e;
    BindWidget(ui, "UpBar", m.upBarParent);
    BindWidget(ui, "UpBar/Title", m.mainTitleLabel);
    BindWidget(ui, "UpBar/CashPanel/CashLabel", m.cashLabel);
    BindWidget(ui, "UpBar/DiamondPanel/DiamondLabel", m.diamondLabel);
    BindWidget(ui, "UpBar/SettingsButton", m.settingsButton);
    BindWidget(ui, "UpBar/BackButton", m.backButtonObj);
    BindWidget(ui, "CarsMenu", m.carsMenuParent);
    BindWidget(ui, "CarsMenu/LeftArrow", m.leftArrow);
    BindWidget(ui, "CarsMenu/RightArrow", m.rightArrow);
    // Both arrows use the same component and differ only in their flags, which are always set as
    // opposites.
    for (bool right : {false, true}) {
        GameObject& a = FindWidgetObject(ui, right ? "CarsMenu/RightArrow" : "CarsMenu/LeftArrow");
        auto& b = a.AddComponent<CarShopArrowsButton>();
        b.mg = m;
        b.right = right;
        b.left = !right;
    }
    BindWidget(ui, "CarsMenu/Repair", m.repairCarObj);
    BindWidget(ui, "CarsMenu/Repair/HpText", m.hpText);
    BindWidget(ui, "CarsMenu/Repair/HpBar", m.sliderHp);
    BindWidget(ui, "CarsMenu/CarLocked", m.carLockedParent);
    BindWidget(ui, "CarsMenu/CarLocked/CashPrice", m.cashPriceParent);
    BindWidget(ui, "CarsMenu/CarLocked/BuyButton/Label", m.buyButtonLabel);
    BindWidget(ui, "CarsMenu/CarLocked/CashPrice/PriceLabel", m.priceLabel);
    BindWidget(ui, "CarsMenu/CarLocked/DiamondPrice", m.diamondPriceParent);
    BindWidget(ui, "CarsMenu/CarLocked/DiamondPrice/PriceLabel", m.diamondPriceLabel);
    BindWidget(ui, "CarsMenu/CarLocked/AdsPrice", m.adsPriceParent);
    BindWidget(ui, "CarsMenu/CarLocked/AdsPrice/PriceLabel", m.adsPriceLabel);
    BindWidget(ui, "CarsMenu/CarLocked/AdsPrice/Count", m.adsPrice);
    BindWidget(ui, "CarsMenu/CustomizationButtons", m.customizationButtonsParent);
    BindWidget(ui, "CarsMenu/CustomizationButtons/SelectButton", m.selectCarButton);
    BindWidget(ui, "CarsMenu/CustomizationButtons/LookButton", m.cameraRotateButton);
    BindWidget(ui, "CarsMenu/ExtraButtons", m.extraButtons);
    BindWidget(ui, "Dashboard/CarName", m.txtNameCar);
    BindWidget(ui, "Dashboard/SpeedValue", m.txtSpeed);
    BindWidget(ui, "Dashboard/SpeedUnit", m.speedUnitLabel);
    BindWidget(ui, "Dashboard/HandlingValue", m.txtHandling);
    BindWidget(ui, "Dashboard/OffroadValue", m.txtAcc);
    BindWidget(ui, "Dashboard/SpeedBar", m.speedBar);
    BindWidget(ui, "Dashboard/HandlingBar", m.handlingBar);
    BindWidget(ui, "Dashboard/OffroadBar", m.offroadBar);
    GameObject& dash = FindWidgetObject(ui, "Dashboard");
    auto& bars = dash.AddComponent<PerformanceBarsCtrl>();
    // The controller and the component it drives sit on the same Dashboard object, so the path is
    // the same as the one the controller was added to.
    BindWidget(ui, "Dashboard", bars.anim);
    m.performanceDashboardParent = bars;
    BindWidget(ui, "DriveMenu", m.driveParent);
    BindWidget(ui, "DriveMenu/DriveButton", m.driveButton);
    BindWidget(ui, "DriveMenu/ModeCards", m.modeCards);
    GameObject& cards = FindWidgetObject(ui, "DriveMenu/ModeCards");
    auto& mode = cards.AddComponent<ScrollModeCtrl>();
    mode.mgm = m;
    BindWidget(ui, "DriveMenu/ModeCards/Row/Content", mode.contentRect);
    for (const char* b : {"Bar0", "Bar1", "Bar2"}) {
        Ref<Image> img;
        BindWidget(ui, std::string("DriveMenu/ModeCards/Bars/") + b, img);
        // Pushed in the order of the names, so the position in barImage matches the number in the
        // bar's name.
        mode.barImage.push_back(img);
    }
    // A drag on a card reaches the row's controller above it; a tap stays the card's.
    m.scrollModeCtrl = mode;
    BindWidget(ui, "LookMenu", m.lookMenuParent);
    BindWidget(ui, "UpgradeEffect", m.upgradeEffectParent);
    BindWidget(ui, "NotCash", m.notCash);
    BindWidget(ui, "Message", m.messageParent);
    BindWidget(ui, "Message/Window/MessageLabel", m.messageLabel);
    BindWidget(ui, "ExitConfirm", m.exitGameConfirmation);
    BindWidget(ui, "FadeLoading", m.fadeLoading);
    BindMapsAndPopups(ui, m);
    // The orbit: a drag on the empty screen turns the camera round the car.
    auto& orbit = FindWidgetObject(ui, "OrbitArea").AddComponent<EventTrigger>();
    // The handlers keep a Ref and test it on each event, so a drag that arrives after the rig is
    // destroyed does nothing.
    Ref<CameraRotateAroundObject> rot = m.cameraRotateAround;
    orbit.drag.push_back([rot](const PointerData& d) {
        if (auto* r = rot.get()) r->Drag(d.delta);
    });
    orbit.endDrag.push_back([rot](const PointerData&) {
        if (auto* r = rot.get()) r->EndDrag();
    });
}

// The map list with its arrows and dots, the bank's buttons, the popups the garage opens by
// itself and the help button.
void BindMapsAndPopups(GameObject& ui, MainGarageManager& m) {
    // The same object is already bound as carsMenuParent in BindMain. Both fields therefore switch
    // one panel, and hiding it through either of them hides it for both.
    BindWidget(ui, "CarsMenu", m.mainMenuParent);
    BindWidget(ui, "CarsMenu/ExtraButtons/MapsButton", m.openMapsButton);
    BindWidget(ui, "CarsMenu/BankButton", m.bankButton);
    BindWidget(ui, "MapsMenu", m.mapsMenuParent);
    BindWidget(ui, "MapsMenu/MapScroll", m.mapScroll);
    BindWidget(ui, "MapsMenu/LeftMapArrow", m.leftMapArrow);
    BindWidget(ui, "MapsMenu/RightMapArrow", m.rightMapArrow);
    Ref<MainGarageManager> g(m);
    GameObject& content = FindWidgetObject(ui, "MapsMenu/MapScroll/Content");
    // The cards are taken in the layout's child order, so a card's index is its place in the list.
    // The dots below are collected the same way, and ChooseMap gets a dot's index, so cards and
    // dots must stand in the same order.
    for (Transform* card : content.transform().Children())
        m.mapParents.emplace_back(&card->gameObject());
    GameObject& pages = FindWidgetObject(ui, "MapsMenu/Pages");
    int i = 0;
    for (Transform* dot : pages.transform().Children()) {
        Toggle* t = dot->gameObject().GetComponent<Toggle>();
        // A child without a Toggle is skipped without advancing i, so i stays equal to the dot's
        // index in mapDots. With a toggle, a label and a toggle, the two dots get 0 and 1.
        if (!t) continue;
        m.mapDots.emplace_back(t);
        // Acts only when a dot is switched on. Switching off the previous dot is ignored, and so
        // is a dot for the map that is already current.
        t->onValueChanged.push_back([g, i](bool on) {
            if (MainGarageManager* x = g.get(); x && on && x->currentMapArrayNo != i)
                x->ChooseMap(i);
        });
        ++i;
    }
    // A drag lets go on the nearest map: the arrows and the dots follow it.
    if (ScrollList* l = m.mapScroll.get())
        l->onCentered.push_back([g](int index) {
            MainGarageManager* x = g.get();
            // The index comes from the list and the dots from the layout, so both ends are
            // checked: a negative index is dropped here, and a map beyond the last dot still
            // becomes current, only without a dot to light.
            if (!x || index < 0) return;
            x->currentMapArrayNo = index;
            // The dot is set without running its listeners, because the list already stands at
            // this map and does not need to be told to go there.
            if (size_t(index) < x->mapDots.size())
                if (Toggle* t = x->mapDots[size_t(index)].get()) t->SetIsOnWithoutNotify(true);
            x->SetActiveMapArrows();
        });
    BindWidget(ui, "NextFade", m.nextFade);
    BindWidget(ui, "FadeStart", m.fadeStart);
    BindWidget(ui, "BankAdvisor", m.bankAdvisorParent);
    BindWidget(ui, "NewCareer", m.newCareerCreatedParent);
    BindWidget(ui, "MainWarning", m.mainWarningParent);
    BindWidget(ui, "MainWarning/Window/WarningLabel", m.mainWarningLabel);
    BindWidget(ui, "Question", m.questionParent);
    BindWidget(ui, "Question/Window/QuestionLabel", m.questionLabel);
    GameObject& help = FindWidgetObject(ui, "UpBar/HelpButton");
    auto& q = help.AddComponent<QuestionMarkButton>();
    // Copies of the references bound just above, so these lines have to stay after the two
    // Question bindings; copied earlier, they would be empty.
    q.questionParent = m.questionParent;
    q.questionLabel = m.questionLabel;
    m.helpButton = q;
    Ref<QuestionMarkButton> qr(q);
    // The layout must give HelpButton a Button, since the result is used without a test.
    help.GetComponent<Button>()->AddListener([qr] {
        if (QuestionMarkButton* x = qr.get()) x->OnClick();
    });
}

// The order of the names is the order of the manager's upgrade slots, from Engine at 0 to
// Suspension at 5. For i = 2 the level label is looked up at TiresItem/Row/Level. Reordering the
// names would tie a row's widgets to another upgrade's slot.
void BindUpgrades(GameObject& panel, MainGarageManager& m) {
    m.upgradeParent = Group(panel);
    const char* names[6] = {"Engine", "Turbo", "Tires", "Transmission", "Nitro", "Suspension"};
    for (int i = 0; i < 6; ++i) {
        const std::string row = std::string(names[i]) + "Item/Row/";
        UpgradeSlot& u = m.upgrades[size_t(i)];
        BindWidget(panel, row + "Level", u.levelLabel);
        BindWidget(panel, row + "Price", u.priceLabel);
        BindWidget(panel, row + "Gauge", u.fillCircle);
        BindWidget(panel, row + "Button", u.button);
        BindWidget(panel, row + "Max", u.maxObject);
    }
}

// Adds a list controller of type L to the object at the path and one ListItem to each of its count
// entries. The layout must hold that many, named with two digits from Item00, so i = 3 looks for
// Content/Item03. An item's id equals its index in items. Entries without anything to offer are
// hidden by the caller afterwards.
template <class L>
L& List(GameObject& panel, const char* path, MainGarageManager& m, int count) {
    GameObject& obj = FindWidgetObject(panel, path);
    L& l = obj.AddComponent<L>();
    l.mgm = m;
    BindWidget(obj, "Content", l.content);
    BindWidget(obj, "Content/Select", l.selectRect);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Content/Item%02d", i);
        GameObject& it = FindWidgetObject(obj, name);
        ListItem& item = it.AddComponent<ListItem>();
        item.list = l;
        item.id = i;
        BindWidget(it, "Lock", item.lockObj);
        // The click goes through a Ref to the item, and the item knows its list and id, so the
        // listener needs nothing else.
        Ref<ListItem> ref(item);
        it.GetComponent<Button>()->AddListener([ref] {
            if (ListItem* x = ref.get()) x->ClickMe();
        });
        l.items.push_back(item);
    }
    return l;
}

// Binds the paint, metal, vinyl, stance and rim panels. The order matters in several places,
// because some components copy references out of the manager and need them bound by then. The
// three kinds of list are filled from the garage's content at the end, and entries with no content
// are hidden.
void BindVisual(Engine& e, GameObject& panel, MainGarageManager& m) {
    BindWidget(panel, "", m.visualParent);
    m.visualMainButton = Group(FindWidgetObject(panel, "MainButtons"));
    m.paintButtons = Group(FindWidgetObject(panel, "PaintButtons"));
    m.metalButtons = Group(FindWidgetObject(panel, "MetalButtons"));
    m.vinylButtons = Group(FindWidgetObject(panel, "VinylButtons"));

    GameObject& setterObj = FindWidgetObject(panel, "ColorSetter");
    auto& tcs = setterObj.AddComponent<TuningColorSetter>();
    tcs.mainGarageManager = m;
    BindWidget(setterObj, "HueBar", tcs.hueBar);
    BindWidget(setterObj, "HueBar/Thumb", tcs.hueThumb);
    BindWidget(setterObj, "Square", tcs.saturationSquare);
    BindWidget(setterObj, "Square/Thumb", tcs.saturationThumb);
    // The square is bound twice: once as the area the drag is measured on and once as the
    // background that the picker can recolour.
    BindWidget(setterObj, "Square", tcs.squareBackground);
    m.tuningColorSetter = tcs;
    // The picker's gradients are drawn in code (the garage's content installs them).
    auto sprite = [&](const char* path, const char* res) {
        // The image is needed only long enough to set its sprite, so its Ref is not kept.
        Ref<Image> img;
        BindWidget(setterObj, path, img).sprite = e.resources().load<Sprite>(res);
    };
    sprite("HueBar", "Garage/HueBar");
    sprite("Square/White", "Garage/WhiteToClear");
    sprite("Square/Black", "Garage/ClearToBlack");
    m.colorSetterParent = setterObj;
    Ref<TuningColorSetter> t(tcs);
    // The hue bar and the square: press, drag and release go to the picker.
    using TCS = TuningColorSetter;
    // One wiring for both areas, with the picker's methods passed as member pointers. Press and
    // drag hand over the pointer's position, release hands over none.
    auto drag = [t](GameObject& target, void (TCS::*down)(Vec2), void (TCS::*move)(Vec2),
                    void (TCS::*up)()) {
        auto& trigger = target.AddComponent<EventTrigger>();
        trigger.down.push_back([t, down](const PointerData& d) {
            if (TCS* s = t.get()) (s->*down)(d.position);
        });
        trigger.drag.push_back([t, move](const PointerData& d) {
            if (TCS* s = t.get()) (s->*move)(d.position);
        });
        trigger.up.push_back([t, up](const PointerData&) {
            if (TCS* s = t.get()) (s->*up)();
        });
    };
    drag(FindWidgetObject(setterObj, "HueBar"), &TCS::OnSetHueDown, &TCS::OnSetHueDrag,
         &TCS::OnSetHueUp);
    drag(FindWidgetObject(setterObj, "Square"), &TCS::OnSetSaturationBrightnessDown,
         &TCS::OnSetSaturationBrightnessDrag, &TCS::OnSetSaturationBrightnessUp);

    BindWidget(panel, "Softness", m.softnessSliderObj);
    BindWidget(panel, "Tint", m.tintSliderObj);
    // Softness and tint report to the colour picker, which is why it has to exist before this
    // line. The view distance slider in BindPopups reports to the manager instead.
    m.softnessSlider = &AttachSliderPercentage(FindWidgetObject(panel, "Softness/Slider"),
                                               typeOfSlider::Softness, &tcs);
    m.tintSlider =
        &AttachSliderPercentage(FindWidgetObject(panel, "Tint/Slider"), typeOfSlider::Tint, &tcs);
    BindWidget(panel, "Customization", m.customizationPanel);
    BindWidget(panel, "Customization/InstallButton", m.installButton);
    BindWidget(panel, "Customization/InstallButton/Label", m.installTextLabel);
    BindWidget(panel, "Customization/Cost", m.customizationCostParent);
    BindWidget(panel, "Customization/Cost/CostLabel", m.costLabel);
    BindWidget(panel, "Customization/Installed", m.installedSprite);
    BindWidget(panel, "Customization/Painted", m.paintedSprite);
    BindWidget(panel, "Customization/SelectRim", m.selectRimObj);
    BindWidget(panel, "Customization/PartName", m.partNameLabel);
    // The sliders get their own copies of these references, so the loop has to follow the
    // Customization bindings above as well as the creation of both sliders.
    for (SliderPercentage* s : {m.softnessSlider.get(), m.tintSlider.get()}) {
        s->installButton = m.installButton;
        s->installedSprite = m.installedSprite;
        s->customizationCostParent = m.customizationCostParent;
    }

    GameObject& presets = FindWidgetObject(panel, "MetalPresets");
    m.metalSelectorParent = presets;
    const GarageContent& content = GarageContentOf(e);
    // The layout has six preset buttons. Buttons beyond the number of metals in the content are
    // hidden, and a seventh metal would need another button in the layout and a higher limit here.
    for (int i = 0; i < 6; ++i) {
        GameObject& b = FindWidgetObject(presets, "Preset" + std::to_string(i));
        if (i >= int(content.metals.size())) {
            b.SetActive(false);
            continue;
        }
        const MetalPreset& p = content.metals[size_t(i)];
        // The button carries its metal's values itself, so a click needs no lookup in the content.
        auto& mb = b.AddComponent<MetallicButton>();
        mb.mgm = m;
        mb.metallicColor = p.color;
        mb.metallic = p.metallic;
        mb.priceMultiplier = p.priceMultiplier;
        b.GetComponent<Image>()->color = p.color;
        Ref<Text> name;
        BindWidget(b, "Name", name).text = p.name + "  x" + std::to_string(p.priceMultiplier);
    }

    // The manager keeps two references for the stance: the panel's object, to show or hide it, and
    // the component on it that holds the sliders and their labels.
    GameObject& stance = FindWidgetObject(panel, "Stance");
    m.tuningStanceParent = stance;
    auto& st = stance.AddComponent<TuningStanceSetter>();
    BindWidget(stance, "CamberSlider", st.camberSlider);
    BindWidget(stance, "HeightSlider", st.heightSlider);
    BindWidget(stance, "CamberValue", st.camberLabel);
    BindWidget(stance, "HeightValue", st.heightLabel);
    m.tuningStanceSetter = st;

    GameObject& size = FindWidgetObject(panel, "RimSize");
    auto& rs = size.AddComponent<RimSizeParentCtrl>();
    rs.mgm = m;
    BindWidget(size, "Slider", rs.rimSizeSlider);
    BindWidget(size, "SizeLabel", rs.sizeLabel);
    m.rimSizeParentCtrl = rs;

    GameObject& sel = FindWidgetObject(panel, "Selector");
    m.selectorArrowsParent = sel;
    BindWidget(sel, "Up", m.selectorUpArrow);
    BindWidget(sel, "Down", m.selectorDownArrow);
    BindWidget(sel, "Pos", m.selectorPosLabel);
    BindWidget(sel, "Dots", m.selectorDotsParent);
    BindWidget(sel, "Dots/Column", m.partSelectorDots);
    // As with the car arrows, one component serves both directions and the two flags are
    // opposites.
    for (bool up : {true, false}) {
        auto& ps = FindWidgetObject(sel, up ? "Up" : "Down").AddComponent<PartSelector>();
        ps.mgm = m;
        ps.arrayUp = up;
        ps.arrayDown = !up;
    }

    // The list is made with 20 entries, and the ones past the content's last rim are hidden. The
    // rims appear in the content's order, but each item carries the rim's own id, so reordering
    // the content moves the entries without changing what they stand for.
    auto& rims = List<ScrollRimsCtrl>(panel, "RimsList", m, 20);
    const auto& offers = content.rims;
    for (int i = 0; i < int(rims.items.size()); ++i) {
        ListItem* it = rims.items[size_t(i)].get();
        GameObject& o = it->gameObject();
        if (i >= int(offers.size())) {
            o.SetActive(false);
            continue;
        }
        it->itemID = offers[size_t(i)].id;
        Ref<Text> label;
        // A price of zero adds FREE to the name.
        BindWidget(o, "Label", label).text =
            offers[size_t(i)].name + (offers[size_t(i)].price ? "" : "  FREE");
        // The swatch's picture is found by the rim's id, so a rim added to the content also needs
        // a sprite under Garage/RimIcons with that id. Each shown item must have a Swatch child
        // with an Image, as neither is tested.
        o.transform().Find("Swatch")->gameObject().GetComponent<Image>()->sprite =
            e.resources().load<Sprite>("Garage/RimIcons/" + it->itemID);
    }
    m.scrollRimsCtrl = rims;
    // Ties together a list's place in the layout, the folder its textures come from and the
    // manager's field that receives it. The field is held as a pointer so that one loop can fill
    // three different members.
    struct Fam {
        const char* path;
        const char* family;
        Ref<VinylListCtrl>* field;
    };
    for (const Fam& f : {Fam{"PlainList", "Plain", &m.scrollPlainCtrl},
                         Fam{"ColorfulList", "Colorful", &m.scrollColorfulCtrl},
                         Fam{"CamouflageList", "Camouflage", &m.scrollCamouflage}}) {
        auto& l = List<VinylListCtrl>(panel, f.path, m, 12);
        l.family = f.family;
        // The textures decide both how many entries are shown, up to the 12 in the layout, and in
        // which order.
        auto textures = e.resources().loadAll<Texture2D>(std::string("Vinyls/") + f.family);
        for (int i = 0; i < int(l.items.size()); ++i) {
            ListItem* it = l.items[size_t(i)].get();
            GameObject& o = it->gameObject();
            if (i >= int(textures.size())) {
                o.SetActive(false);
                continue;
            }
            const std::string& n = textures[size_t(i)]->name;
            // Keeps what follows the last slash, so Vinyls/Plain/03 becomes 03. A name without a
            // slash is kept whole, because npos + 1 wraps round to 0.
            it->itemID = n.substr(n.rfind('/') + 1);
            Image* swatch = o.transform().Find("Swatch")->gameObject().GetComponent<Image>();
            swatch->sprite = Sprite::FromTexture(textures[size_t(i)], n);
            Ref<Text> label;
            // The first Plain entry reads NONE, though its itemID is still taken from its texture
            // like the others. Which entry gets this label depends only on its place, so the
            // texture meant for it must load first.
            BindWidget(o, "Label", label).text = i == 0 && std::string(f.family) == "Plain"
                                                     ? std::string("NONE")
                                                     : std::string(f.family) + " " + it->itemID;
        }
        *f.field = l;
    }
}

void BindParts(GameObject& panel, MainGarageManager& m) {
    m.partsParent = panel;
    BindWidget(panel, "List", m.partsListParent);
    GameObject& kinds = FindWidgetObject(panel, "Kinds/View");
    auto& view = kinds.AddComponent<CustomScollView>();
    m.partsKindsView = view;
    BindWidget(kinds, "Content", view.rectContent);
    // Spoilers and Hoods are pushed in the same order as Page0 and Page1 below, so one index fits
    // both lists. A new kind needs an entry in each.
    for (const char* p : {"Content/Spoilers", "Content/Hoods"}) {
        Ref<RectTransform> r;
        BindWidget(kinds, p, r);
        view.objChil.push_back(r);
    }
    for (const char* p : {"Kinds/Pages/Page0", "Kinds/Pages/Page1"}) {
        Ref<Image> img;
        BindWidget(panel, p, img);
        view.imgPaper.push_back(img);
    }
}

// Loads the four popups as children of the main layout and connects their buttons to the manager.
// Each popup's own component binds its inner widgets through BindLayout, while the widgets the
// manager writes to directly are bound here.
void BindPopups(Engine& e, GameObject& ui, MainGarageManager& m) {
    GameObject& settingsObj = LoadUiLayout(e, "garage_settings", &ui);
    auto& settings = settingsObj.AddComponent<SettingParentGara>();
    settings.BindLayout(settingsObj);
    m.settingsParent = settingsObj;
    m.settingParentGara = settings;
    const std::string w = "Bg/ImageBg/";
    Ref<MainGarageManager> g(m);
    // Turns one of the manager's methods into a click handler. The returned closure holds its own
    // Ref and tests it, so a click after the manager is gone does nothing.
    auto call = [g](void (MainGarageManager::*f)()) {
        return [g, f] {
            if (MainGarageManager* x = g.get()) (x->*f)();
        };
    };
    OnClick(settingsObj, w + "Controller/Arrows",
            call(&MainGarageManager::ActivateArrowsController));
    OnClick(settingsObj, w + "Controller/Steering",
            call(&MainGarageManager::ActivateSteeringController));
    OnClick(settingsObj, w + "Controller/Tilt", call(&MainGarageManager::ActivateTiltController));
    OnClick(settingsObj, w + "Graphics/Low", call(&MainGarageManager::LowGraphics));
    OnClick(settingsObj, w + "Graphics/Medium", call(&MainGarageManager::MediumGraphics));
    OnClick(settingsObj, w + "Graphics/High", call(&MainGarageManager::HighGraphics));
    OnClick(settingsObj, w + "Unit/Km", call(&MainGarageManager::UseKM));
    OnClick(settingsObj, w + "Unit/Mile", call(&MainGarageManager::UseMile));
    OnClick(settingsObj, w + "BackButton", call(&MainGarageManager::BackButton));
    // The places in these arrays follow the order of the choices: arrows, steering, tilt; then
    // low, medium, high; then km, mile. The same buttons got their click actions above, so a
    // change to one group belongs in both places.
    BindWidget(settingsObj, w + "Controller/Arrows", m.controllerButtons[0]);
    BindWidget(settingsObj, w + "Controller/Steering", m.controllerButtons[1]);
    BindWidget(settingsObj, w + "Controller/Tilt", m.controllerButtons[2]);
    BindWidget(settingsObj, w + "Graphics/Low", m.graphicsButtons[0]);
    BindWidget(settingsObj, w + "Graphics/Medium", m.graphicsButtons[1]);
    BindWidget(settingsObj, w + "Graphics/High", m.graphicsButtons[2]);
    BindWidget(settingsObj, w + "Unit/Km", m.unitButtons[0]);
    BindWidget(settingsObj, w + "Unit/Mile", m.unitButtons[1]);
    m.cameraViewDistanceSlider = &AttachSliderPercentage(
        FindWidgetObject(settingsObj, w + "Unit/ViewDistance"), typeOfSlider::viewDistance, &m);

    GameObject& confirmObj = LoadUiLayout(e, "confirmation_popup", &ui);
    auto& confirmation = confirmObj.AddComponent<ConfirmationParentCtrl>();
    confirmation.BindLayout(confirmObj);
    m.buyConfirmationParent = confirmation;
    BindWidget(confirmObj, "Window/Question", m.buyQuestionLabel);
    BindWidget(confirmObj, "Window/Price", m.buyPriceLabel);
    // The popup shows the balance under the price.
    GameObject& bank = e.CreateObject("Bank", &FindWidgetObject(confirmObj, "Window"));
    // This label is not part of the popup's layout, so its rect is set up here, relative to the
    // popup's Window. The manager writes to it through buyBankLabel.
    RectTransform& br = EnsureRect(bank);
    br.SetSize({700, 50});
    br.SetAnchoredPosition({0, -20});
    Text& bankText = bank.AddComponent<Text>();
    bankText.fontSize = 30;
    bankText.color = Color(0.72f, 0.74f, 0.8f, 1);
    m.buyBankLabel = bankText;
    OnClick(confirmObj, "Window/YesButton", call(&MainGarageManager::ConfirmYes));
    OnClick(confirmObj, "Window/NoButton", call(&MainGarageManager::BuyNo));

    GameObject& purchasedObj = LoadUiLayout(e, "purchased_popup", &ui);
    auto& purchased = purchasedObj.AddComponent<PurchasedParentCtrl>();
    purchased.BindLayout(purchasedObj);
    m.purchasedCarParent = purchased;
    OnClick(purchasedObj, "Window/CloseButton", call(&MainGarageManager::ClosePurchased));

    GameObject& rewardObj = LoadUiLayout(e, "reward_success_popup", &ui);
    auto& reward = rewardObj.AddComponent<RewardedAdSuccesCtrl>();
    reward.BindLayout(rewardObj);
    m.rewardAdSuccesParent = reward;
    OnClick(rewardObj, "Window/CloseButton", call(&MainGarageManager::CloseRewardedAdSucces));
}

}  // namespace

void BuildGarageScene(Engine& engine) {
    // The manager comes first because each builder stores its objects in it, and the camera rig
    // comes before BindMain, which uses it. The main layout is loaded before the panels and
    // popups, since it is their parent.
    Engine::BuildScope scope(engine);
    // The layouts' "MainGarageManager.X" actions find the controller when they fire.
    GameObject& managerObj = engine.CreateObject("MainGarageManager");
    MainGarageManager& m = managerObj.AddComponent<MainGarageManager>();
    BuildShowroom(engine, m);
    BuildCameraRig(engine, m);
    GameObject& ui = LoadUiLayout(engine, "garage_main");
    BindMain(engine, ui, m);
    GameObject& upgrade = LoadUiLayout(engine, "garage_upgrade", &ui);
    BindUpgrades(upgrade, m);
    GameObject& visual = LoadUiLayout(engine, "garage_visual", &ui);
    BindVisual(engine, visual, m);
    GameObject& parts = LoadUiLayout(engine, "garage_parts", &ui);
    BindParts(parts, m);
    BindPopups(engine, ui, m);
    // The small popups and the fade stay above every panel.
    InstallGarageMarket(engine, ui, m);
    // This pass comes after the last panel is attached. A panel attached to the layout further
    // down would not be covered by it, and a new popup that must stay on top needs its name in
    // this list.
    for (const char* top :
         {"UpgradeEffect", "NotCash", "Message", "ExitConfirm", "BankAdvisor", "NewCareer",
          "MainWarning", "Question", "NextFade", "FadeLoading", "FadeStart"})
        FindWidgetObject(ui, top).transform().SetParent(&ui.transform(), false);
    GameObject& services = AddGarageServices(engine);
    // While the storage permission locks the garage, only its panel is on the screen.
    if (auto* permission = services.GetComponentInChildren<CheckPermission>(true)) {
        // Only possible after BindMain, which sets upBarParent. A garage whose services hold no
        // permission check skips this.
        permission->mainButtonsParent = ui;
        permission->upBarParent = m.upBarParent;
    }
    engine.CreateObject("Replays Opener").AddComponent<ReplaysOpener>();  // the REPLAYS button
}

}  // namespace sl

namespace sl {

namespace {

// Development: opens one of the garage's screens by its buttons' operations, one after another,
// so a screenshot or a look by hand lands on it directly.
class GarageScreenOpener : public Component {
  public:
    // Each step is the name of one of the manager's actions, optionally followed by a colon and a
    // whole number as its argument. The list is filled in right after the component is added,
    // before Start begins to run it.
    std::vector<std::string> steps;
    void Start() override { StartSequence(Run()); }

  private:
    Sequence Run() {
        // The steps are spread over time because each one acts on the screen the one before it
        // opened. The first runs after 0.3 seconds and the next ones 1.2 seconds apart, so a third
        // step runs at about 2.7 seconds. Both waits are in scaled time.
        co_await WaitScaled{0.3f};
        for (const std::string& s : steps) {
            // Looked up again for each step, since frames pass between them. Without a manager the
            // step is dropped, but its wait still runs.
            if (MainGarageManager* m = engine().FindObjectOfType<MainGarageManager>()) {
                const size_t colon = s.find(':');
                if (colon == std::string::npos) {
                    m->CallAction(s);
                } else {
                    // SelectRims:5 calls SelectRims with the number 5. The text after the colon
                    // must start with a number, because std::stoi throws otherwise.
                    m->CallAction(s.substr(0, colon),
                                  {nlohmann::json(std::stoi(s.substr(colon + 1)))});
                }
            }
            co_await WaitScaled{1.2f};
        }
    }
};

}  // namespace

// Registers nine scenes on consecutive build indexes, from firstIndex to firstIndex + 8, so the
// caller has to keep that range free. The steps name the manager's actions as plain text, so
// renaming an action there means changing it here too.
void RegisterGarageDevScenes(Engine& engine, int firstIndex) {
    const std::pair<const char*, std::vector<std::string>> screens[] = {
        {"garage_shop", {"OpenCars", "NextCar"}},
        {"garage_upgrade", {"OpenUpgrade"}},
        {"garage_paint", {"OpenVisual", "OpenPaint", "OpenFullPaint"}},
        {"garage_rims", {"OpenVisual", "OpenRims", "SelectRims:5"}},
        {"garage_vinyls", {"OpenVisual", "OpenVinyls", "OpenColorfulVinyls", "SelectVinyl:3"}},
        {"garage_parts", {"OpenParts", "OpenSpoilers", "SelectorUp"}},
        {"garage_stance", {"OpenVisual", "OpenTuningStance"}},
        {"garage_settings", {"OpenSettings"}},
        {"garage_maps", {"OpenMapsMenu", "ClickedMapArrowRight"}},
    };
    int index = firstIndex;
    for (const auto& [name, steps] : screens) {
        // The table of screens is local and gone by the time a scene is built, so the builder
        // captures its own copy of the steps.
        std::vector<std::string> s = steps;
        // BuildGarageScene closes its build scope when it returns, so a second one is opened for
        // the opener object.
        engine.scenes().Register(name, index++, [s](Engine& e) {
            BuildGarageScene(e);
            Engine::BuildScope scope(e);
            e.CreateObject("GarageScreenOpener").AddComponent<GarageScreenOpener>().steps = s;
        });
    }
}

}  // namespace sl
