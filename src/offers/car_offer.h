#pragma once
// The car offer made in free roam after a challenge: a car the player can already pay for in
// cash and does not own yet, shown turning slowly in a popup with a buy and a no button. The
// rule that picks it and the preview car live here; the free-roam controller decides when to
// ask (GamePlayManager::CheckSuggestCar, MenuController::CallSuggestCar).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "state/drive_mode.h"

namespace sl {

class Animator;
class Camera;
class Engine;
class GameObject;
class PreferenceStore;
class RectTransform;
class Text;
struct StockCarData;

// The cars that may be offered, in catalogue order: priced in one of `currencies` (the content
// says cash), not owned (the car's own key is not 1) and priced at most `cash`.
std::vector<std::shared_ptr<const StockCarData>> OfferCandidates(
    const std::vector<std::shared_ptr<const StockCarData>>& catalogue, const PreferenceStore& prefs,
    int32_t cash, const std::vector<Money>& currencies = {Money::cash});

// The stock data of every car of the catalogue, as registered with the engine's resources (no
// car is built for it).
std::vector<std::shared_ptr<const StockCarData>> CarCatalogue(Engine& engine);

// A display copy of `car` as `anchor`'s child: nothing on it drives, collides, sounds or writes
// to the save; it wears the car's stock rims, tires and colour on paint of its own, so the
// player's car keeps its look. Null (with the reason in the log) when it cannot be built.
GameObject* BuildPreviewCar(Engine& engine, const StockCarData& car, GameObject& anchor);

// The offer's popup. It shows after a moment, runs the world in slow motion while it is up,
// turns the preview camera's pivot in real time, and closes by either button; closing hands
// the time scale back only when nothing else changed it meanwhile.
class SuggestCarCtrl : public Component {
  public:
    static constexpr float kCloseSeconds = 0.55f;  // the close animation, scaled seconds
    float appearDelay = 1;                         // scaled seconds after Open
    float slowMotion = 0.2f;                       // the world's time scale behind the popup
    float turnDegrees = -50;                       // the preview's turn, per real second

    Ref<GameObject> popup;  // the panel with the picture and both buttons
    Ref<Animator> anim;
    Ref<Camera> cam;             // the preview camera, enabled only while the popup is up
    Ref<GameObject> camTrs;      // its pivot
    Ref<RectTransform> picture;  // the popup's window onto the preview camera
    Ref<Text> carNameLabel, priceLabel;
    bool isBuy = false;

    // What the popup needs from the scene: the offered car's id, destroying the preview car,
    // whether an appearance must wait (a challenge starting, the game paused), and going to
    // the garage to show the bought car.
    std::function<std::string()> offeredCarID;
    std::function<void()> destroyCar;
    std::function<bool()> blocked;
    std::function<void()> withdrawn;  // an offer that never appeared (blocked at its moment)
    std::function<void(const std::string& carId)> buy;

    // The offered car's name and cash price on the popup.
    void SetOffer(const std::string& carName, int32_t price);
    // Shows the popup after appearDelay; nothing when it is already opening or shown.
    void Open();
    void No();
    void BuyNow();
    // Closes as declined, at once, without the animation (the offer was withdrawn).
    void Withdraw();

    bool Shown() const;    // up, or on its way up
    bool Visible() const;  // up on screen
    bool Closing() const { return closing_; }

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void FitCameraToPicture();
    Sequence AppearLater();
    Sequence CloseLater();
    void Appear();
    void Close();
    void Finish();

    SequenceHandle appear_, close_;
    bool opening_ = false, closing_ = false;
    float ourScale_ = -1;    // the time scale this popup set, while it is the one that set it
    float scaleBefore_ = 1;  // and what it was before
};

}  // namespace sl
