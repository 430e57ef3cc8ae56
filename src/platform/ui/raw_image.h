#pragma once
// A UI rectangle that shows what a camera rendered into its target texture (the minimap, the
// rear-view mirror). Headless nothing is rendered, and the image keeps only its state.
#include <memory>

#include "platform/render/camera.h"
#include "platform/ui/graphic.h"

namespace sl {

class Material;

class RawImage : public Graphic {
  public:
    std::shared_ptr<RenderTexture> texture;
    // The part of the texture shown, (x0, y0, x1, y1) in 0..1 with y up; x1 < x0 shows it
    // mirrored left to right.
    Vec4 uvRect{0, 0, 1, 1};
    // An optional tint material: its "_Color" is applied doubled, so mid grey (0.5) shows the
    // picture as rendered and black hides it (the map and the mirror switch it on and off).
    std::shared_ptr<Material> material;

    RawImage() { raycastTarget = false; }
    // The colour as drawn: the graphic's, times the doubled material colour.
    Color PictureColor() const;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
