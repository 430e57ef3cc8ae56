/*
 * Adds an eighth of each frame's time to a running value and shows it as the fill: 4 s gives 0.5.
 * The sum isn't capped at 1.
 */
#include "state/splash.h"

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace sl {

void Splash::Start() {
    temp = 0;
    if (Image* img = fillImage.get()) img->SetFillAmount(0);
}

void Splash::Update() {
    temp += engine().time().deltaTime * 0.125f;
    if (Image* img = fillImage.get()) img->SetFillAmount(temp);
}

void Splash::VisitFields(FieldVisitor& v) const {
    v("fillImage", fillImage);
    v("temp", temp);
    v("native", native);
}

}  // namespace sl
