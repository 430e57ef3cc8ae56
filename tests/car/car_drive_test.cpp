// The assembled cars on real physics: they stand on their wheels and accelerate within their
// level's band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "car/car_assembly.h"
#include "car/stock_car_properties.h"
#include "car_fixture.h"
#include "platform/core/mathf.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Seconds from standstill to 100 km/h at full gas (or `limit` when never).
float ZeroToHundred(CarWorld& w, float limit = 30) {
    VehicleController& vc = *TheManager::vehicleController;
    vc.gasInput = 1;
    float t = 0;
    while (vc.speed < 100 && t < limit) {
        w.Seconds(0.02f);
        t += 0.02f;
    }
    return t;
}

// Every car of the catalogue: the level-1 cars take 8-12 s to 100 km/h, the level-10 car 3-5 s,
// and the band narrows evenly in between.
TEST(CarDrive, EveryCarReaches100InItsLevelsBand) {
    std::vector<std::string> ids;
    {
        CarWorld probe;
        for (const auto& path :
             probe.engine.resources().ListPaths<const StockCarData>("CarPrefabs"))
            ids.push_back(probe.engine.resources().load<const StockCarData>(path)->carID);
    }
    ASSERT_EQ(ids.size(), 12u);
    for (const std::string& id : ids) {
        CarWorld w(id);
        ASSERT_TRUE(CreateCarForGamePlay(*w.spawn)) << id;
        const int level = TheManager::scp->requiredLevel;
        const float lo = 8 - float(level - 1) * 5 / 9, hi = 12 - float(level - 1) * 7 / 9;
        w.Seconds(1.5f);  // settle on the springs, start the engine
        const float t = ZeroToHundred(w);
        std::cout << "car " << id << " (level " << level << "): 0-100 km/h in " << t << " s, band "
                  << lo << "-" << hi << "\n";
        EXPECT_GE(t, lo) << id;
        EXPECT_LE(t, hi) << id;
        EXPECT_TRUE(Finite(TheManager::carObject->transform().Position())) << id;
    }
}
}  // namespace
}  // namespace sl

namespace sl {
namespace {

// Hard cornering at speed: every car stays on its wheels (no roll-over) and keeps turning.
TEST(CarDrive, CarsCornerWithoutRollingOver) {
    for (const char* id : {"130", "180", "240"}) {
        CarWorld w(id);
        ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
        w.Seconds(1.5f);
        VehicleController& vc = *TheManager::vehicleController;
        vc.gasInput = 1;
        while (vc.speed < 60) w.Seconds(0.02f);
        vc.gasInput = 0.4f;
        vc.steerInput = 1;
        float minUp = 1, turned = 0, yaw = vc.transform().EulerAngles().y;
        for (int i = 0; i < 300; ++i) {
            w.Seconds(0.02f);
            minUp = std::fmin(minUp, glm::dot(vc.transform().Up(), kVecUp));
            const float now = vc.transform().EulerAngles().y;
            turned += Mathf::DeltaAngle(yaw, now);
            yaw = now;
        }
        std::cout << "car " << id << ": lowest up " << minUp << ", turned " << turned
                  << " degrees, speed " << vc.speed << "\n";
        EXPECT_GT(minUp, 0.85f) << id;
        EXPECT_GT(turned, 90) << id;  // steering right turns the car right
        EXPECT_TRUE(Finite(vc.transform().Position())) << id;
    }
}

// Gas held to keep about 40 km/h and the wheel held half right: after it settles, the car goes
// round a steady circle: the same turn rate second after second and the same radius.
TEST(CarDrive, HoldsASteadyCircle) {
    CarWorld w("130");
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    w.Seconds(1.5f);
    VehicleController& vc = *TheManager::vehicleController;
    vc.gasInput = 1;
    while (vc.speed < 40) w.Seconds(0.02f);
    vc.steerInput = 0.5f;
    auto hold = [&](float seconds, std::vector<float>* yawRates, std::vector<float>* radii) {
        float yaw = vc.transform().EulerAngles().y, turned = 0, t = 0;
        while (t < seconds) {
            vc.gasInput = std::clamp((40 - vc.speed) * 0.1f, 0.0f, 1.0f);
            w.Seconds(0.02f);
            t += 0.02f;
            const float now = vc.transform().EulerAngles().y;
            turned += Mathf::DeltaAngle(yaw, now);
            yaw = now;
            if (t + 1e-4f >= 1.0f && yawRates) {  // one-second windows
                yawRates->push_back(turned);
                // radius = speed / turn rate
                radii->push_back((vc.speed / 3.6f) / (turned * kDeg2Rad));
                turned = 0;
                t = 0;
                seconds -= 1.0f;
            }
        }
    };
    hold(6, nullptr, nullptr);  // settle into the turn
    std::vector<float> rates, radii;
    hold(6, &rates, &radii);
    ASSERT_EQ(rates.size(), 6u);
    const float first = rates.front();
    std::cout << "circle: " << first << " deg/s, radius " << radii.front() << " m\n";
    EXPECT_GT(first, 10);  // a right turn, clearly
    for (size_t i = 0; i < rates.size(); ++i) {
        EXPECT_NEAR(rates[i], first, 0.1f * first) << "second " << i;
        EXPECT_NEAR(radii[i], radii.front(), 0.1f * radii.front()) << "second " << i;
    }
    EXPECT_GT(glm::dot(vc.transform().Up(), kVecUp), 0.9f);
}

}  // namespace
}  // namespace sl
