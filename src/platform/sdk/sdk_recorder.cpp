/*
 * Keeps records in the order they were added, with one mutex held for each access so that a thread
 * can add while another reads or counts.
 */
#include "platform/sdk/sdk_recorder.h"

namespace sl {

void SdkRecorder::Add(SdkRecord r) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(r));
}

std::vector<SdkRecord> SdkRecorder::Records() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so later Add or Clear calls don't affect the
    // caller's list.
    return records_;
}

size_t SdkRecorder::Count(std::string_view network, std::string_view type, std::string_view name,
                          std::string_view unit) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const SdkRecord& r : records_) {
        if (!network.empty() && r.network != network) continue;
        if (!type.empty() && r.type != type) continue;
        if (!name.empty() && r.name != name) continue;
        if (!unit.empty() && r.unit != unit) continue;
        ++n;
    }
    return n;
}

void SdkRecorder::Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace sl
