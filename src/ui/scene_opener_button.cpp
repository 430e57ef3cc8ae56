#include "ui/scene_opener_button.h"

#include "ads/ads_manager.h"
#include "car/car_deformation.h"
#include "platform/core/engine.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"

namespace sl {

void SceneOpenerButton::OnClick() {
    StartSequence(OpenLater());
}

Sequence SceneOpenerButton::OpenLater() {
    co_await WaitReal{1.0f};
    if (sceneName == "MainGarage") {
        // Back to the garage: the dents go with the car, and a gift car shown on the way out is
        // not shown again.
        SaveCurrentCarDeformation();
        TheManager::isShowCarRw = false;
    }
    // The gate runs the action at once, ad or no ad, so the scene is always left.
    ShowInterstialOrRun(AdsManager::PositionAds::gameplay_settings, [this] {
        Engine& e = engine();
        e.time().timeScale = 1;
        SceneLoaderManager::LoadThroughLoader(e, sceneName);
    });
}

void SceneOpenerButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &SceneOpenerButton::OnClick);
}

void SceneOpenerButton::VisitFields(FieldVisitor& v) const {
    v("sceneName", sceneName);
}

}  // namespace sl
