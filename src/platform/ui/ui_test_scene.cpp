#include "platform/ui/ui_test_scene.h"

#include "platform/ui/layout.h"

namespace sl {

void BuildUiTestScene(Engine& engine) {
    LoadUiLayout(engine, "uitest");
}

}  // namespace sl
