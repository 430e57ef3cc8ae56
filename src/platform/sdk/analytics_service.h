#pragma once
// Stand-ins for the analytics and attribution services. Both are fire-and-forget; each keeps
// what it was sent, in order, and writes it as JSON lines into the save folder, one file per
// service, one event per line with its time (real seconds of the run's clock):
//
//   analytics.jsonl    {"t":12.5,"event":"ad_impression","params":{"ad_platform":"admob_sdk",...}}
//                      {"t":12.5,"user_property":"count_repair_car","value":"3"}
//   attribution.jsonl  {"t":12.5,"ad_revenue":{"source":"admob_sdk","revenue":0.0025,...}}
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace sl {

struct AnalyticsParam {
    std::string name;
    std::variant<std::string, double, int64_t> value;
};

// One line of a service's file, as written.
using ServiceLine = nlohmann::ordered_json;

class JsonLinesLog {
  public:
    JsonLinesLog(Engine& engine, std::filesystem::path file);
    void Add(ServiceLine line);  // adds "t" first
    std::vector<ServiceLine> Lines() const;
    const std::filesystem::path& file() const { return file_; }

  private:
    Engine& engine_;
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<ServiceLine> lines_;
    std::ofstream out_;
    bool reported_ = false;
};

class AnalyticsService : public EngineSystem {
  public:
    AnalyticsService(Engine& engine, const std::filesystem::path& saveDir);
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params);
    void SetUserProperty(const std::string& name, const std::string& value);
    std::vector<ServiceLine> Lines() const { return log_.Lines(); }
    const std::filesystem::path& file() const { return log_.file(); }

  private:
    JsonLinesLog log_;
};

struct AdRevenueRecord {
    std::string source;
    double revenue = 0;
    std::string currency = "USD";
    std::string network, unit, placement;
};

class AttributionService : public EngineSystem {
  public:
    AttributionService(Engine& engine, const std::filesystem::path& saveDir);
    void TrackAdRevenue(const AdRevenueRecord& r);
    std::vector<ServiceLine> Lines() const { return log_.Lines(); }

  private:
    JsonLinesLog log_;
};

}  // namespace sl
