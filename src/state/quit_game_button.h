#pragma once
// Ends the application.
#include "platform/core/component.h"

namespace sl {

class QuitGameButton : public Component {
  public:
    void OnClick();
    void DescribeActions(ActionList& a) const override;
};

}  // namespace sl
