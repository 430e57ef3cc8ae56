#pragma once
// A car's dents live in the store, one string entry per deformable mesh: "dataMesh_" + the mesh's
// position in the vehicle component's list (decimal, from 0) + the car id, holding the mesh's
// vertex positions as a JSON array of [x, y, z] points.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"

namespace sl {

class PreferenceStore;
class VehicleController;

std::string DeformationKey(int meshIndex, std::string_view carId);
std::string VerticesToJson(const std::vector<Vec3>& vertices);
// Null for text that is not such an array, or holds a coordinate that is not a finite number.
std::optional<std::vector<Vec3>> VerticesFromJson(std::string_view text);

// Stores every deformable mesh's current vertices under the car's keys.
void SaveCarDeformation(PreferenceStore& store, const VehicleController& vc,
                        std::string_view carId);
// Puts the stored dents back onto the meshes. An entry that is not valid JSON, or whose vertex
// count differs from its mesh's, is ignored (and named in the log): the mesh keeps its shape.
// Returns how many meshes took their stored dents.
int RestoreCarDeformation(PreferenceStore& store, VehicleController& vc, std::string_view carId);
// The instant repair: every mesh back to its undented shape, and that shape stored.
void RepairCarDeformation(PreferenceStore& store, VehicleController& vc, std::string_view carId);

// The live car's dents into the store (the car id of TheManager.scp). Called when the player
// leaves free roam, when the garage sends its car out, and on quit. Nothing without a live car.
void SaveCurrentCarDeformation();

// On every drivable car, after its vehicle component: when the car starts, a badly damaged car
// (under 30 hit points) smokes and the car takes its stored dents; on quit the live car saves
// them. It reads and writes the dents of its own car id, so a showroom car never shows the
// dents of the car the player drives.
class CarBodyStore : public Component {
  public:
    Ref<GameObject> damageSmoke;
    int restoredMeshes = 0;

    void Start() override;
    void OnApplicationQuit() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    std::string CarId() const;
};

}  // namespace sl
