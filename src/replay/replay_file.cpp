/*
 * Turns a Replay into one checksummed block of bytes and back, and moves that block to and from
 * disk. EncodeReplay writes through Writer and DecodeReplay takes the same fields in the same
 * order through Reader, so a change to one side needs the same change on the other. Repeated
 * frames and controls are stored as runs, poses as second differences, and ordered frames and
 * steps as gaps. Decoding checks counts and values as they arrive and hands over the Replay once
 * the last byte is accounted for. PoseTrack::At separately reads a smooth pose out of the decoded
 * samples.
 */
#include "replay/replay_file.h"

#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace sl {

namespace {

constexpr char kMagic[4] = {'S', 'L', 'R', 'P'};
// Writer::Text cuts at this length, while Reader::Text refuses anything longer. It has to stay
// below 256 because the length is stored in one byte.
constexpr size_t kMaxText = 64;

// Xors each byte in and then multiplies, wrapping modulo 2^64, so the order of the bytes counts as
// well as their values. Both directions use it: other constants here would make existing files
// fail their checksum.
uint64_t Fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Appends values to out, low byte first. Floats go in as their bit patterns, so they come back
// exactly, signed zeros included.
class Writer {
  public:
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { Le(v, 2); }
    void U32(uint32_t v) { Le(v, 4); }
    void U64(uint64_t v) { Le(v, 8); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
    // 0x02: the low seven bits, 0x2C, with the top bit added, then 300 >> 7 = 2. Anything below
    // 128 takes one byte, and a full 64-bit value takes ten.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(uint8_t(v | 0x80));
            v >>= 7;
        }
        out.push_back(uint8_t(v));
    }
    // Up to 65535 bytes; the reader bounds it further.
    void LongText(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), 0xffff);
        U16(uint16_t(n));
        out.insert(out.end(), s.begin(), s.begin() + long(n));
    }
    // A length byte, then the text without a terminator. Longer text is cut by bytes, which may
    // fall inside a multi-byte character.
    void Text(const std::string& s) {
        U8(uint8_t(std::min(s.size(), kMaxText)));
        out.insert(out.end(), s.begin(), s.begin() + long(std::min(s.size(), kMaxText)));
    }

  private:
    // Shifting instead of copying memory keeps the file's byte order the same on any host.
    void Le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
};

