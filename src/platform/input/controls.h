#pragma once
// Named game controls ("gas", "brake", "steer", "handbrake", "nitro", ...): the one place where
// device input, scenario scripts and computer drivers meet the game. A value holds until it is
// set again, as a held key would.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class Controls {
  public:
    void Set(std::string_view name, float value) { values_[std::string(name)] = value; }
    float Get(std::string_view name) const {
        auto it = values_.find(name);
        return it == values_.end() ? 0.0f : it->second;
    }
    bool Held(std::string_view name) const { return Get(name) > 0.5f; }
    void Clear() { values_.clear(); }
    const std::map<std::string, float, std::less<>>& All() const { return values_; }

  private:
    std::map<std::string, float, std::less<>> values_;
};

}  // namespace sl
