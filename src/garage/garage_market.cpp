/*
 * Opens and closes the diamond shop in the garage, from the "shop" control or from named actions.
 * No flag records the state: the shop counts as open while its object is active, and
 * MainGarageManager does the actual switching. InstallGarageMarket loads the shop's layout, binds
 * it, publishes it through TheManager and routes the shop's own close back to CloseMarket.
 */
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
    MainGarageManager* m = mg.get();
    if (!shop.get() || !m || MarketOpen()) return;
    // Only from the garage's own screen, where its BANK button is.
    if (m->currentMenu != "Garage" || !m->currentAltMenu.empty()) return;
    m->OpenMarket();
}

void GarageMarket::CloseMarket() {
    if (!MarketOpen()) return;
    if (MainGarageManager* m = mg.get()) m->CloseMarket();
}

void GarageMarket::Update() {
    const bool held = engine().controls().Held("shop");
    const bool down = held && !shopWas_;
    // Stored before the early return, so a key pressed while the shop holds the keys is not taken
    // for a new press afterwards.
    shopWas_ = held;
    MainGarageManager* m = mg.get();
    if (!m || ShopHoldsKeys()) return;
    if (down) OpenMarket();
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
    GameObject& shopObj = LoadUiLayout(engine, "diamond_shop", &canvas);
    ShopManager& shop = shopObj.AddComponent<ShopManager>();
    BindShop(shopObj, shop, OffersContentOf(engine));
    TheManager::shopManager = shop;
    TheManager::marketParent = shopObj;
    // The shop keeps a Ref, not a plain reference, so its close does nothing once the market is
    // gone.
    Ref<GarageMarket> self = market;
    shop.close = [self] {
        if (GarageMarket* m = self.get()) m->CloseMarket();
    };
    market.shop = shop;
    return market;
}

}  // namespace sl