// Reads what Writer wrote, from memory it does not own, so the bytes must outlive it. Failure
// sticks: after the first one ok stays false and numbers come back as zero. A caller may therefore
// read several fields in a row, but must look at ok before believing any of them.
class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok = true;
    std::string what;  // the first field that could not be read
    size_t left() const { return n_ - at_; }

    uint8_t U8(const char* field) { return uint8_t(Le(1, field)); }
    uint16_t U16(const char* field) { return uint16_t(Le(2, field)); }
    uint32_t U32(const char* field) { return uint32_t(Le(4, field)); }
    uint64_t U64(const char* field) { return Le(8, field); }
    float F32(const char* field) { return std::bit_cast<float>(U32(field)); }
    double F64(const char* field) { return std::bit_cast<double>(U64(field)); }
    uint64_t Var(const char* field) {
        uint64_t v = 0;
        // Ten bytes at most, at shifts 0 to 63. If the tenth still says that more follow, the loop
        // ends and the field fails, so a run of set top bits cannot keep it going.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8(field);
            if (!ok) return 0;
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(field);
        return 0;
    }
    std::string Text(const char* field) {
        const size_t n = U8(field);
        // Checked against the bytes left before the string is built from the raw pointer. An
        // impossible length fails the field instead of being shortened.
        if (!ok || n > kMaxText || n > left()) {
            Fail(field);
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), n);
        at_ += n;
        return s;
    }
    std::string LongText(const char* field, size_t max) {
        const size_t n = U16(field);
        if (!ok || n > max || n > left()) {
            Fail(field);
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), n);
        at_ += n;
        return s;
    }
    void Fail(const char* field) {
        // Keeps the name of the first field that failed; the failures that follow from it must not
        // replace it in the error message.
        if (ok) what = field;
        ok = false;
    }

  private:
    uint64_t Le(int n, const char* field) {
        // A short read consumes nothing and fails as a whole, so no partly filled number gets out.
        if (!ok || left() < size_t(n)) {
            Fail(field);
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(p_[at_ + i]) << (8 * i);
        at_ += size_t(n);
        return v;
    }
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

// Gear up is bit 0 and gear down bit 1. EncodeReplay shifts them by 5, which puts them at 0x20 and
// 0x40, where DecodeReplay looks for them.
uint8_t Flags(const DriverInput& d) {
    return uint8_t((d.gearUp ? 1 : 0) | (d.gearDown ? 2 : 0));
}

// Decides whether two steps can share one stored run. Bitwise comparison tells 0.0 from -0.0, and
// treats a NaN as equal to one with the same bits.
bool SameControls(const DriverInput& a, const DriverInput& b) {
    // Compared by bits: the replay must hand over exactly what the car was given.
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    return bits(a.throttle) == bits(b.throttle) && bits(a.brake) == bits(b.brake) &&
           bits(a.steer) == bits(b.steer) && bits(a.handbrake) == bits(b.handbrake) &&
           bits(a.nitro) == bits(b.nitro) && Flags(a) == Flags(b);
}

// Both ends are included. The isfinite test turns away infinities and NaN before the bounds are
// looked at.
bool InRange(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

// Refuses bytes below 0x20 and 0x7f. The cast matters where char is signed: without it the bytes
// of UTF-8 letters would be negative and count as control bytes. Empty text passes, so callers
// that need a name test for that themselves.
bool ValidText(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// Folds the sign into the lowest bit so that small changes either way give small numbers for Var:
// 0, -1, 1, -2 become 0, 1, 2, 3. A plain cast would turn -1 into a ten-byte value.
uint64_t ZigZag(int64_t v) {
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
// Undoes ZigZag: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
int64_t UnZigZag(uint64_t v) {
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

// Poses as whole numbers: centimetres, and quaternion parts in 1/4096 (a few hundredths of a
// degree).
constexpr double kPosePerMetre = 100;
constexpr int64_t kMaxPoseCm = 10'000'000;  // 100 km from the origin
constexpr double kRotationUnit = 4096;

// Gives x, y, z in centimetres, then the rotation as w, x, y, z: 12.34 m becomes 1234 and a part
// of 0.5 becomes 2048. WritePoses and ReadPoses depend on this order. Positions are clamped to the
// limit that ReadPoses enforces, so a car far away is stored at the edge and does not make the
// file unreadable.
std::array<int64_t, 7> Quantise(const PoseTrack::Pose& p, const Quat& previous) {
    Quat q = glm::normalize(p.rotation);
    // q and -q are one rotation; keep the one next to the last so the deltas stay small.
    if (glm::dot(q, previous) < 0) q = -q;
    std::array<int64_t, 7> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = std::clamp<int64_t>(std::llround(double(p.position[i]) * kPosePerMetre),
                                             -kMaxPoseCm, kMaxPoseCm);
    const float parts[4] = {q.w, q.x, q.y, q.z};
    for (int i = 0; i < 4; ++i) out[size_t(3 + i)] = std::llround(double(parts[i]) * kRotationUnit);
    return out;
}

// Each of the seven numbers as the change of its change: nearly zero while a car drives on
// smoothly, so most take a byte.
void WritePoses(Writer& w, const PoseTrack& track) {
    w.Var(track.samples.size());
    // Values and rates start at zero here and in ReadPoses; the two must agree or every later
    // sample is off.
    std::array<int64_t, 7> value{}, rate{};
    Quat previous(1, 0, 0, 0);
    for (const PoseTrack::Pose& p : track.samples) {
        const std::array<int64_t, 7> now = Quantise(p, previous);
        // Left in 1/4096 units without normalising, because Quantise uses just the sign of its dot
        // product with the next rotation.
        previous = Quat(float(now[3]), float(now[4]), float(now[5]), float(now[6]));
        // A mask of the numbers whose change changed, then those: a car on a steady line
        // costs a byte a sample.
        std::array<int64_t, 7> change{};
        uint8_t mask = 0;
        for (size_t k = 0; k < 7; ++k) {
            // For x at 100, 110, 120 and 135 cm the rates are 100, 10, 10 and 15 and the changes
            // 100, -90, 0 and 5. The third sample writes nothing for x beyond its clear mask bit.
            // The first sample goes through the same steps, as a change from zero.
            const int64_t newRate = now[k] - value[k];
            change[k] = newRate - rate[k];
            if (change[k] != 0) mask |= uint8_t(1 << k);
            rate[k] = newRate;
            value[k] = now[k];
        }
        // Seven numbers use bits 0 to 6; bit 7 stays clear, and the reader refuses a sample that
        // has it set.
        w.U8(mask);
        for (size_t k = 0; k < 7; ++k)
            if (mask & (1 << k)) w.Var(ZigZag(change[k]));
    }
}

// Returns false with why set when the data makes no sense, but true when the bytes run out,
// leaving that to rd.ok. The caller has to check both.
bool ReadPoses(Reader& rd, uint64_t maxSamples, PoseTrack& track, std::string& why) {
    const uint64_t count = rd.Var("pose count");
    if (!rd.ok) return true;  // reported as cut short by the caller
    // Has to come before the reserve, which would otherwise ask for as much memory as a damaged
    // count says.
    if (count > maxSamples) {
        why = "more poses than the run has steps for";
        return false;
    }
    track.samples.reserve(count);
    std::array<int64_t, 7> value{}, rate{};
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t mask = rd.U8("poses");
        if (!rd.ok) return true;
        if (mask >> 7) {
            why = "unknown pose bits";
            return false;
        }
        for (size_t k = 0; k < 7; ++k) {
            // A unit quaternion's part rounds to 4096 at most; the extra one leaves room for float
            // error. Two values within the limit differ by at most twice the limit, and two such
            // rates by at most four times, which is where the factors in the checks below come
            // from.
            const int64_t limit = k < 3 ? kMaxPoseCm : int64_t(kRotationUnit) + 1;
            const int64_t change = mask & (1 << k) ? UnZigZag(rd.Var("poses")) : 0;
            if (!rd.ok) return true;
            // Checked before adding, so nothing a file holds can overflow.
            if (change > 4 * limit || change < -4 * limit) {
                why = "a pose jumps out of range";
                return false;
            }
            rate[k] += change;
            value[k] += rate[k];
            if (rate[k] > 2 * limit || rate[k] < -2 * limit || value[k] > limit ||
                value[k] < -limit) {
                why = "a pose is out of range";
                return false;
            }
        }
        PoseTrack::Pose p;
        p.position =
            Vec3(float(double(value[0]) / kPosePerMetre), float(double(value[1]) / kPosePerMetre),
                 float(double(value[2]) / kPosePerMetre));
        Quat q(float(value[3] / kRotationUnit), float(value[4] / kRotationUnit),
               float(value[5] / kRotationUnit), float(value[6] / kRotationUnit));
        // A rounded unit quaternion keeps a length close to 1. This catches parts that are all
        // zero or nearly so, which cannot be normalised into a meaningful direction.
        if (glm::length(q) < 0.5f) {
            why = "a pose's rotation is not a rotation";
            return false;
        }
        p.rotation = glm::normalize(q);
        track.samples.push_back(p);
    }
    return true;
}

// Stores the part that only free-roam replays have. Entries go out in the order they are held,
// while ReadSession insists on strictly rising keys, so prefs must already be sorted and free of
// duplicates.
void WriteSession(Writer& w, const Replay& r) {
    const ReplaySession& s = r.session;
    w.Var(s.prefs.size());
    for (const PrefEntry& e : s.prefs) {
        w.LongText(e.key);
        w.U8(uint8_t(e.kind));
        switch (e.kind) {
            case PrefKind::Int:
                w.U32(uint32_t(e.intValue));
                break;
            case PrefKind::Float:
                w.F32(e.floatValue);
                break;
            case PrefKind::String:
                w.LongText(e.stringValue);
                break;
        }
    }
    w.F32(s.gameHour);
    w.U8(uint8_t(s.driveMode));
    w.U8(s.moneyLoaded ? 1 : 0);
    w.U32(uint32_t(s.cash));
    w.U32(uint32_t(s.diamond));
    w.Var(s.controlNames.size());
    for (const std::string& n : s.controlNames) w.Text(n);
    // Each change: the frames since the last change, the control and its value.
    w.Var(s.controls.size());
    uint64_t last = 0;
    for (const ReplaySession::Change& c : s.controls) {
        // Frames 10, 10 and 25 are stored as gaps 10, 0 and 15. The subtraction is unsigned, so
        // the changes must be in frame order; the pointers below follow the same rule.
        w.Var(c.frame - last);
        w.Var(c.name);
        w.F32(c.value);
        last = c.frame;
    }
    w.F32(s.screenWidth);
    w.F32(s.screenHeight);
    w.Var(s.pointers.size());
    // Pointer events count their gaps from frame zero again, not from the last control change.
    last = 0;
    for (const ReplaySession::Pointer& p : s.pointers) {
        w.Var(p.frame - last);
        w.U8(p.type);
        // Ids are signed, so they are folded first; an id of -1 then takes one byte.
        w.Var(ZigZag(p.id));
        w.F32(p.x);
        w.F32(p.y);
        last = p.frame;
    }
    w.Var(s.newBests.size());
    for (uint8_t b : s.newBests) w.U8(b);
    const ReplayChallenge& c = r.challenge;
    w.Text(c.kind);
    w.Text(c.number);
    w.U32(uint32_t(c.level));
    w.U8(uint8_t(c.result));
    w.Var(c.runFrame);
    w.U32(uint32_t(c.endCash));
}

// Follows the convention of ReadPoses: false with why for bad data, true with rd.ok cleared when
// the bytes run out. r.frames must be decoded before this is called, because the frame numbers and
// several counts are checked against it.
bool ReadSession(Reader& rd, Replay& r, std::string& why) {
    ReplaySession& s = r.session;
    const uint64_t prefCount = rd.Var("save entry count");
    if (!rd.ok) return true;
    if (prefCount > ReplaySession::kMaxPrefs) {
        why = "the save entry count is out of range";
        return false;
    }
    for (uint64_t i = 0; i < prefCount && rd.ok; ++i) {
        PrefEntry e;
        e.key = rd.LongText("save entry", ReplaySession::kMaxPrefText);
        const uint8_t kind = rd.U8("save entry");
        if (!rd.ok) return true;
        if (e.key.empty()) {
            why = "a save entry has no key";
            return false;
        }
        // Checked before the cast, so a number past String never becomes a PrefKind for which no
        // value would be read.
        if (kind > uint8_t(PrefKind::String)) {
            why = "a save entry of an unknown kind";
            return false;
        }
        e.kind = PrefKind(kind);
        if (e.kind == PrefKind::Int) e.intValue = int32_t(rd.U32("save entry"));
        if (e.kind == PrefKind::Float) e.floatValue = rd.F32("save entry");
        if (e.kind == PrefKind::String)
            e.stringValue = rd.LongText("save entry", ReplaySession::kMaxPrefText);
        // Strictly less, so one comparison with the previous entry catches both disorder and a
        // repeated key.
        if (!s.prefs.empty() && !(s.prefs.back().key < e.key)) {
            why = "the save entries are not in order or repeat a key";
            return false;
        }
        s.prefs.push_back(std::move(e));
    }
    s.gameHour = rd.F32("game hour");
    const uint8_t mode = rd.U8("drive mode");
    const uint8_t loaded = rd.U8("balances");
    s.cash = int32_t(rd.U32("balances"));
    s.diamond = int32_t(rd.U32("balances"));
    if (!rd.ok) return true;
    if (loaded > 1) {
        why = "unknown balances state";
        return false;
    }
    s.moneyLoaded = loaded == 1;
    if (!InRange(s.gameHour, 0, 24)) {
        why = "the game hour is out of range";
        return false;
    }
    if (mode > 3) {
        why = "unknown drive mode";
        return false;
    }
    s.driveMode = mode;
    const uint64_t nameCount = rd.Var("control names");
    if (!rd.ok) return true;
    if (nameCount > ReplaySession::kMaxControlNames) {
        why = "too many control names";
        return false;
    }
    for (uint64_t i = 0; i < nameCount && rd.ok; ++i) {
        std::string n = rd.Text("control name");
        if (rd.ok && (n.empty() || !ValidText(n))) {
            why = "a control name is empty or holds control bytes";
            return false;
        }
        s.controlNames.push_back(std::move(n));
    }
    const uint64_t changeCount = rd.Var("control changes");
    if (!rd.ok) return true;
    // Room for one change of each control in each frame: 100 frames and 5 names allow 500. With no
    // frames or no names, only a count of zero passes.
    if (changeCount > r.frames.size() * s.controlNames.size()) {
        why = "more control changes than the frames have room for";
        return false;
    }
    uint64_t frame = 0;
    for (uint64_t i = 0; i < changeCount && rd.ok; ++i) {
        const uint64_t gap = rd.Var("control change");
        const uint64_t name = rd.Var("control change");
        const float value = rd.F32("control change");
        if (!rd.ok) return true;
        frame += gap;
        // Equal to the size is already outside, since both numbers are used as indices from zero.
        if (frame >= r.frames.size() || name >= s.controlNames.size()) {
            why = "a control change lies outside the frames or names";
            return false;
        }
        if (!InRange(value, -1e5f, 1e5f)) {  // the mouse's place is in pixels
            why = "a control value is out of range";
            return false;
        }
        s.controls.push_back({uint32_t(frame), uint32_t(name), value});
    }
    s.screenWidth = rd.F32("window size");
    s.screenHeight = rd.F32("window size");
    if (!rd.ok) return true;
    // Settled before the pointer events are read, because their allowed area is worked out from
    // this size.
    if (!InRange(s.screenWidth, 1, 100000) || !InRange(s.screenHeight, 1, 100000)) {
        why = "the window size is out of range";
        return false;
    }
    const uint64_t pointerCount = rd.Var("pointer events");
    if (!rd.ok) return true;
    // A bound on the total, not on single frames: 100 frames allow 6400 events, however they are
    // spread.
    if (pointerCount > r.frames.size() * 64) {
        why = "more pointer events than the frames have room for";
        return false;
    }
    frame = 0;
    for (uint64_t i = 0; i < pointerCount && rd.ok; ++i) {
        ReplaySession::Pointer p;
        frame += rd.Var("pointer event");
        p.type = rd.U8("pointer event");
        const int64_t id = UnZigZag(rd.Var("pointer event"));
        p.x = rd.F32("pointer event");
        p.y = rd.F32("pointer event");
        if (!rd.ok) return true;
        // Together the two tests on type accept 0, 1, 2, 4, 5 and 6: the low two bits may not both
        // be set, and nothing above bit 2 is allowed. The id is checked as 64 bits so that the
        // cast below cannot change it.
        if (frame >= r.frames.size() || (p.type & 3) > 2 || p.type > 6 || id < INT32_MIN ||
            id > INT32_MAX) {
            why = "a pointer event lies outside the frames or is of no kind";
            return false;
        }
        // One screen's width or height beyond each edge is accepted: for a width of 1000, x may
        // run from -1000 to 2000.
        if (!InRange(p.x, -s.screenWidth, 2 * s.screenWidth) ||
            !InRange(p.y, -s.screenHeight, 2 * s.screenHeight)) {
            why = "a pointer event lies far outside the screen";
            return false;
        }
        p.frame = uint32_t(frame);
        p.id = int32_t(id);
        s.pointers.push_back(p);
    }
    const uint64_t runs = rd.Var("run verdicts");
    if (!rd.ok) return true;
    if (runs > r.frames.size()) {
        why = "more run verdicts than frames";
        return false;
    }
    for (uint64_t i = 0; i < runs && rd.ok; ++i) {
        const uint8_t b = rd.U8("run verdicts");
        if (rd.ok && b > 1) {
            why = "unknown run verdict";
            return false;
        }
        s.newBests.push_back(b);
    }
    ReplayChallenge& c = r.challenge;
    c.kind = rd.Text("challenge");
    c.number = rd.Text("challenge number");
    c.level = int32_t(rd.U32("challenge level"));
    const uint8_t result = rd.U8("challenge result");
    c.runFrame = rd.Var("run frame");
    c.endCash = int32_t(rd.U32("cash at the end"));
    if (!rd.ok) return true;
    // The kind must be present, while the number may be empty.
    if (c.kind.empty() || !ValidText(c.kind) || !ValidText(c.number)) {
        why = "the challenge's name is empty or holds control bytes";
        return false;
    }
    if (c.level < 0 || c.level > 1000) {
        why = "the challenge level is out of range";
        return false;
    }
    if (result > 2) {
        why = "unknown challenge result";
        return false;
    }
    c.result = ReplayChallenge::Result(result);
    // A first frame equal to the frame count is accepted; it lies just past the last one.
    if (c.runFrame > r.frames.size()) {
        why = "the run's first frame lies outside the frames";
        return false;
    }
    return true;
}

}  // namespace

// Sample i stands for step i * kStepsPerSample, counted from the first sample; poseBase is not
// applied here. Steps before the start give the first pose, steps past the end the last one, and
// an empty track a default Pose.
PoseTrack::Pose PoseTrack::At(double step) const {
    if (samples.empty()) return {};
    const double at = std::max(0.0, step) / kStepsPerSample;
    // Limited to the last index before the cast, so a huge step cannot give an index outside the
    // samples. At two and a half sample intervals i is 2 and t below is 0.5.
    const size_t i = size_t(std::min(at, double(samples.size() - 1)));
    if (i + 1 >= samples.size()) return samples.back();
    const float t = float(at - double(i));
    const Pose& a = samples[i];
    const Pose& b = samples[i + 1];
    // A Catmull-Rom curve through the samples around: a car's line bends smoothly, and a
    // straight chord between samples a fifth of a second apart would cut the corners.
    const Vec3 p0 = i > 0 ? samples[i - 1].position : a.position;
    // At either end of the track the missing neighbour is replaced by the end sample itself, so
    // two samples are enough for a curve.
    const Vec3 p3 = i + 2 < samples.size() ? samples[i + 2].position : b.position;
    const float t2 = t * t, t3 = t2 * t;
    // At t = 0 this comes to a.position and at t = 1 to b.position, so the curve passes through
    // the recorded points and neighbouring pieces meet.
    const Vec3 position = 0.5f * ((2.0f * a.position) + (b.position - p0) * t +
                                  (2.0f * p0 - 5.0f * a.position + 4.0f * b.position - p3) * t2 +
                                  (3.0f * a.position - p0 - 3.0f * b.position + p3) * t3);
    return {position, QuatSlerp(a.rotation, b.rotation, t)};
}

// Writes the newest format whatever the replay was read from. The order of the calls is the file's
// layout, and DecodeReplay repeats it field by field.
std::vector<uint8_t> EncodeReplay(const Replay& r) {
    Writer w;
    for (char c : kMagic) w.U8(uint8_t(c));
    w.U16(Replay::kFormat);
    w.Text(r.gameVersion);
    w.U64(r.contentHash);
    w.U64(r.seed);
    w.Text(r.scene);
    w.Text(r.car);
    w.F64(r.start.time);
    w.F64(r.start.unscaledTime);
    w.F64(r.start.fixedTime);
    w.F64(r.start.fixedAccumulator);
    for (uint64_t s : r.start.random) w.U64(s);

    // Frame times and the control stream barely change from one entry to the next: each is
    // stored once with the number of times it repeats.
    w.Var(r.frames.size());
    // 600 frames of the same length and time scale become one entry of ten bytes: two for the
    // count and four for each float. Comparing bits means that a run gives back exactly the floats
    // it replaced.
    for (size_t i = 0; i < r.frames.size();) {
        size_t j = i + 1;
        while (j < r.frames.size() && std::bit_cast<uint64_t>(std::array<float, 2>{
                                          r.frames[j].dt, r.frames[j].timeScale}) ==
                                          std::bit_cast<uint64_t>(std::array<float, 2>{
                                              r.frames[i].dt, r.frames[i].timeScale}))
            ++j;
        w.Var(j - i);
        w.F32(r.frames[i].dt);
        w.F32(r.frames[i].timeScale);
        i = j;
    }
    // Free roam is asked first and wins over computerDriven. DecodeReplay checks this byte against
    // the scene.
    w.U8(r.freeRoam() ? 2 : r.computerDriven ? 1 : 0);
    w.Var(r.stepCount);
    // Each change: the number of steps it holds, a mask of the values that differ from the
    // previous controls, and those values.
    DriverInput prev;
    // The runs must add up to stepCount when a player drives a race. For the other two kinds the
    // decoder expects no runs here, so steps must be empty.
    for (size_t i = 0; i < r.steps.size();) {
        size_t j = i + 1;
        while (j < r.steps.size() && SameControls(r.steps[j], r.steps[i])) ++j;
        const DriverInput& d = r.steps[i];
        const float now[5] = {d.throttle, d.brake, d.steer, d.handbrake, d.nitro};
        const float was[5] = {prev.throttle, prev.brake, prev.steer, prev.handbrake, prev.nitro};
        // The gear flags are stored in full for every run, unlike the five values, which are
        // stored when they differ. If the throttle changes while gear up is pressed, the mask is
        // 0x01 | 0x20 = 0x21 and one float follows.
        uint8_t mask = uint8_t(Flags(d) << 5);
        for (int k = 0; k < 5; ++k)
            if (std::bit_cast<uint32_t>(now[k]) != std::bit_cast<uint32_t>(was[k]))
                mask |= uint8_t(1 << k);
        w.Var(j - i);
        w.U8(mask);
        for (int k = 0; k < 5; ++k)
            if (mask & (1 << k)) w.F32(now[k]);
        prev = d;
        i = j;
    }
    w.Var(r.marks.size());
    for (uint64_t m : r.marks) w.U64(m);
    w.U64(r.finalHash);
    w.U8(uint8_t(r.finishPlace));
    w.Text(r.course);
    w.Text(r.carClass);
    w.F32(r.stepSeconds);
    w.Var(r.startStep);
    w.Var(r.finishStep);
    w.Var(r.checkpoints.size());
    // Checkpoints at steps 300 and 750 are stored as 300 and 450. The decoder refuses a gap of
    // zero, so they must rise strictly and start after step 0.
    uint64_t last = 0;
    for (uint64_t c : r.checkpoints) {
        w.Var(c - last);
        last = c;
    }
    WritePoses(w, r.poses);
    // Stands after the poses because a format 2 file ends with them; what format 3 adds can only
    // follow.
    w.Var(r.poseBase);
    if (r.freeRoam()) WriteSession(w, r);
    // Covers everything written so far, the magic bytes included. The sum is worked out before its
    // own eight bytes are appended, so nothing may be written after it.
    w.U64(Fnv1a(w.out.data(), w.out.size()));
    // out is a member of w and not a local variable, so without the move the whole buffer would be
    // copied.
    return std::move(w.out);
}

// Clears out first and fills it at the very end, so after a failure the caller holds an empty
// Replay and a message, not half a run.
bool DecodeReplay(const uint8_t* data, size_t size, Replay& out, std::string& error) {
    out = Replay{};
    // The magic, the format and the checksum take 14 bytes. Fewer are refused here, which keeps
    // the size - 8 and size - 4 - 8 below from wrapping around.
    if (size < 4 + 2 + 8 || std::memcmp(data, kMagic, 4) != 0) {
        error = "not a replay file";
        return false;
    }
    const uint64_t sum = Fnv1a(data, size - 8);
    uint64_t checksum = 0;
    for (int i = 0; i < 8; ++i) checksum |= uint64_t(data[size - 8 + i]) << (8 * i);
    Reader rd(data + 4, size - 4 - 8);
    const uint16_t format = rd.U16("format");
    // Judged before the checksum result, so a file in a format that is not read here is reported
    // as that and not as corrupted.
    if (format < 1 || format > Replay::kFormat) {
        error = "replay format " + std::to_string(format) + " is not the one this build reads (" +
                std::to_string(Replay::kFormat) + ")";
        return false;
    }
    if (sum != checksum) {
        error = "the replay file is truncated or corrupted (its checksum does not match)";
        return false;
    }
    // Returns false so that a check can set the message and leave in one statement.
    auto bad = [&](const std::string& what) {
        error = "the replay file is corrupted: " + what;
        return false;
    };
    Replay r;
    r.gameVersion = rd.Text("game version");
    r.contentHash = rd.U64("content hash");
    r.seed = rd.U64("seed");
    r.scene = rd.Text("scene");
    r.car = rd.Text("car");
    r.start.time = rd.F64("start time");
    r.start.unscaledTime = rd.F64("start time");
    r.start.fixedTime = rd.F64("start time");
    r.start.fixedAccumulator = rd.F64("start time");
    for (uint64_t& s : r.start.random) s = rd.U64("random state");
    // Must come before the checks on content: fields missing from a short file read as empty or
    // zero and would be blamed for the wrong thing.
    if (!rd.ok) return bad("the " + rd.what + " is cut short");
    if (!ValidText(r.gameVersion) || !ValidText(r.car)) return bad("a name holds control bytes");
    if (r.scene != "race" && r.scene != "race_auto" && (r.scene != "Freeroam" || format < 3))
        return bad("unknown scene '" + r.scene + "'");
    for (double t : {r.start.time, r.start.unscaledTime, r.start.fixedTime})
        if (!std::isfinite(t) || t < 0 || t > 1e9) return bad("a start time is out of range");
    // NaN compares false with everything, so the two bounds alone would let it through.
    if (!std::isfinite(r.start.fixedAccumulator) || r.start.fixedAccumulator < 0 ||
        r.start.fixedAccumulator > 1)
        return bad("the start's step backlog is out of range");
    if (r.start.random == std::array<uint64_t, 4>{}) return bad("the random state is all zero");

    const uint64_t frameCount = rd.Var("frame count");
    // Limits the count before it sizes the reserve below.
    if (!rd.ok || frameCount > Replay::kMaxFrames) return bad("the frame count is out of range");
    r.frames.reserve(frameCount);
    while (rd.ok && r.frames.size() < frameCount) {
        const uint64_t run = rd.Var("frame run");
        ReplayFrame f;
        f.dt = rd.F32("frame time");
        f.timeScale = rd.F32("time scale");
        if (!rd.ok) break;
        // The loop runs while frames are missing, so the subtraction cannot wrap. With 100 frames
        // announced and 90 held, a run of 20 is refused before the insert.
        if (run == 0 || run > frameCount - r.frames.size()) return bad("a frame run overruns");
        if (!InRange(f.dt, 1e-5f, 1.0f)) return bad("a frame time is out of range");
        if (!InRange(f.timeScale, 0, 100)) return bad("a time scale is out of range");
        r.frames.insert(r.frames.end(), run, f);
    }
    const uint8_t driven = rd.U8("driver");
    if (rd.ok && driven > 2) return bad("unknown driver kind");
    r.computerDriven = driven == 1;
    // Ties three facts together: kind 1 goes with race_auto and no other scene, and kind 2 with a
    // free-roam replay. What is left, kind 0, must be a race driven by the player.
    if (r.computerDriven != (r.scene == "race_auto") || (driven == 2) != r.freeRoam())
        return bad("the driver does not fit the scene");
    r.stepCount = rd.Var("step count");
    if (!rd.ok || r.stepCount > Replay::kMaxSteps) return bad("the step count is out of range");
    // A free-roam session replays its named controls, not the car's.
    const uint64_t stored = r.computerDriven || r.freeRoam() ? 0 : r.stepCount;
    r.steps.reserve(stored);
    DriverInput prev;
    while (rd.ok && r.steps.size() < stored) {
        const uint64_t run = rd.Var("control run");
        const uint8_t mask = rd.U8("controls");
        // Starts from the previous run's values, so a value whose mask bit is clear carries over.
        // The first run starts from a default DriverInput, as in EncodeReplay.
        float v[5] = {prev.throttle, prev.brake, prev.steer, prev.handbrake, prev.nitro};
        for (int k = 0; k < 5; ++k)
            if (mask & (1 << k)) v[k] = rd.F32("controls");
        // Leaves before the range checks, since values that could not be read are zero; the check
        // after the loop reports the short file.
        if (!rd.ok) break;
        if (run == 0 || run > stored - r.steps.size()) return bad("a control run overruns");
        if (mask >> 7) return bad("unknown control bits");
        DriverInput d;
        d.throttle = v[0], d.brake = v[1], d.steer = v[2], d.handbrake = v[3], d.nitro = v[4];
        d.gearUp = mask & 0x20;
        d.gearDown = mask & 0x40;
        if (!InRange(d.throttle, 0, 1) || !InRange(d.brake, 0, 1) || !InRange(d.steer, -1, 1) ||
            !InRange(d.handbrake, 0, 1) || !InRange(d.nitro, 0, 1))
            return bad("a control value is out of range");
        r.steps.insert(r.steps.end(), run, d);
        prev = d;
    }
    if (!rd.ok) return bad("the " + rd.what + " is cut short");
    const uint64_t markCount = rd.Var("mark count");
    // One mark for each full interval, rounded down; steps after the last full interval add none.
    // An exact match is required, so the count also needs no limit of its own.
    if (!rd.ok || markCount != r.stepCount / Replay::kMarkInterval)
        return bad("the number of hash marks does not fit the steps");
    r.marks.reserve(markCount);
    for (uint64_t i = 0; i < markCount && rd.ok; ++i) r.marks.push_back(rd.U64("hash mark"));
    r.finalHash = rd.U64("final hash");
    r.finishPlace = rd.U8("finishing place");
    if (!rd.ok) return bad("the " + rd.what + " is cut short");
    if (r.finishPlace > 8) return bad("the finishing place is out of range");
    // A format 1 file ends with the finishing place; the fields below then keep the defaults of a
    // fresh Replay.
    if (format >= 2) {
        r.course = rd.Text("course");
        r.carClass = rd.Text("car class");
        r.stepSeconds = rd.F32("step length");
        r.startStep = rd.Var("start step");
        r.finishStep = rd.Var("finish step");
        if (!rd.ok) return bad("the " + rd.what + " is cut short");
        if (!ValidText(r.course) || !ValidText(r.carClass))
            return bad("a name holds control bytes");
        if (!InRange(r.stepSeconds, 1e-4f, 1)) return bad("the step length is out of range");
        // A finish step of 0 passes whatever the start step is. Any other must lie after the
        // start: with a start of 200, a finish of 200 is refused and 201 accepted.
        if (r.startStep > r.stepCount || r.finishStep > r.stepCount ||
            (r.finishStep != 0 && r.finishStep <= r.startStep))
            return bad("the start or finish step does not fit the run");
        const uint64_t checkpointCount = rd.Var("checkpoint count");
        if (!rd.ok || checkpointCount > Replay::kMaxCheckpoints)
            return bad("the checkpoint count is out of range");
        uint64_t at = 0;
        for (uint64_t i = 0; i < checkpointCount && rd.ok; ++i) {
            const uint64_t gap = rd.Var("checkpoint");
            if (!rd.ok) break;
            // at never exceeds stepCount, so the subtraction cannot wrap. In a run of 1000 steps
            // with the last checkpoint at 900, a gap of 150 is refused because 100 steps remain.
            if (gap == 0 || gap > r.stepCount - at)
                return bad("the checkpoints do not fit the run");
            at += gap;
            r.checkpoints.push_back(at);
        }
        if (!rd.ok) return bad("the " + rd.what + " is cut short");
        std::string why;
        // One sample at the start plus one for each full sample interval.
        if (!ReadPoses(rd, r.stepCount / PoseTrack::kStepsPerSample + 1, r.poses, why))
            return bad(why);
        if (!rd.ok) return bad("the " + rd.what + " is cut short");
    }
    if (format >= 3) {
        r.poseBase = rd.Var("pose base");
        if (!rd.ok) return bad("the " + rd.what + " is cut short");
        // The pose base is only known now, so the number of samples is checked again, more
        // tightly, against the steps after it. Testing the base first keeps the subtraction from
        // wrapping.
        if (r.poseBase > r.stepCount ||
            r.poses.samples.size() > (r.stepCount - r.poseBase) / PoseTrack::kStepsPerSample + 1)
            return bad("the poses do not fit the run");
        std::string why;
        if (r.freeRoam() && !ReadSession(rd, r, why)) return bad(why);
        if (!rd.ok) return bad("the " + rd.what + " is cut short");
    }
    // The reader's range stops short of the checksum, so a file that was understood in full leaves
    // nothing over.
    if (rd.left() != 0) return bad("bytes follow the end of the replay");
    out = std::move(r);
    return true;
}

// Writes a temporary file next to the target and renames it over the target, which POSIX does in
// one step. A failed or interrupted write leaves an earlier replay at that path as it was.
bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error) {
    const std::vector<uint8_t> bytes = EncodeReplay(r);
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Pushes the buffered bytes out so that a full disk shows up in the state tested next. A
        // file that could not be opened is caught by the same test.
        f.flush();
        if (!f) {
            error = "cannot write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot move " + tmp + " to " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Reads the file in pieces and leaves the checking of its content to DecodeReplay, adding the path
// to its message. When the file cannot be opened or is too large, out is left untouched.
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open the replay " + path;
        return false;
    }
    // Bound the read: a real replay is far smaller than this.
    constexpr size_t kMaxBytes = 64u << 20;
    std::vector<uint8_t> bytes;
    char buf[65536];
    // The last piece is usually short: read then reports failure although gcount is above zero,
    // and the bytes still count. The read after it yields none and ends the loop.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + f.gcount());
        // Tested after each piece, so the buffer goes past 64 MiB by at most one piece of 64 KiB.
        if (bytes.size() > kMaxBytes) {
            error = path + ": too large to be a replay";
            return false;
        }
    }
    // An empty file arrives here with size 0 and is turned down as not a replay file before its
    // bytes are touched.
    if (!DecodeReplay(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace sl
