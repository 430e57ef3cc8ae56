// Replay files (replays/*.slreplay in the save, or any file given to --replay)
#include <vector>

#include "fuzz_support.h"
#include "replay/replay_file.h"

namespace {

// Whatever was read writes back into a file that reads the same.
void Check(const uint8_t* data, size_t size) {
    sl::Replay r;
    std::string error;
    if (!sl::DecodeReplay(data, size, r, error)) {
        if (error.empty()) sl::fuzz::Broken("a refused replay without a message");
        return;
    }
    const std::vector<uint8_t> again = sl::EncodeReplay(r);
    sl::Replay back;
    if (!sl::DecodeReplay(again.data(), again.size(), back, error))
        sl::fuzz::Broken("a replay read from a file does not read back once written");
    if (back.frames != r.frames || back.steps.size() != r.steps.size() || back.marks != r.marks ||
        back.checkpoints != r.checkpoints || back.poses.samples.size() != r.poses.samples.size() ||
        back.course != r.course || back.poseBase != r.poseBase ||
        back.session.controls != r.session.controls ||
        back.session.pointers != r.session.pointers ||
        back.session.prefs.size() != r.session.prefs.size() ||
        back.session.newBests != r.session.newBests || back.challenge.kind != r.challenge.kind ||
        back.challenge.level != r.challenge.level ||
        back.challenge.runFrame != r.challenge.runFrame)
        sl::fuzz::Broken("a replay changed on its way through a file");
    // A ghost asks for poses anywhere along the run, and beyond it.
    for (double step : {-1.0, 0.0, 2.5, 1e9}) (void)r.poses.At(step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    Check(data, size);
    // The checksum stops almost every mutation at the door; with it made right, the fields
    // behind it are read too.
    if (size > 8) {
        std::vector<uint8_t> fixed(data, data + size);
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i + 8 < size; ++i) h = (h ^ fixed[i]) * 1099511628211ull;
        for (int i = 0; i < 8; ++i) fixed[size - 8 + size_t(i)] = uint8_t(h >> (8 * i));
        Check(fixed.data(), fixed.size());
    }
    return 0;
}
