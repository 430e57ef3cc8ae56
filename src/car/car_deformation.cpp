/*
 * Keeps a car's dents between sessions by turning mesh vertices into text and back. Saving takes
 * the vertices from the vehicle component and writes one store entry per mesh; restoring reads the
 * entries, drops those that do not fit and hands the rest back in one call. CarBodyStore restores
 * when its car starts and saves on quit, while the free functions also serve the live car and
 * repairs. Entries are matched to meshes by list position, so that order must stay the same
 * between a save and a restore.
 */
#include "car/car_deformation.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

// The index and the id follow each other without a separator: index 2 and id "007" give
// "dataMesh_2007".
std::string DeformationKey(int meshIndex, std::string_view carId) {
    return "dataMesh_" + std::to_string(meshIndex) + std::string(carId);
}

std::string VerticesToJson(const std::vector<Vec3>& vertices) {
    // Written straight out, digits as the JSON library writes a number (the shortest form that
    // reads back the same), without a document of a node per coordinate first: a car's meshes
    // are thousands of points, saved on every quit.
    std::string out;
    // Forty characters a point is only an estimate to avoid regrowth; longer text still fits
    // because the string grows.
    out.reserve(vertices.size() * 40 + 2);
    out += '[';
    char digits[64];
    for (size_t i = 0; i < vertices.size(); ++i) {
        out += i ? ",[" : "[";
        for (int k = 0; k < 3; ++k) {
            if (k) out += ',';
            // The float is widened first, so its digits are those of the double: 0.1f is written
            // as 0.10000000149011612 and reads back as the same float.
            const double c = vertices[i][k];
            // JSON has no NaN or infinity. The null keeps the text valid, but VerticesFromJson
            // then refuses the whole mesh.
            if (!std::isfinite(c)) {
                out += "null";
                continue;
            }
            out.append(digits, nlohmann::detail::to_chars(digits, digits + sizeof digits, c));
        }
        out += ']';
    }
    out += ']';
    return out;
}

std::optional<std::vector<Vec3>> VerticesFromJson(std::string_view text) {
    // The last argument turns exceptions off: broken or empty text comes back as a discarded
    // value. An empty array is valid and gives an empty list.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_array()) return std::nullopt;
    std::vector<Vec3> out;
    out.reserve(j.size());
    for (const Json& p : j) {
        if (!p.is_array() || p.size() != 3) return std::nullopt;
        Vec3 v;
        for (int i = 0; i < 3; ++i) {
            if (!p[size_t(i)].is_number()) return std::nullopt;
            v[i] = p[size_t(i)].get<float>();
            // Checked after the conversion, since a valid JSON number such as 1e300 does not fit a
            // float.
            if (!std::isfinite(v[i])) return std::nullopt;
        }
        out.push_back(v);
    }
    return out;
}

void SaveCarDeformation(PreferenceStore& store, const VehicleController& vc,
                        std::string_view carId) {
    const auto meshes = vc.GetDeformedVertices();
    for (size_t i = 0; i < meshes.size(); ++i)
        store.setString(DeformationKey(int(i), carId), VerticesToJson(meshes[i]));
}

int RestoreCarDeformation(PreferenceStore& store, VehicleController& vc, std::string_view carId) {
    const size_t count = vc.deformableMeshFilters.size();
    // Entries that are missing or broken stay empty: the vehicle component leaves a mesh alone
    // whose stored vertices do not fit it.
    std::vector<std::vector<Vec3>> stored(count);
    int usable = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string key = DeformationKey(int(i), carId);
        // A car that was never saved has no entries, so this is passed over without a log line.
        if (!store.hasKey(key)) continue;
        auto v = VerticesFromJson(store.getString(key));
        if (!v) {
            Log::Error("car \"" + std::string(carId) + "\": stored dents \"" + key +
                       "\" are not a list of points; the body keeps its shape");
            continue;
        }
        // The count can be compared only where the original mesh data has an entry for this index.
        if (i < vc.originalMeshData.size() && v->size() != vc.originalMeshData[i].size()) {
            Log::Error("car \"" + std::string(carId) + "\": stored dents \"" + key + "\" hold " +
                       std::to_string(v->size()) + " vertices, the mesh has " +
                       std::to_string(vc.originalMeshData[i].size()) + "; ignored");
            continue;
        }
        stored[i] = std::move(*v);
        ++usable;
    }
    // The result is the vehicle component's own count of meshes changed, not `usable`; with
    // nothing usable it is not called at all.
    return usable == 0 ? 0 : vc.SetVertices(stored);
}

void RepairCarDeformation(PreferenceStore& store, VehicleController& vc, std::string_view carId) {
    // The repair must come before the save, or the dents would be stored again.
    vc.RePairCar();
    SaveCarDeformation(store, vc, carId);
}

void SaveCurrentCarDeformation() {
    VehicleController* vc = TheManager::vehicleController.get();
    StockCarProperties* scp = TheManager::scp.get();
    if (!vc || !scp || scp->carID.empty()) return;
    SaveCarDeformation(vc->engine().prefs(), *vc, scp->carID);
}

std::string CarBodyStore::CarId() const {
    const StockCarProperties* scp = gameObject().GetComponent<StockCarProperties>();
    return scp ? scp->carID : std::string();
}

void CarBodyStore::Start() {
    const StockCarProperties* scp = gameObject().GetComponent<StockCarProperties>();
    VehicleController* vc = gameObject().GetComponent<VehicleController>();
    if (!scp || !vc || scp->carID.empty()) return;
    // Needs the hit points to be set before this runs. Exactly 30 does not smoke.
    if (GameObject* smoke = damageSmoke.get()) smoke->SetActive(scp->hp < 30);
    restoredMeshes = RestoreCarDeformation(engine().prefs(), *vc, scp->carID);
}

void CarBodyStore::OnApplicationQuit() {
    VehicleController* vc = gameObject().GetComponent<VehicleController>();
    // Only the car the player drives keeps its dents on quit; showroom cars are not damaged.
    if (!vc || TheManager::vehicleController.get() != vc) return;
    const std::string id = CarId();
    if (!id.empty()) SaveCarDeformation(engine().prefs(), *vc, id);
}

void CarBodyStore::VisitFields(FieldVisitor& v) const {
    v("restoredMeshes", restoredMeshes);
}

}  // namespace sl
