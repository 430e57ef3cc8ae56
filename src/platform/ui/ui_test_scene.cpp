#include "platform/ui/ui_test_scene.h"

#include <memory>

#include "platform/core/engine.h"
#include "platform/render/texture.h"
#include "platform/ui/layout.h"

namespace sl {

void RegisterUiTestSprites(Resources& resources) {
    // A 16 × 16 frame: a white ring 4 pixels wide round a clear centre, sliced at 4 pixels, so
    // a stretched copy keeps its ring at 4 pixels × the image's slice scale.
    if (!resources.load<Sprite>("UiTest/Frame")) {
        auto t = std::make_shared<Texture2D>(16, 16, Color(0, 0, 0, 0));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x < 4 || x >= 12 || y < 4 || y >= 12) t->SetPixel(x, y, Color::White());
        t->filterMode = FilterMode::Point;
        auto s = Sprite::FromTexture(t, "UiTest/Frame");
        s->border = Vec4(4);
        resources.Register<Sprite>("UiTest/Frame", s);
    }
}

void BuildUiTestScene(Engine& engine) {
    RegisterUiTestSprites(engine.resources());
    LoadUiLayout(engine, "uitest");
}

}  // namespace sl
