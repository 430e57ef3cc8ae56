#include "garage/garage_market.h"

#include "garage/main_garage_manager.h"
#include "offers/offers_content.h"
#include "offers/shop_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/ui/layout.h"
#include "state/the_manager.h"

namespace sl {

bool GarageMarket::MarketOpen() const {
    const ShopManager* s = shop.get();
    return s && s->gameObject().activeSelf();
}

void GarageMarket::OpenMarket() {
    ShopManager* s = shop.get();
    MainGarageManager* m = mg.get();
    if (!s || !m || MarketOpen()) return;
    // Only from the garage's own screen, where the wallet is what the player is looking at.
    if (m->currentMenu != "Garage" || !m->currentAltMenu.empty()) return;
    s->gameObject().SetActive(true);
}

void GarageMarket::CloseMarket() {
    ShopManager* s = shop.get();
    if (!s || !MarketOpen()) return;
    s->gameObject().SetActive(false);
    if (MainGarageManager* m = mg.get()) m->UpdateMainLabels();
}

void GarageMarket::Update() {
    const bool held = engine().controls().Held("shop");
    const bool down = held && !shopWas_;
    shopWas_ = held;
    MainGarageManager* m = mg.get();
    if (!m || ShopHoldsKeys()) return;
    // The button shows where the shop can be opened.
    const bool can = m->currentMenu == "Garage" && m->currentAltMenu.empty();
    if (GameObject* b = shopButton.get(); b && b->activeSelf() != can) b->SetActive(can);
    if (can && down) OpenMarket();
}

void GarageMarket::DescribeActions(ActionList& a) const {
    a.Add("OpenMarket", &GarageMarket::OpenMarket);
    a.Add("CloseMarket", &GarageMarket::CloseMarket);
}

void GarageMarket::VisitFields(FieldVisitor& v) const {
    const bool open = MarketOpen();
    v("open", open);
}

GarageMarket& InstallGarageMarket(Engine& engine, GameObject& canvas, MainGarageManager& mg) {
    GarageMarket& market = engine.CreateObject("GarageMarket").AddComponent<GarageMarket>();
    market.mg = mg;
    GameObject& buttonUi = LoadUiLayout(engine, "garage_shop_button", &canvas);
    market.shopButton = FindWidgetObject(buttonUi, "ShopButton");
    GameObject& shopObj = LoadUiLayout(engine, "diamond_shop", &canvas);
    ShopManager& shop = shopObj.AddComponent<ShopManager>();
    BindShop(shopObj, shop, OffersContentOf(engine));
    TheManager::shopManager = shop;
    TheManager::marketParent = shopObj;
    Ref<GarageMarket> self = market;
    shop.close = [self] {
        if (GarageMarket* m = self.get()) m->CloseMarket();
    };
    market.shop = shop;
    return market;
}

}  // namespace sl
