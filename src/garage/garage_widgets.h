#pragma once
// The garage's small components: the sliding button groups, the performance dashboard, the
// orbit camera, the stance and rim-size controls, the rim and vinyl lists and their items, the
// selector arrows and the metal presets. The colour setter and the carousels have their own
// headers.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"
#include "platform/ui/pointer.h"

namespace sl {

class Animator;
class Image;
class Text;
class Slider;
class MainGarageManager;
class RectTransform;

// A group of buttons that slide in from below one after the other and out together.
class ItemUpgrade : public Component {
  public:
    void MoveUp(int i);
    void MoveDown(int i);
};

class AnimUpgradeCtrl : public Component {
  public:
    static constexpr float kOffset = 600;        // canvas units below the rest place
    static constexpr float kMoveSeconds = 0.2f;  // scaled time
    static constexpr float kStagger = 0.1f;      // scaled time between two items
    std::vector<Ref<ItemUpgrade>> item;

    void Open();
    void Close();
    void Desable();
    // Whether the group takes presses (the garage turns that off while it slides away).
    void SetTakesTouches(bool on);
    // Closes the group and stops it taking touches while a sub-menu of it is open.
    void CloseAndLock() {
        Close();
        SetTakesTouches(false);
    }
    // Every direct child of the group's object becomes an item, in child order.
    void CollectItems();

  private:
    InvokeHandle desable_;
};

// The performance read-outs: their animator plays "Close", "MainToUpgrade" and "UpgradeToMain".
class PerformanceBarsCtrl : public Component {
  public:
    Ref<Animator> anim;
    void Close();
    void OpenMainToUpgrade();
    void OpenUpgradeToMain();
    void Disable();
    void Show();
    void DescribeActions(ActionList& a) const override;
};

// Turns a pivot by the player's drag (yaw and pitch); `reset` returns it to rest smoothly.
class CameraRotateAroundObject : public Component {
  public:
    Ref<GameObject> pivot;
    float degreesPerUnit = 0.15f;  // per canvas unit of drag
    float minPitch = -5, maxPitch = 30;
    float inertiaDamping = 6;  // 1/s
    bool reset = false;

    void Drag(Vec2 delta);
    void EndDrag();
    void Update() override;
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    void VisitFields(FieldVisitor& v) const override;

  private:
    float yaw_ = 0, pitch_ = 0;
    Vec2 velocity_{0, 0};  // degrees per second after a release
    Vec2 lastDelta_{0, 0};
    bool dragging_ = false;
};

// The stance sliders: camber and ride height previewed live while the panel is shown.
class TuningStanceSetter : public Component {
  public:
    Ref<Slider> camberSlider, heightSlider;
    Ref<Text> camberLabel, heightLabel;
    float camberValue = 0, heightValue = 0.12f;
    float camberMultiplier = 10;  // degrees at the slider's end

    // The sliders at the car's present stance (the front-left wheel's).
    void UpdateSliders();
    void UpdateLabels();
    void Update() override;
};

// The rim-size slider: seven stops, snapped when released.
class RimSizeParentCtrl : public Component {
  public:
    Ref<MainGarageManager> mgm;
    Ref<Slider> rimSizeSlider;
    Ref<Text> sizeLabel;
    int countOfRimSize = 3;
    int x = 3;  // the snapped level

    void Open();
    void Close();
    void Disable();
    void PointUpSlider();
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool shown_ = false;
    float restX_ = 0;  // the panel's place in the layout; it slides in from 500 to its left
    bool haveRest_ = false;
};

// One entry of a rim or vinyl list: a button with an id and a lock marker.
class ListItem : public Component {
  public:
    Ref<class ItemListCtrl> list;
    int id = 0;
    std::string itemID;  // rim id or vinyl name
    Ref<GameObject> lockObj;
    void ClickMe();
    void OpenItem(int i, float fromX);
    void DescribeActions(ActionList& a) const override;
};

// A scrolling list of items under a scroll list's content, with a selection frame.
class ItemListCtrl : public Component {
  public:
    static constexpr float kItemStep = 159;  // canvas units between two items
    // How many items the list's rectangle shows whole.
    int VisibleItems() const;
    Ref<MainGarageManager> mgm;
    std::vector<Ref<ListItem>> items;
    Ref<GameObject> selectRect;
    Ref<RectTransform> content;
    int index = 0;

    void SelectItem(int id);
    // Moves the frame (and the window) onto item `id` without choosing it again.
    void Frame(int id);
    // Frames item `index`, scrolls a window of six items around it and slides them in.
    void ShowWindow(float fromX);
    void Hide();
    virtual void Chosen(int id) = 0;
    void DescribeActions(ActionList& a) const override;
};

class ScrollRimsCtrl : public ItemListCtrl {
  public:
    void Open();
    void Chosen(int id) override;
};

// The vinyl lists; one class serves the three families.
class VinylListCtrl : public ItemListCtrl {
  public:
    std::string family;  // "Plain", "Colorful", "Camouflage"
    void Open();
    void Chosen(int id) override;
};

// The up and down arrows that step rims, textures and body parts.
class PartSelector : public Component {
  public:
    Ref<MainGarageManager> mgm;
    bool arrayUp = false, arrayDown = false;
    void OnClick();
    void DescribeActions(ActionList& a) const override;
};

// One metal preset: its colour, metalness and price multiplier.
class MetallicButton : public Component {
  public:
    Ref<MainGarageManager> mgm;
    Color metallicColor = Color::White();
    float metallic = 1;
    int32_t priceMultiplier = 1;
    void OnClick();
    void DescribeActions(ActionList& a) const override;
};

// A "?" button: shows the help popup with its own explanation.
class QuestionMarkButton : public Component {
  public:
    std::string explanation;
    Ref<GameObject> questionParent;
    Ref<Text> questionLabel;
    void OnClick();
    void DescribeActions(ActionList& a) const override;
};

}  // namespace sl
