#include "services/scene_services.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "services/firebase_ctrl.h"
#include "services/notification_control.h"
#include "services/storage_permission.h"

namespace sl {

GameObject& AddGarageServices(Engine& engine) {
    GameObject& obj = engine.CreateObject("GarageServices");
    // The garage starts the play time as its scene starts.
    obj.AddComponent<FirebaseCtrl>().startTimeWithScene = true;
    NotificationControl& n = obj.AddComponent<NotificationControl>();
    n.LoadTexts((engine.resources().dataDir() / "services" / "notifications.json").string());
    CheckPermission& permission = BuildPermissionPanel(engine, obj);
    // The garage's own controls stay out of reach while the panel locks it.
    if (GameObject* menu = engine.Find("GarageMenu"))
        permission.mainButtonsParent = Ref<GameObject>(menu);
    return obj;
}

}  // namespace sl
