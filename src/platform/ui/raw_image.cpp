/*
 * Works out the tinted colour of the picture and reports the texture's name and frame count, or an
 * empty name and 0 without a texture.
 */
#include "platform/ui/raw_image.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/render/material.h"

namespace sl {

Color RawImage::PictureColor() const {
    Color c = DrawColor();
    if (material) {
        const Color m = material->color();
        // The cap means a tint can darken but not brighten: 0.25 halves a channel, while 0.5 and
        // 0.8 both leave it unchanged. Alpha is not doubled.
        c.r *= std::min(1.0f, 2 * m.r);
        c.g *= std::min(1.0f, 2 * m.g);
        c.b *= std::min(1.0f, 2 * m.b);
        c.a *= m.a;
    }
    return c;
}

void RawImage::VisitFields(FieldVisitor& v) const {
    Graphic::VisitFields(v);
    v("texture", texture ? texture->name : std::string());
    v("framesDrawn", texture ? texture->framesDrawn : int64_t(0));
}

}  // namespace sl
