// The in-memory backend: the store's mirror already is the whole store, so there is nothing to
// load and every commit succeeds at once.
#include "platform/store/store_backend.h"

namespace sl::detail {
namespace {

class MemoryBackend final : public StoreBackend {
  public:
    std::vector<PrefEntry> LoadAll() override { return {}; }
    void Put(const PrefEntry&) override {}
    void Erase(std::string_view) override {}
};

}  // namespace

std::unique_ptr<StoreBackend> MakeMemoryBackend() {
    return std::make_unique<MemoryBackend>();
}

}  // namespace sl::detail
