#pragma once
// Effects a camera applies to its picture, while the component is enabled. The blur is what the
// pause screen leaves behind the panels; scenes add it disabled and the pause enables it.
#include "platform/core/component.h"

namespace sl {

class BlurEffect : public Component {
  public:
    float blurSize = 3;  // sample spread, screen pixels at 720 lines
    int iterations = 2;

    void VisitFields(FieldVisitor& v) const override {
        v("blurSize", blurSize);
        v("iterations", iterations);
        v("enabled", enabled());
    }
};

}  // namespace sl
