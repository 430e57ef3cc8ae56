/*
 * Gathers and switches groups of lens flares, puts object trees on a layer and names the
 * components' fields for a visitor. FlaresOf takes a snapshot of a group that SetFlaresVisible can
 * switch later; flares added afterwards are not in it, and references that no longer resolve are
 * skipped. LayerEditor's two flags decide which of its callbacks, if either, applies the layer.
 */
#include "car/car_keepers.h"

#include "platform/core/game_object.h"
#include "platform/render/lens_flare.h"

namespace sl {

void CarKeeper::VisitFields(FieldVisitor& v) const {
    v("hoodCameraTransform", hoodCameraTransform);
    v("insideCameraTransform", insideCameraTransform);
    v("shadowProjector", shadowProjector);
    v("ledProjector", ledProjector);
    v("skidAudioPitch", skidAudioPitch);
    v("updateEnginePitch", updateEnginePitch);
    v("enginePitch", enginePitch);
    v("rearLensPivot", rearLensPivot);
    v("headLensPivot", headLensPivot);
}

void PartKeeperSimple::VisitFields(FieldVisitor& v) const {
    v("partsParentPosition", partsParentPosition);
    v("roofScoopPosition", roofScoopPosition);
}

std::vector<Ref<LensFlare>> LensFlaresArray::FlaresOf(const Ref<GameObject>& group) {
    std::vector<Ref<LensFlare>> out;
    GameObject* g = group.get();
    if (!g) return out;
    for (LensFlare* f : g->GetComponentsInChildren<LensFlare>(true)) out.push_back(*f);
    return out;
}

void SetFlaresVisible(const std::vector<Ref<LensFlare>>& flares, bool visible) {
    for (const auto& f : flares)
        if (LensFlare* l = f.get()) l->SetEnabled(visible);
}

void LayerEditor::EditLayers() {
    gameObject().SetLayerRecursively(layerNo);
}

void LayerEditor::Awake() {
    // `callManually` wins over `useStart`: with both set, neither Awake nor Start touches the
    // layer.
    if (!callManually && !useStart) EditLayers();
}

void LayerEditor::Start() {
    if (useStart && !callManually) EditLayers();
}

void LayerEditor::VisitFields(FieldVisitor& v) const {
    v("i", i);
    v("useStart", useStart);
    v("callManually", callManually);
    v("layerNo", layerNo);
}

void LayerEditor::DescribeActions(ActionList& a) const {
    a.Add("EditLayers", &LayerEditor::EditLayers);
}

}  // namespace sl
