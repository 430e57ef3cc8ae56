/*
 * Schedules local reminders from a calendar of day offsets, drawing a random text for each. Start
 * prepares the channel, clears old notifications and queues PushNotification, which asks Calendar
 * for the entries that fit the current hour and turns each offset into a fire time. The text pools
 * and title must be in place by then, either set in the scene or read by LoadTexts. Without a
 * notification service these steps do nothing.
 */
#include "services/notification_control.h"

#include <cmath>
#include <ctime>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/json/json.h"
#include "platform/sdk/notification_service.h"

namespace sl {
namespace {

// Shared by CreateChannel and SendPush: the two must name the same channel, since Android does not
// show a notification posted to an unregistered one.
constexpr const char* kChannel = "default_channel";

NotificationService* Service(Engine& e) {
    return e.GetSystem<NotificationService>();
}

// `base` (an epoch time at 08:00 local) plus `days`, whole days by the calendar so that a
// change of daylight saving time keeps the hour.
double AddDays(const std::tm& base, double days) {
    std::tm t = base;
    double whole = std::floor(days);
    // The day may run past the end of the month, as in 31 + 1; mktime normalises it into the next
    // month.
    t.tm_mday += int(whole);
    // Makes mktime work out daylight saving for the target date instead of keeping today's
    // setting.
    t.tm_isdst = -1;
    // The fraction is added as plain seconds after the calendar step. For 1.167 that is tomorrow
    // at 08:00 plus 0.167 * 86400 = 14428.8 s, about 12:00:29; a fraction of 0.5 gives 20:00.
    return double(std::mktime(&t)) + (days - whole) * 86400.0;
}

}  // namespace

void MyNotification::CreateChannel(Engine& engine) {
    if (NotificationService* s = Service(engine))
        s->RegisterChannel({kChannel, "Default Channel", "Generic notifications", 3});
}

void MyNotification::CancelAll(Engine& engine) {
    if (NotificationService* s = Service(engine)) s->CancelAll();
}

void MyNotification::SendPush(Engine& engine, const std::string& title, const std::string& des,
                              double fireTime, const std::string& id) {
    if (NotificationService* s = Service(engine))
        s->Schedule({title, des, "smallicon", "largeicon", id, kChannel, fireTime});
}

// Depends only on the hour passed in. It returns 29 entries before 09:00, 28 from 09:00 to 14:59
// and 27 later in the day; there is no same-day morning entry at any hour.
std::vector<NotificationControl::Reminder> NotificationControl::Calendar(int h) {
    std::vector<Reminder> out;
    // The same day: noon and evening before 09:00, the evening alone until 14:59. Each
    // reminder keeps one id whatever the hour ("d0-2" is always the evening).
    if (h < 9) {
        out.push_back({Pool::Noon, 0.167, "d0-1"});
        out.push_back({Pool::Evening, 0.5, "d0-2"});
    } else if (h <= 14) {
        out.push_back({Pool::Evening, 0.5, "d0-2"});
    }
    static const Reminder later[] = {
        {Pool::Morning, 1, "d1"},   {Pool::Noon, 1.167, "d1-1"},   {Pool::Evening, 1.5, "d1-2"},
        {Pool::Morning, 2, "d2"},   {Pool::Morning, 3, "d3"},      {Pool::Morning, 5, "d5"},
        {Pool::Morning, 7, "d7"},   {Pool::Noon, 7.167, "d7-1"},   {Pool::Evening, 7.5, "d7-2"},
        {Pool::Morning, 14, "d14"}, {Pool::Noon, 14.167, "d14-1"}, {Pool::Evening, 14.5, "d14-2"},
        {Pool::Morning, 21, "d21"}, {Pool::Noon, 21.167, "d21-1"}, {Pool::Evening, 21.5, "d21-2"},
        {Pool::Morning, 30, "d30"}, {Pool::Noon, 30.167, "d30-1"}, {Pool::Evening, 30.5, "d30-2"},
        {Pool::Morning, 40, "d40"}, {Pool::Noon, 40.167, "d40-1"}, {Pool::Evening, 40.5, "d40-2"},
        {Pool::Morning, 50, "d50"}, {Pool::Noon, 50.167, "d50-1"}, {Pool::Evening, 50.5, "d50-2"},
        {Pool::Morning, 60, "d60"}, {Pool::Noon, 60.167, "d60-1"}, {Pool::Evening, 60.5, "d60-2"},
    };
    out.insert(out.end(), std::begin(later), std::end(later));
    return out;
}

void NotificationControl::Start() {
    MyNotification::CreateChannel(engine());
    // Must come before the new calendar is scheduled: PushNotification clears nothing itself, so
    // reminders from an earlier start would otherwise remain beside the new ones.
    MyNotification::CancelAll(engine());
    Invoke([this] { PushNotification(); }, 2.0f);  // scaled time
}

void NotificationControl::PushNotification() {
    NotificationService* s = Service(engine());
    if (!s) return;
    // The service's clock supplies the time, and one reading serves the whole pass, so the chosen
    // entries and their base day agree.
    std::time_t now = std::time_t(std::floor(s->now()));
    std::tm local{};
    localtime_r(&now, &local);
    std::tm base = local;
    base.tm_hour = 8;
    base.tm_min = 0;
    base.tm_sec = 0;
    for (const Reminder& r : Calendar(local.tm_hour)) {
        const std::vector<std::string>& pool = r.pool == Pool::Morning ? txt8h
                                               : r.pool == Pool::Noon  ? txt12h
                                                                       : txt20h;
        if (pool.empty()) {
            // No text to draw: this reminder is left out rather than sent blank.
            Log::Error(std::string("notifications: no text for ") + r.id + ", not scheduled");
            continue;
        }
        // Each reminder draws on its own, so the same text can turn up more than once. The check
        // above keeps the range from being empty.
        const std::string& text = pool[size_t(GlobalRandom().Range(0, int(pool.size())))];
        MyNotification::SendPush(engine(), productName, text, AddDays(base, r.days), r.id);
    }
}

void NotificationControl::PusNoti(const std::string& t, const std::string& d,
                                  const std::string& id) {
    NotificationService* s = Service(engine());
    if (!s) return;
    // The title always names the game, whatever is given.
    (void)t;
    // The fire time is the service's current time, so this one is due at once.
    MyNotification::SendPush(engine(), productName, d, s->now(), id);
}

// The fields are assigned one after another as they are read. If a later key fails, those already
// read keep their new values and the rest keep their old ones.
bool NotificationControl::LoadTexts(const std::string& file) {
    try {
        JsonReader r = JsonReader::FromFile(file);
        productName = r.Require<std::string>("title");
        txt8h = r.Require<std::vector<std::string>>("morning");
        txt12h = r.Require<std::vector<std::string>>("noon");
        txt20h = r.Require<std::vector<std::string>>("evening");
        return true;
    } catch (const JsonError& e) {
        Log::Error(std::string("notifications: ") + e.what());
        return false;
    }
}

void NotificationControl::DescribeActions(ActionList& a) const {
    a.Add("PushNotification", &NotificationControl::PushNotification);
}

}  // namespace sl
