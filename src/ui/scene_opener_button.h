#pragma once
// A button that leaves the scene through the loading scene, one real second after the press.
#include <string>

#include "platform/core/component.h"

namespace sl {

class SceneOpenerButton : public Component {
  public:
    std::string sceneName;  // the scene the button opens

    void OnClick();
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence OpenLater();
};

}  // namespace sl
