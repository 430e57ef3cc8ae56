/*
 * Keeps a list of channels and a list of scheduled notifications, logging calls as JSON lines as
 * it goes. Schedule adds to the pending list and CancelAll empties it. When toasts are on,
 * OnEndOfFrame compares the list with the replaceable clock `now` and moves what is due onto the
 * screen.
 */
#include "platform/sdk/notification_service.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/sdk/toast.h"

namespace sl {

// Rounds before converting, so 59.6 becomes second 60 rather than 59.
std::string LocalTimeText(double epochSeconds) {
    std::time_t t = std::time_t(std::llround(epochSeconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// An empty save folder hands the log an empty path, not a bare file name that would land in the
// working directory.
NotificationService::NotificationService(Engine& engine, const std::filesystem::path& saveDir,
                                         bool toasts)
    : engine_(engine),
      log_(engine, saveDir.empty() ? std::filesystem::path() : saveDir / "notifications.jsonl"),
      toasts_(toasts) {
    now = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

void NotificationService::RegisterChannel(const NotificationChannel& c) {
    for (NotificationChannel& e : channels_)
        if (e.id == c.id) {
            // A known id is overwritten in place and returns before the log line, so the list
            // holds one entry per id.
            e = c;
            return;
        }
    channels_.push_back(c);
    log_.Add(ServiceLine{{"call", "register_channel"},
                         {"id", c.id},
                         {"name", c.name},
                         {"description", c.description},
                         {"importance", c.importance}});
}

void NotificationService::CancelAll() {
    pending_.clear();
    log_.Add(ServiceLine{{"call", "cancel_all"}});
}

void NotificationService::Schedule(const ScheduledNotification& n) {
    pending_.push_back(n);
    log_.Add(ServiceLine{{"call", "schedule"},
                         {"id", n.intentData},
                         {"title", n.title},
                         {"text", n.text},
                         {"fireTime", LocalTimeText(n.fireTime)},
                         {"channel", n.channel}});
}

void NotificationService::OnEndOfFrame(Engine& engine) {
    // The calendar is checked on frame counts divisible by 60, so a toast can come up to 60 frames
    // after its time.
    if (!toasts_ || pending_.empty() || engine.time().frameCount % 60 != 0) return;
    double t = now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->fireTime <= t) {
            ShowPlatformToast(engine_, it->title + ": " + it->text);
            // erase returns the following element; advancing as well would skip one.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sl
