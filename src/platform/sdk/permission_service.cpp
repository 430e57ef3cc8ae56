/*
 * Answers permission requests from a configured reply and remembers what was granted. Request
 * settles each name in turn and posts one callback per name to the main queue; IsGranted and
 * StorageReadable read the resulting set.
 */
#include "platform/sdk/permission_service.h"

namespace sl {

PermissionService::PermissionService(Engine& engine, SandboxPermission a, bool storageReadable)
    : answer(a), storageReadableWithout(storageReadable), engine_(engine) {}

bool PermissionService::IsGranted(const std::string& permission) const {
    return granted_.count(permission) > 0;
}

bool PermissionService::StorageReadable() const {
    return storageReadableWithout || IsGranted(kReadStorage);
}

void PermissionService::Request(const std::vector<std::string>& permissions,
                                std::function<void(const std::string&)> granted,
                                std::function<void(const std::string&)> denied) {
    for (const std::string& p : permissions) {
        bool yes = IsGranted(p);
        if (!yes && !refusedForever_) {
            ++dialogsShown;
            yes = answer == SandboxPermission::Granted;
            // One flag covers all names: asking for two new permissions under DeniedForever counts
            // one dialog, and both are denied.
            if (answer == SandboxPermission::DeniedForever) refusedForever_ = true;
        }
        if (yes) granted_.insert(p);
        auto& fn = yes ? granted : denied;
        // Copies the callback and the name, since the references die when Request returns.
        if (fn) engine_.mainQueue().Post([fn, p] { fn(p); });
    }
}

}  // namespace sl
