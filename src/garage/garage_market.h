#pragma once
// The diamond shop in the garage: the garage's BANK button opens it (MainGarageManager::
// OpenMarket), and so does the shop key on the garage's own screen; the shop's own close goes
// back through the garage, which refreshes its wallet and shows its menus again.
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

    void OpenMarket();
    void CloseMarket();
    bool MarketOpen() const;

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool shopWas_ = false;
};

// Loads the shop under the garage's canvas and registers it as the scene's
// (TheManager::shopManager, TheManager::marketParent).
GarageMarket& InstallGarageMarket(Engine& engine, GameObject& canvas, MainGarageManager& mg);

}  // namespace sl
