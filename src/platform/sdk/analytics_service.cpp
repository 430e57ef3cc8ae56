/*
 * Turns analytics and ad-revenue calls into JSON objects and appends them to a log per service,
 * held in memory and mirrored to a file when there is a save folder. The services only build the
 * object; JsonLinesLog stamps the time, writes the line and stores it. One mutex covers file and
 * memory together, so both keep the same order.
 */
#include "platform/sdk/analytics_service.h"

#include "platform/core/log.h"

namespace sl {

JsonLinesLog::JsonLinesLog(Engine& engine, std::filesystem::path file)
    : engine_(engine), file_(std::move(file)) {
    // With no path the log lives in memory only, and no error is reported.
    if (file_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // A new run starts a new file: the file tells one run's story.
    out_.open(file_, std::ios::trunc);
    if (!out_) {
        Log::Error("cannot write " + file_.string() + "; events are kept in memory only");
        reported_ = true;
    }
}

void JsonLinesLog::Add(ServiceLine line) {
    // Copied into a new object because ordered JSON keeps insertion order, which puts "t" first.
    // The line must be a JSON object, since key() throws on other values.
    ServiceLine full;
    full["t"] = engine_.time().unscaledTime;
    for (auto it = line.begin(); it != line.end(); ++it) full[it.key()] = it.value();
    std::lock_guard lock(mutex_);
    if (out_.is_open()) {
        out_ << full.dump() << '\n';
        out_.flush();
        // A failed stream stays failed, so the flag keeps later lines from logging the error
        // again.
        if (!out_ && !reported_) {
            reported_ = true;
            Log::Error("writing " + file_.string() + " failed; events are kept in memory only");
        }
    }
    lines_.push_back(std::move(full));
}

std::vector<ServiceLine> JsonLinesLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

namespace {
// An empty folder must stay empty: joined to the name, it would give a file in the working
// directory.
std::filesystem::path In(const std::filesystem::path& dir, const char* name) {
    return dir.empty() ? std::filesystem::path() : dir / name;
}
}  // namespace

AnalyticsService::AnalyticsService(Engine& engine, const std::filesystem::path& saveDir)
    : log_(engine, In(saveDir, "analytics.jsonl")) {}

void AnalyticsService::LogEvent(const std::string& name) {
    log_.Add(ServiceLine{{"event", name}});
}

void AnalyticsService::LogEvent(const std::string& name,
                                const std::vector<AnalyticsParam>& params) {
    // Made an object explicitly so that an empty list is written as {} and not null.
    ServiceLine p = ServiceLine::object();
    for (const AnalyticsParam& a : params)
        std::visit([&](const auto& v) { p[a.name] = v; }, a.value);
    log_.Add(ServiceLine{{"event", name}, {"params", p}});
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
    log_.Add(ServiceLine{{"user_property", name}, {"value", value}});
}

AttributionService::AttributionService(Engine& engine, const std::filesystem::path& saveDir)
    : log_(engine, In(saveDir, "attribution.jsonl")) {}

void AttributionService::TrackAdRevenue(const AdRevenueRecord& r) {
    ServiceLine rec{{"source", r.source},   {"revenue", r.revenue}, {"currency", r.currency},
                    {"network", r.network}, {"unit", r.unit},       {"placement", r.placement}};
    log_.Add(ServiceLine{{"ad_revenue", rec}});
}

}  // namespace sl
