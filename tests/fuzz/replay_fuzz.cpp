// Replay files (replays/*.slreplay in the save, or any file given to --replay)
#include "fuzz_support.h"
#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    sl::Replay r;
    std::string error;
    if (!sl::DecodeReplay(data, size, r, error)) {
        if (error.empty()) sl::fuzz::Broken("a refused replay without a message");
        return 0;
    }
    // What was read writes back into a file that reads the same.
    const std::vector<uint8_t> again = sl::EncodeReplay(r);
    sl::Replay back;
    if (!sl::DecodeReplay(again.data(), again.size(), back, error))
        sl::fuzz::Broken("a replay read from a file does not read back once written");
    if (back.frames != r.frames || back.steps.size() != r.steps.size() || back.marks != r.marks ||
        back.checkpoints != r.checkpoints || back.poses.samples.size() != r.poses.samples.size() ||
        back.course != r.course)
        sl::fuzz::Broken("a replay changed on its way through a file");
    // A ghost asks for poses anywhere along the run, and beyond it.
    for (double step : {-1.0, 0.0, 2.5, 1e9}) (void)r.poses.At(step);
    return 0;
}
