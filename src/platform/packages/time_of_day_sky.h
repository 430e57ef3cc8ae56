#pragma once
// The time-of-day sky: a clock of hours that runs on game time, day and night flags, and the
// sun. Each frame it turns its sun light to the hour, colours it (warm at dawn and dusk, a dim
// blue moonlight at night) and writes the ambient light, fog and sky colours into the render
// settings.
#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"

namespace sl {

class TimeOfDaySky : public Component {
  public:
    float hour = 12;              // 0 <= hour < 24
    bool progressTime = true;     // the clock runs
    float dayLengthMinutes = 24;  // game minutes for a whole day (24 h); a game hour a minute
    float sunriseHour = 6;
    float sunsetHour = 18;
    int day = 0;     // whole days the clock has wrapped past midnight
    Ref<Light> sun;  // a directional light; made as a child when none is given
    // The sun's glare, on the sun's object (made with it when none is given): bright by day,
    // gone at night; the renderer hides it where the scene covers the sun.
    Ref<LensFlare> sunFlare;
    float sunFlareBrightness = 1.2f;

    // Sets the hour, wrapped into 0..24 (non-finite values are ignored).
    void SetHour(float h);
    bool IsDay() const { return hour >= sunriseHour && hour < sunsetHour; }
    bool IsNight() const { return !IsDay(); }

    // Where the light comes from at the current hour, as a direction the light travels (from the
    // sun towards the ground): east at sunrise, overhead-south at noon, west at sunset. At night
    // it is the moon's, opposite the sun.
    Vec3 LightDirection() const;
    // Colour and intensity of the sun (or moon) at the current hour.
    Color SunColor() const;
    float SunIntensity() const;
    // Height of the sun above the horizon, −1 (midnight) to 1 (noon).
    float SunElevation() const;
    // The glare's brightness at the current hour: full once the sun is a little up, none when
    // it is down.
    float SunFlareBrightness() const;

    // Advances the clock by `gameSeconds` of game time.
    void Advance(float gameSeconds);
    // Applies the hour to the sun light and the render settings (Update does it every frame).
    void Apply();

    void Awake() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
