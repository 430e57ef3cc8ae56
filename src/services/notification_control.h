#pragma once
// Local reminder notifications. Each time its scene starts, the game clears its pending
// notifications and, 2 s later, schedules a fixed calendar over the next 60 days at 08:00,
// about 12:00 and 20:00 local time, each with a text drawn from the pool of its time of day.
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sl {

class Engine;

// The thin wrapper over the device's notification service.
namespace MyNotification {
void CreateChannel(Engine& engine);
void CancelAll(Engine& engine);
// Schedules one notification at `fireTime` (seconds since the epoch); `id` is its intent data.
void SendPush(Engine& engine, const std::string& title, const std::string& des, double fireTime,
              const std::string& id);
}  // namespace MyNotification

class NotificationControl : public Component {
  public:
    // Set in the scene (the pools of assets/services/notifications.json).
    std::string productName = "Streetline";
    std::vector<std::string> txt8h, txt12h, txt20h;

    // One entry of the calendar: the pool, days after today's 08:00, the reminder's id.
    enum class Pool { Morning, Noon, Evening };
    struct Reminder {
        Pool pool;
        double days;
        const char* id;
    };
    // The reminders of a scene start at this local hour (it decides the same-day ones).
    static std::vector<Reminder> Calendar(int localHour);

    void PushNotification();
    void PusNoti(const std::string& t, const std::string& d, const std::string& id);
    // Reads the pools and the title from a file like assets/services/notifications.json;
    // returns false (with an error line naming the file) when it cannot.
    bool LoadTexts(const std::string& file);

    void Start() override;
    void DescribeActions(ActionList& a) const override;
};

}  // namespace sl
