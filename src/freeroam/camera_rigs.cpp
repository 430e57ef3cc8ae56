/*
 * Moves the game's secondary cameras and saves screenshots. The orbiting, tracking and anchored
 * cameras each recompute their pose every frame from a referenced object, and stay where they are
 * when it is missing. The mouse orbit keeps its own yaw and pitch and eases towards the pose they
 * give. OrbitLook lends the vehicle camera to that orbit while the look control is held, so the
 * two share the camera mode as their handover signal.
 */
#include "freeroam/camera_rigs.h"

#include <cmath>
#include <ctime>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/screen_capture.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"

namespace sl {

// ---- ArielCam ----

float ArielCam::Wrap(float degrees) {
    // Corrects by one turn only, 365 to 5 and -10 to 350, which is enough while a frame's step
    // stays below a full turn.
    if (degrees > 360) return degrees - 360;
    if (degrees < 0) return degrees + 360;
    return degrees;
}

void ArielCam::Start() {
    if (!Target.get()) Log::Error("ArielCam on \"" + gameObject().name() + "\": assign a Target");
    angle = InitialAngle;
}

void ArielCam::LateUpdate() {
    GameObject* t = Target.get();
    if (!t) return;
    angle = Wrap(angle + OrbitSpeed * engine().time().deltaTime);
    Transform& me = transform();
    const Vec3 centre = t->transform().Position();
    // The position is rebuilt from the target and the offset each frame and then rotated by the
    // whole angle, so no error builds up over many orbits.
    me.SetPosition(centre + Offset);
    me.RotateAround(centre, kVecUp, angle);
    me.LookAt(centre, kVecUp);
}

void ArielCam::VisitFields(FieldVisitor& v) const {
    v("angle", angle);
}

// ---- StaticCam ----

void StaticCam::LateUpdate() {
    GameObject* t = target.get();
    if (!t || !TrackTarget) return;
    const Vec3 to = t->transform().Position() - transform().Position();
    // With the camera exactly on the target there is no direction to look in, so the rotation is
    // kept.
    if (to == Vec3(0)) return;
    transform().LookAt(t->transform().Position(), kVecUp);
}

// ---- GpsCam, MirrorCam ----

namespace {
void SetTint(const std::shared_ptr<Material>& m, const Color& c) {
    if (m) m->SetColor(c);
}
void Follow(Transform& me, const Ref<GameObject>& anchor) {
    if (GameObject* a = anchor.get())
        me.SetPositionAndRotation(a->transform().Position(), a->transform().Rotation());
}
}  // namespace

// The map material's colour follows this camera's enabled state, so the display is tinted on and
// off along with it.
void GpsCam::OnEnable() {
    SetTint(MiniMapMaterial, MiniMapOnColor);
}
void GpsCam::OnDisable() {
    SetTint(MiniMapMaterial, MiniMapOffColor);
}
void GpsCam::Update() {
    Follow(transform(), mapTarget);
}

void MirrorCam::OnEnable() {
    SetTint(RearViewMaterial, RearViewOnColor);
}
void MirrorCam::OnDisable() {
    SetTint(RearViewMaterial, RearViewOffColor);
}
void MirrorCam::Update() {
    Follow(transform(), mirrorTarget);
}

// ---- CFMMouseOrbit ----

float CFMMouseOrbit::ClampPitch(float degrees, float min, float max) {
    // One turn is taken off before clamping, so 370 is judged as 10 and not cut to the upper
    // limit.
    if (degrees < -360) degrees += 360;
    if (degrees > 360) degrees -= 360;
    return std::clamp(degrees, min, max);
}

void CFMMouseOrbit::Turn(float mouseX, float mouseY) {
    // A single NaN or infinite movement would stay in the stored angles and spoil every later
    // pose.
    if (!std::isfinite(mouseX) || !std::isfinite(mouseY)) return;
    x += mouseX * xSpeed * 0.02f;
    y -= mouseY * ySpeed * 0.02f;
    y = ClampPitch(y, yMinLimit, yMaxLimit);
}

Quat CFMMouseOrbit::GoalRotation() const {
    return EulerToQuat({y, x, 0});
}

Vec3 CFMMouseOrbit::GoalPosition() const {
    const GameObject* t = target.get();
    const Vec3 centre = t ? t->transform().Position() : Vec3(0);
    // The distance is rotated with the view, but targetOffset is added in world axes. Without a
    // target the orbit centre is the world origin.
    return GoalRotation() * Vec3(0, 0, -distance) + centre + targetOffset;
}

void CFMMouseOrbit::Start() {
    Begin();
}

// Takes the angles from the camera's present rotation, so the orbit continues from the current
// view. Call it again whenever the camera was moved by something else, as OrbitLook does.
void CFMMouseOrbit::Begin() {
    dragging_ = false;
    const Vec3 e = transform().EulerAngles();
    x = e.y;
    y = e.x > 180 ? e.x - 360 : e.x;  // the pitch as the limits read it (−180..180)
    // Freezing rotation keeps physics from turning the camera body; the constraints already set
    // are preserved.
    if (Rigidbody* rb = gameObject().GetComponent<Rigidbody>())
        rb->SetConstraints(rb->constraints() | kFreezeRotation);
}

void CFMMouseOrbit::LateUpdate() {
    if (!target.get()) return;
    // The mouse axes: the pointer's movement while the drag button is held, a tenth of a unit
    // per pixel (a desktop mouse's feel); y up is positive.
    InputState& in = engine().input();
    const Vec2 at = in.PointerPosition(0);
    float mx = 0, my = 0;
    // An empty button name means the pointer always drags.
    if (dragButton.empty() || in.GetKey(dragButton)) {
        // The first frame of a drag only records the pointer. Measuring from the old position
        // would make the view jump.
        if (dragging_) {
            mx = (at.x - last_.x) * 0.1f;
            my = (at.y - last_.y) * 0.1f;
        }
        dragging_ = true;
    } else {
        dragging_ = false;
    }
    last_ = at;
    Turn(mx, my);
    // The share of the remaining way covered this frame, about 0.03 at 60 frames per second. The
    // cap at 1 stops a frame longer than half a second from overshooting.
    const float k = std::clamp(2 * engine().time().deltaTime, 0.0f, 1.0f);
    Transform& me = transform();
    me.SetRotation(QuatSlerp(me.Rotation(), GoalRotation(), k));
    me.SetPosition(me.Position() + (GoalPosition() - me.Position()) * k);
}

void CFMMouseOrbit::VisitFields(FieldVisitor& v) const {
    v("x", x);
    v("y", y);
}

// ---- OrbitLook ----

void OrbitLook::Update() {
    VehicleCamera* r = rig.get();
    CFMMouseOrbit* o = orbit.get();
    GameObject* car = TheManager::carObject.get();
    if (!r || !o || !car) return;
    // A paused game counts as releasing the control, so the look ends on pause.
    const bool held = engine().controls().Held("look") && engine().time().timeScale > 0;
    // The mode is left alone here, because restoring TPS would override the view that has just
    // been chosen.
    if (looking && r->cameraMode != CameraMode::ORBIT) {  // another view took the camera
        looking = false;
        o->SetEnabled(false);
    }
    if (held && !looking && r->cameraMode == CameraMode::TPS) {
        looking = true;
        r->cameraMode = CameraMode::ORBIT;
        o->target = *car;
        o->distance = r->TPSDistance;
        o->targetOffset = {0, r->TPSHeight * 0.6f, 0};
        // Begin reads the camera's angles before the orbit is enabled, so its first LateUpdate
        // starts from the chase view.
        o->Begin();
        o->SetEnabled(true);
    } else if (!held && looking) {
        looking = false;
        o->SetEnabled(false);
        r->cameraMode = CameraMode::TPS;
    }
}

void OrbitLook::VisitFields(FieldVisitor& v) const {
    v("looking", looking);
}

// ---- TakeScreenshot ----

std::filesystem::path TakeScreenshot::NextFile(const std::filesystem::path& folder,
                                               const std::string& stamp, int32_t& count) {
    auto name = [&](int32_t n) {
        return folder / ("screenshot-" + stamp + "-" + std::to_string(n) + ".png");
    };
    // A file system error makes the existence test return false, which ends the search instead of
    // throwing or looping.
    std::error_code ec;
    do {
        // Counts up before testing, so with a count of 0 and files 1 and 2 present it returns file
        // 3 and leaves the count at 3.
        ++count;
    } while (std::filesystem::exists(name(count), ec));
    return name(count);
}

std::string TakeScreenshot::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Uses the local day, so the stamp changes at the player's midnight.
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d", &local);
    return stamp;
}

bool TakeScreenshot::Capture() {
    ScreenCapture& screen = ScreenCapture::Of(engine());
    if (!screen.available) {
        Log::Info("screenshot: there is no screen to capture in a run without a window");
        return false;
    }
    // The counter advances even if the request is then refused; without a screen it is not
    // touched.
    const std::filesystem::path file = NextFile(screen.folder, Today(), screenshotCount);
    return screen.Request(file);
}

void TakeScreenshot::Update() {
    // Once per press: a tap of a single frame counts, a held key takes one picture.
    const bool held = engine().controls().Held("screenshot");
    if (held && !held_) Capture();
    // Stored every frame, so letting go of the key readies the next picture.
    held_ = held;
}

void TakeScreenshot::DescribeActions(ActionList& a) const {
    a.AddFn("Capture",
            [](Component& c, const ActionArgs&) { static_cast<TakeScreenshot&>(c).Capture(); });
}

void TakeScreenshot::VisitFields(FieldVisitor& v) const {
    v("screenshotCount", screenshotCount);
}

}  // namespace sl
