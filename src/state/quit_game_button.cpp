/*
 * Asks the engine to quit when the action registered as "OnClick" runs.
 */
#include "state/quit_game_button.h"

#include "platform/core/engine.h"

namespace sl {

void QuitGameButton::OnClick() {
    engine().Quit();
}

void QuitGameButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &QuitGameButton::OnClick);
}

}  // namespace sl
