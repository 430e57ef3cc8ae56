#pragma once
// Stand-in for the device's local notifications: channels, cancel-all and scheduled
// notifications at a local date and time. It records what it was asked in the save folder
// (notifications.jsonl, one line per call), keeps the pending calendar for tests, and on the
// desktop shows a notification that falls due during play as a toast.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdk/analytics_service.h"

namespace sl {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 3;  // 0..4
};

struct ScheduledNotification {
    std::string title, text, smallIcon, largeIcon, intentData, channel;
    double fireTime = 0;  // seconds since the epoch
};

class NotificationService : public EngineSystem {
  public:
    NotificationService(Engine& engine, const std::filesystem::path& saveDir, bool toasts);

    void RegisterChannel(const NotificationChannel& c);
    void CancelAll();
    void Schedule(const ScheduledNotification& n);

    const std::vector<ScheduledNotification>& Pending() const { return pending_; }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }
    std::vector<ServiceLine> Lines() const { return log_.Lines(); }

    // The device clock, seconds since the epoch; tests set their own.
    std::function<double()> now;

    void OnEndOfFrame(Engine& engine) override;

  private:
    Engine& engine_;
    JsonLinesLog log_;
    bool toasts_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> pending_;
};

// "2026-12-26T08:00:00" in local time, to the nearest second.
std::string LocalTimeText(double epochSeconds);

}  // namespace sl
