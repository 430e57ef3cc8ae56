#pragma once
// The rewards and offers of the free-roam scene: the distance gift in the HUD with its reward
// panel, the diamond shop, and the car offer's popup with its preview spot and camera, wired to
// the controller and the manager.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Engine;
class GameObject;
class GiftCtrl;
class MenuController;
class GamePlayManager;
class ShopManager;

// Opens and closes the scene's diamond shop (the world stops while it is open) and takes the
// keys of the gift box and the shop: O opens a ready gift box, M the shop.
class FreeroamOffers : public Component {
  public:
    Ref<MenuController> mc;
    Ref<GiftCtrl> gift;
    Ref<ShopManager> shop;

    void OpenShop();
    void CloseShop();
    bool ShopOpen() const;
    // The car offer, for scenarios and by-name calls (MenuController::CallSuggestCar).
    void CallSuggestCar();

    void Update() override;
    void DescribeActions(ActionList& a) const override;

  private:
    float ourScale_ = -1, scaleBefore_ = 1;
    bool giftWas_ = false, shopWas_ = false;
};

void InstallFreeroamOffers(Engine& engine, GameObject& canvas, MenuController& mc,
                           GamePlayManager& gpm);

}  // namespace sl
