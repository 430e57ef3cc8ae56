/*
 * Loads the free-roam scene in the constructor and caches raw pointers to its reward objects, so a
 * derived test can call them directly. The gift pointer is null without a menu controller and the
 * shop pointer when TheManager holds none, so tests assert them first.
 */
#pragma once
// Free roam built whole from a fresh save, for the rewards' tests.
#include <gtest/gtest.h>

#include "freeroam/freeroam_offers.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "offers/car_offer.h"
#include "offers/gift_ctrl.h"
#include "offers/shop_manager.h"
#include "platform/core/game_object.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"

namespace sl {

class OffersScene : public FreeroamScene {
  protected:
    OffersScene() {
        LoadFreeroam(0.3f);
        gpm = engine.FindObjectOfType<GamePlayManager>();
        gift = mc ? mc->giftCtrl.get() : nullptr;
        shop = TheManager::shopManager.get();
        offers = engine.FindObjectOfType<FreeroamOffers>();
    }
    GamePlayManager* gpm = nullptr;
    GiftCtrl* gift = nullptr;
    ShopManager* shop = nullptr;
    FreeroamOffers* offers = nullptr;
};

}  // namespace sl
