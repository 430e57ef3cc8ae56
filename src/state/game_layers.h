#pragma once
// The game's own physics and camera layers. The engine layer knows layers only by number; the
// game names these when it is installed, so content and queries may use the names.
namespace sl {

inline constexpr int kLayerPlayer = 8;
inline constexpr int kLayerCar = 9;  // the garage cameras show the body parts and wheels on it
inline constexpr int kLayerTerrain = 10;
inline constexpr int kLayerTraffic = 11;
inline constexpr int kLayerProps = 12;
inline constexpr int kLayerWheels = 13;
inline constexpr int kLayerTrigger = 14;

// Gives the layers above their names for this run.
void RegisterGameLayerNames();

}  // namespace sl
