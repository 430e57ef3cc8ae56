#include "services/scene_services.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "services/firebase_ctrl.h"
#include "services/notification_control.h"

namespace sl {

GameObject& AddGarageServices(Engine& engine) {
    GameObject& obj = engine.CreateObject("GarageServices");
    // The garage starts the play time as its scene starts.
    obj.AddComponent<FirebaseCtrl>().startTimeWithScene = true;
    NotificationControl& n = obj.AddComponent<NotificationControl>();
    n.LoadTexts((engine.resources().dataDir() / "services" / "notifications.json").string());
    return obj;
}

}  // namespace sl
