#pragma once
// Stand-in for the device's runtime permissions: whether a permission is granted, and a
// request with granted / denied callbacks (raised on the main thread, the next frame). What
// the player answers comes from the sandbox profile: granted, denied (asked each time) or
// denied forever (never asked again). Whether the game's packaged files can be read without
// the permission is a profile switch too.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdk/sandbox_profile.h"

namespace sl {

class PermissionService : public EngineSystem {
  public:
    PermissionService(Engine& engine, SandboxPermission answer, bool storageReadable);

    bool IsGranted(const std::string& permission) const;
    void Request(const std::vector<std::string>& permissions,
                 std::function<void(const std::string&)> granted,
                 std::function<void(const std::string&)> denied);
    // The packaged files can be read: always on a device that allows it, else once the
    // storage permission is granted.
    bool StorageReadable() const;

    int dialogsShown = 0;  // how often the player was asked
    SandboxPermission answer;
    bool storageReadableWithout;

    static constexpr const char* kReadStorage = "android.permission.READ_EXTERNAL_STORAGE";

  private:
    Engine& engine_;
    std::set<std::string> granted_;
    bool refusedForever_ = false;
};

}  // namespace sl
