/*
 * Turns a clock hour into the look of the sky. The hour is the shared state: SetHour wraps it,
 * Advance moves it on with game time, and elevation, light direction, colours and flare are
 * computed from it on demand instead of being stored. Awake makes sure there is a light and a
 * flare before the first Apply, and Update then advances the clock and applies the result. Apply
 * pushes the values into the light, the flare and the engine's render settings, overwriting
 * whatever was set there by hand.
 */
#include "platform/packages/time_of_day_sky.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render_settings.h"

namespace sl {

namespace {
constexpr float kPi = 3.14159265358979f;
// The clamp lets callers pass raw ramps: SunColor passes elevation times 2.5, which would
// otherwise overshoot the second colour.
Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

void TimeOfDaySky::Awake() {
    SetHour(hour);
    if (!sun.get()) {
        GameObject& o = engine().CreateObject("Sun", &gameObject());
        Light& l = o.AddComponent<Light>();
        l.type = LightType::Directional;
        l.shadows = LightShadows::Soft;
        sun = &l;
    }
    // Has to follow the sun's creation, because the flare is added to the light's own object,
    // whether that light was supplied or just made.
    if (!sunFlare.get())
        if (Light* l = sun.get()) {
            LensFlare& f = l->gameObject().AddComponent<LensFlare>();
            f.directional = true;
            f.color = Color{1.0f, 0.93f, 0.8f, 1};
            sunFlare = &f;
        }
    Apply();
}

void TimeOfDaySky::Update() {
    // Apply runs even with the clock stopped, so an hour set from outside still shows.
    if (progressTime) Advance(engine().time().deltaTime);
    Apply();
}

void TimeOfDaySky::SetHour(float h) {
    if (!std::isfinite(h)) return;
    h = std::fmod(h, 24.0f);
    // fmod keeps the sign, so -1 becomes 23. A tiny negative remainder plus 24 rounds to exactly
    // 24.0f, which the next test turns into 0.
    if (h < 0) h += 24.0f;
    if (h >= 24.0f) h = 0;  // fmod of values just under a multiple of 24 can round up
    hour = h;
}

void TimeOfDaySky::Advance(float gameSeconds) {
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(gameSeconds > 0) || !(dayLengthMinutes > 0)) return;
    float hoursPerSecond = 24.0f / (dayLengthMinutes * 60.0f);
    float h = hour + gameSeconds * hoursPerSecond;
    // Whole days must be counted before SetHour wraps them away. With a 24-minute day, 60 seconds
    // from hour 23.5 give 24.5: day goes up by one and hour becomes 0.5.
    day += int(std::floor(h / 24.0f));
    SetHour(h);
}

float TimeOfDaySky::SunElevation() const {
    // Sun at the horizon at sunrise and sunset, highest half-way between.
    float dayLen = std::max(0.01f, sunsetHour - sunriseHour);
    float nightLen = 24.0f - dayLen;
    if (IsDay()) return std::sin((hour - sunriseHour) / dayLen * kPi);
    // Hours after midnight count on from the previous sunset: with sunset at 18, hour 3 is 9 hours
    // into a 12-hour night, giving -sin(0.75 pi), about -0.71.
    float sinceSet = hour >= sunsetHour ? hour - sunsetHour : hour + 24.0f - sunsetHour;
    return -std::sin(sinceSet / std::max(0.01f, nightLen) * kPi);
}

Vec3 TimeOfDaySky::LightDirection() const {
    // Azimuth runs from east (x+) through south (z−) to west (x−) over the day.
    float dayLen = std::max(0.01f, sunsetHour - sunriseHour);
    float t;
    if (IsDay()) {
        t = (hour - sunriseHour) / dayLen;
    } else {
        float nightLen = 24.0f - dayLen;
        float sinceSet = hour >= sunsetHour ? hour - sunsetHour : hour + 24.0f - sunsetHour;
        t = sinceSet / std::max(0.01f, nightLen);  // the moon crosses the same arc
    }
    float elev = std::max(0.15f, std::abs(SunElevation()));  // never a grazing light
    float az = t * kPi;
    // The height term is at least 0.225 because of the floor on elev, so the vector can't be zero
    // when it is normalized.
    Vec3 towardsSky{std::cos(az), elev * 1.5f, -std::sin(az) * 0.6f - 0.3f};
    return -glm::normalize(towardsSky);
}

float TimeOfDaySky::SunFlareBrightness() const {
    // Reaches full brightness at elevation 0.2; a negative elevation clamps to 0.
    return sunFlareBrightness * std::clamp(SunElevation() * 5.0f, 0.0f, 1.0f);
}

Color TimeOfDaySky::SunColor() const {
    float e = SunElevation();
    if (e <= 0) return {0.55f, 0.62f, 0.85f, 1};  // moonlight
    Color low{1.0f, 0.55f, 0.30f, 1}, high{1.0f, 0.96f, 0.88f, 1};
    return Mix(low, high, e * 2.5f);
}

float TimeOfDaySky::SunIntensity() const {
    float e = SunElevation();
    if (e <= 0) return 0.18f;
    // Climbs from 0.35 just above the horizon to 1.2 at elevation 0.5, then stays flat.
    return 0.35f + 0.85f * std::min(1.0f, e * 2.0f);
}

void TimeOfDaySky::Apply() {
    Vec3 dir = LightDirection();
    if (Light* l = sun.get()) {
        l->transform().SetRotation(
            LookRotation(dir, std::abs(dir.y) > 0.99f ? kVecForward : kVecUp));
        l->color = SunColor();
        l->intensity = SunIntensity();
    }
    if (LensFlare* f = sunFlare.get()) f->brightness = SunFlareBrightness();
    RenderSettings& rs = RenderSettings::Of(engine());
    float e = SunElevation();
    // At the horizon this is already 0.3; it reaches 0 at elevation -0.1 and 1 at about 0.23, so
    // twilight extends below the horizon.
    float dayK = std::clamp(e * 3.0f + 0.3f, 0.0f, 1.0f);  // 0 deep night .. 1 full day
    Color nightTop{0.02f, 0.03f, 0.08f, 1}, dayTop{0.25f, 0.45f, 0.80f, 1};
    Color nightHorizon{0.06f, 0.08f, 0.15f, 1}, dayHorizon{0.70f, 0.80f, 0.92f, 1};
    Color dusk{0.95f, 0.55f, 0.35f, 1};
    // Peaks at the horizon and fades out at an elevation of 0.25 on either side, so dawn and dusk
    // get the same tint.
    float duskK = std::clamp(1.0f - std::abs(e) * 4.0f, 0.0f, 1.0f);
    rs.skyColorTop = Mix(nightTop, dayTop, dayK);
    rs.skyColorHorizon = Mix(Mix(nightHorizon, dayHorizon, dayK), dusk, duskK * 0.6f);
    // Fog shares the horizon colour so that distant geometry fades into the sky without a visible
    // edge.
    rs.fogColor = rs.skyColorHorizon;
    rs.ambientLight = Mix(Color{0.08f, 0.09f, 0.14f, 1}, Color{0.38f, 0.40f, 0.45f, 1}, dayK);
}

void TimeOfDaySky::VisitFields(FieldVisitor& v) const {
    v("hour", hour);
    v("isDay", IsDay());
    v("isNight", IsNight());
    v("day", day);
    v("progressTime", progressTime);
    v("dayLengthMinutes", dayLengthMinutes);
}

}  // namespace sl
