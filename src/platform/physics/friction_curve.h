#pragma once
// A tyre friction curve: grip (as a multiple of the load) against slip.
namespace sl {

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // The curve at |slip|, without the stiffness: a smooth rise from (0, 0) to the extremum
    // (flat there), a smooth change to the asymptote (flat at both ends), constant beyond.
    float Evaluate(float slip) const;

    friend bool operator==(const WheelFrictionCurve&, const WheelFrictionCurve&) = default;
};

// Defaults of a new wheel: forward slip is a ratio, sideways slip an angle in radians.
inline WheelFrictionCurve DefaultForwardFriction() {
    return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
}
inline WheelFrictionCurve DefaultSidewaysFriction() {
    return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
}

}  // namespace sl
