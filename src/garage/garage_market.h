#pragma once
// The garage's way into the diamond shop: a button under the top bar (and the M key) opens it
// over the showroom; closing it refreshes the garage's wallet.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Engine;
class GameObject;
class MainGarageManager;
class ShopManager;

class GarageMarket : public Component {
  public:
    Ref<MainGarageManager> mg;
    Ref<ShopManager> shop;
    Ref<GameObject> shopButton;

    void OpenMarket();
    void CloseMarket();
    bool MarketOpen() const;

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool shopWas_ = false;
};

// Loads the shop and its button under the garage's canvas and registers the shop as the
// scene's (TheManager::shopManager, TheManager::marketParent).
GarageMarket& InstallGarageMarket(Engine& engine, GameObject& canvas, MainGarageManager& mg);

}  // namespace sl
