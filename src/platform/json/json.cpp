/*
 * Parses, loads and saves JSON, and reads typed values out of a parsed document with checks.
 * Loading reads the whole file and hands the text to ParseJson, which parses a second time on
 * failure just to find the place and field. A JsonReader steps down through the document by making
 * child readers that carry the same source name and a longer path, and the conversions at the end
 * call back into the reader's Fail, so a message can name the exact value. Saving goes through a
 * temporary file, whose flush, close and rename must happen in that order.
 */
#include "platform/json/json.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

namespace sl {
namespace {

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string WithoutExceptionId(const char* what) {
    std::string_view text(what);
    if (!text.empty() && text.front() == '[') {
        size_t end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

// Line and column (1-based) of the character at byte `at` of `text`.
std::string LineAndColumn(std::string_view text, size_t at) {
    // An error at the end of the input can be placed past the last byte, so the offset is clamped
    // before it is used to cut the text.
    at = std::min(at, text.size());
    std::string_view before = text.substr(0, at);
    size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    size_t lineStart = before.rfind('\n');
    // Columns count bytes from the last newline before the error. In "{\n  x" with at = 4, one
    // newline precedes it at offset 1, so the line is 2 and the column is 4 - 2 + 1 = 3.
    size_t col = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The library's reason without its own "at line L, column C" (worked out again below).
std::string ReasonOf(const Json::exception& e) {
    std::string reason = WithoutExceptionId(e.what());
    // The search for ": " starts at "column ", so an earlier colon cannot be taken for the end of
    // the position. A message with no column keeps its full text.
    size_t column = reason.find("column ");
    size_t colon = column == std::string::npos ? column : reason.find(": ", column);
    if (colon != std::string::npos) reason.erase(0, colon + 2);
    return reason;
}

// Walks a document that failed to parse and notes where the failure is: the path to the value
// being read ("cars[3].engineTorque") and its byte offset. Reading stops at the first error,
// which is the one the parser reported, so a message can name the field as well as the place.
class FailureLocator : public nlohmann::json_sax<Json> {
  public:
    // Scalars only matter as elements of an enclosing array, so their values are ignored.
    // Returning true tells the parser to carry on.
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        // The key stays until the next one replaces it, so an error just after a value, such as a
        // missing comma, still names the field before it.
        if (!frames_.empty()) frames_.back().key = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        position_ = position;
        failed_ = true;
        return false;
    }

    bool failed() const { return failed_; }
    size_t position() const { return position_; }
    // The path to the value the error sits in (empty at the root).
    std::string Path() const {
        // Joins the open containers from the outermost in. If the text breaks while reading x in
        // {"cars":[{},{"x":, the frames are key cars, an array with count 2 and key x, which gives
        // cars[1].x.
        std::string out;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            bool innermost = i + 1 == frames_.size();
            if (f.array) {
                // Outer arrays have counted the element now open; the innermost one points at
                // the element it was about to read.
                size_t index = innermost ? f.count : (f.count > 0 ? f.count - 1 : 0);
                out += "[" + std::to_string(index) + "]";
            } else if (f.key) {
                // An object whose first key has not been read adds nothing to the path.
                out += (out.empty() ? "" : ".") + *f.key;
            }
        }
        return out;
    }

  private:
    // One container that is open at the current point of the parse; key is used for objects only,
    // and is empty until the first key arrives.
    struct Frame {
        bool array = false;
        size_t count = 0;  // arrays: elements begun
        std::optional<std::string> key;
    };
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        return true;
    }
    bool Open(bool array) {
        // Counts the new container as an element of its parent. This must come before the push, or
        // the container would count itself.
        Value();
        frames_.push_back({array, 0, std::nullopt});
        return true;
    }
    bool Close() {
        if (!frames_.empty()) frames_.pop_back();
        return true;
    }

    std::vector<Frame> frames_;
    size_t position_ = 0;
    bool failed_ = false;
};

// Deeper nesting than any content needs; readers and dumps recurse, so a document nested
// thousands deep would overflow the stack instead of failing.
constexpr int kMaxDepth = 200;

// Thrown out of the parse callback. It is not a Json::exception, so the depth limit gets its own
// message and skips the search for a syntax error.
struct TooDeep {};

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

// --- files ---

Json ParseJson(std::string_view text, std::string_view sourceName) {
    std::string source(sourceName);
    try {
        // The callback runs while the document is being read, so an over-deep one is abandoned
        // part way instead of being built first.
        return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw JsonError(source + ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const Json::exception& e) {
        // A syntax error, or a number too large for a double (1e400), which the library
        // reports without a place: find the place and the field again.
        FailureLocator locator;
        // The result is ignored because the locator records the failure itself. This second pass
        // runs on the error path only.
        Json::sax_parse(text.begin(), text.end(), &locator);
        std::string where =
            locator.failed()
                ? LineAndColumn(text, locator.position() > 0 ? locator.position() - 1 : 0)
                : std::string("somewhere");
        std::string path = locator.failed() ? locator.Path() : std::string();
        throw JsonError(source + ": " + (path.empty() ? "" : path + ": ") + "parse error at " +
                        where + ": " + ReasonOf(e));
    }
}

Json LoadJsonFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk, so reported lines and columns match the
    // file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // errno is copied first, since building the message may call functions that change it.
        int error = errno;
        throw JsonError(file.string() + ": cannot open: " + ErrnoText(error));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        int error = errno;
        throw JsonError(file.string() + ": cannot read: " + ErrnoText(error));
    }
    return ParseJson(text, file.string());
}

namespace {

void WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may accept only part of the data: if 4 of 10 bytes go out, data moves on by 4 and
        // the loop tries the remaining 6. A call interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

void SaveJsonFile(const std::filesystem::path& file, const Json& value, int indent) {
    std::string text;
    try {
        // The text is produced before anything on disk is touched, so a value that cannot be
        // dumped, such as a string with invalid UTF-8, leaves the old file and folders alone.
        text = value.dump(indent);
    } catch (const Json::exception& e) {
        throw JsonError(file.string() + ": cannot save: " + WithoutExceptionId(e.what()));
    }
    text.push_back('\n');

    std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent path, and there is then no folder to create.
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw JsonError(file.string() + ": cannot create its folder: " + ec.message());
    }
    // Beside the target, so the rename stays on one file system and is atomic.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = file;
    // The process id separates processes and the atomic counter separates saves within one
    // process, threads included, so two saves of the same file never write to the same temporary
    // file at once.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        int error = errno;
        throw JsonError(file.string() + ": cannot save: " + ErrnoText(error));
    }
    try {
        WriteAll(fd, text);
        // The contents must reach the disk before the rename. Otherwise a crash could leave the
        // final name on a file whose data was never written.
        if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category());
        int closed = ::close(fd);
        // Cleared before the result of close is checked, so the handler below does not close the
        // descriptor again; by then the number might belong to a file opened by another thread.
        fd = -1;
        if (closed != 0) throw std::system_error(errno, std::generic_category());
        if (::rename(temp.c_str(), file.c_str()) != 0) {
            throw std::system_error(errno, std::generic_category());
        }
    } catch (const std::system_error& e) {
        // Failures up to and including the rename end here with the target untouched. The error
        // code travels in the exception, so these cleanup calls cannot overwrite it.
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw JsonError(file.string() + ": cannot save: " + e.code().message());
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// --- reader ---

JsonReader::JsonReader(const Json& value, std::string source)
    : value_(&value), source_(std::move(source)) {}

// The document is moved to the heap so that its address stays the same when the reader is copied
// or moved. value_ is taken from document_, so document_ must stay declared before it in the
// class.
JsonReader::JsonReader(Json&& value, std::string source)
    : document_(std::make_shared<const Json>(std::move(value))),
      value_(document_.get()),
      source_(std::move(source)) {}

JsonReader::JsonReader(std::shared_ptr<const Json> document, const Json* value, std::string source,
                       std::string path)
    : document_(std::move(document)),
      value_(value),
      source_(std::move(source)),
      path_(std::move(path)) {}

JsonReader JsonReader::FromFile(const std::filesystem::path& file) {
    // The loaded value is a temporary, so this picks the constructor that takes ownership.
    return JsonReader(LoadJsonFile(file), file.string());
}

JsonReader JsonReader::At(const Json* value, std::string path) const {
    // Copying the shared pointer keeps an owned document alive for as long as any child exists,
    // even after the parent is gone. For a caller's Json the pointer is null and the caller must
    // keep the value alive.
    return JsonReader(document_, value, source_, std::move(path));
}

bool JsonReader::IsObject() const {
    return value_->is_object();
}
bool JsonReader::IsArray() const {
    return value_->is_array();
}
bool JsonReader::IsNull() const {
    return value_->is_null();
}

Json JsonConvert<Json>::Read(const JsonReader& r) {
    // Returns a copy, so the result does not depend on the reader or its document.
    return r.value();
}

std::string JsonReader::Where() const {
    return path_.empty() ? source_ : source_ + ": " + path_;
}

void JsonReader::Fail(std::string_view what) const {
    throw JsonError(Where() + ": " + std::string(what));
}

std::string JsonReader::Describe(const Json& value) {
    constexpr size_t kMaxShown = 40;
    auto shown = [&](std::string text) {
        // The limit applies to the quoted, escaped text. A plain 60-letter string shows its
        // opening quote, 39 letters and "...", without the closing quote.
        if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
        return text;
    };
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::string:
            return "the string " + shown(value.dump());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + value.dump();
        case Json::value_t::array:
            return value.empty() ? "an empty array"
                                 : "an array of " + std::to_string(value.size()) + " elements";
        case Json::value_t::object:
            return "an object";
        default:
            return std::string("a ") + value.type_name();
    }
}

void JsonReader::RequireObject(std::string_view lookingFor) const {
    // lookingFor only enriches the message; callers with no particular field in mind pass an empty
    // name.
    if (value_->is_object()) return;
    std::string what = "expected an object";
    if (!lookingFor.empty()) what += " with the field \"" + std::string(lookingFor) + "\"";
    Fail(what + ", found " + Describe(*value_));
}

void JsonReader::RequireArray() const {
    if (!value_->is_array()) Fail("expected an array, found " + Describe(*value_));
}

bool JsonReader::Has(std::string_view key) const {
    // Unlike Find, this answers false for a value that is not an object instead of failing.
    if (!value_->is_object()) return false;
    auto it = value_->find(key);
    return it != value_->end() && !it->is_null();
}

size_t JsonReader::Size() const {
    // The library reports a size of 0 for null and 1 for a scalar, so those are rejected here to
    // keep a wrong type from passing as a short list.
    if (!value_->is_array() && !value_->is_object()) {
        Fail("expected an array or an object, found " + Describe(*value_));
    }
    return value_->size();
}

std::vector<std::string> JsonReader::Keys() const {
    RequireObject({});
    std::vector<std::string> keys;
    for (auto it = value_->begin(); it != value_->end(); ++it) keys.push_back(it.key());
    return keys;
}

JsonReader JsonReader::Member(std::string_view key) const {
    RequireObject(key);
    std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    auto it = value_->find(key);
    // No reader exists for a missing member, and Fail would name the parent, so the message is
    // built here with the member's own path.
    if (it == value_->end()) throw JsonError(source_ + ": " + path + ": missing required field");
    return At(&*it, std::move(path));
}

std::optional<JsonReader> JsonReader::Find(std::string_view key) const {
    RequireObject(key);
    auto it = value_->find(key);
    // Missing and null both come back as empty, but a parent that is not an object has already
    // failed above.
    if (it == value_->end() || it->is_null()) return std::nullopt;
    return At(&*it, path_.empty() ? std::string(key) : path_ + "." + std::string(key));
}

JsonReader JsonReader::Child(std::string_view key) const {
    JsonReader member = Member(key);
    // The check runs on the member's reader, so a wrong type is reported under the member's path
    // and not the parent's.
    member.RequireObject({});
    return member;
}

JsonReader JsonReader::Array(std::string_view key) const {
    JsonReader member = Member(key);
    member.RequireArray();
    return member;
}

JsonReader JsonReader::Index(size_t index) const {
    RequireArray();
    // Indexing a const Json array past its end is undefined in the library, so the bound is
    // checked first.
    if (index >= value_->size()) {
        Fail("index " + std::to_string(index) + " is out of range (the array has " +
             std::to_string(value_->size()) + " elements)");
    }
    return At(&(*value_)[index], path_ + "[" + std::to_string(index) + "]");
}

std::vector<JsonReader> JsonReader::Elements() const {
    RequireArray();
    std::vector<JsonReader> out;
    out.reserve(value_->size());
    for (size_t i = 0; i < value_->size(); ++i) {
        // The readers point into the document's own array, so that array must not be changed while
        // they are in use.
        out.push_back(At(&(*value_)[i], path_ + "[" + std::to_string(i) + "]"));
    }
    return out;
}

void JsonReader::AllowOnly(std::initializer_list<std::string_view> allowed) const {
    RequireObject({});
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        // Only this object's own members are checked; nested objects need their own call.
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
            std::string path = path_.empty() ? it.key() : path_ + "." + it.key();
            throw JsonError(source_ + ": " + path + ": unknown field");
        }
    }
}

void JsonReader::FailRange(const std::string& low, const std::string& high) const {
    Fail(value_->dump() + " is out of range [" + low + ", " + high + "]");
}

std::string JsonReader::ShortestText(double v, bool asFloat) {
    char buffer[64];
    // A float bound is narrowed back before printing: 0.1f held as a double would print as
    // 0.10000000149011612, while as a float it prints as 0.1.
    auto result = asFloat ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v))
                          : std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// --- conversions ---

bool JsonConvert<bool>::Read(const JsonReader& r) {
    // There is no conversion from other types, so 0, 1 and "true" are all failures.
    if (!r.value().is_boolean())
        r.Fail("expected true or false, found " + JsonReader::Describe(r.value()));
    return r.value().get<bool>();
}

std::string JsonConvert<std::string>::Read(const JsonReader& r) {
    if (!r.value().is_string())
        r.Fail("expected a string, found " + JsonReader::Describe(r.value()));
    return r.value().get<std::string>();
}

namespace json_detail {
namespace {

[[noreturn]] void FailInteger(const JsonReader& r, const std::string& low,
                              const std::string& high) {
    r.Fail(r.value().dump() + " is out of range for a whole number of this field [" + low + ", " +
           high + "]");
}

void RequireWholeNumber(const JsonReader& r) {
    const Json& v = r.value();
    if (!v.is_number()) r.Fail("expected a whole number, found " + JsonReader::Describe(v));
    if (v.is_number_float()) {
        // Only wholeness is tested here. A value such as 1e20 passes, and the caller's range check
        // has to reject it.
        double d = v.get<double>();
        // 3.0 is accepted: it is what a number that happens to be whole often looks like.
        if (d != std::floor(d)) r.Fail("expected a whole number, found " + JsonReader::Describe(v));
    }
}

}  // namespace

int64_t ReadSigned(const JsonReader& r, int64_t min, int64_t max) {
    RequireWholeNumber(r);
    const Json& v = r.value();
    auto fail = [&] { FailInteger(r, std::to_string(min), std::to_string(max)); };
    // Must come before the next test, because is_number_integer is also true for unsigned values.
    // Comparing as unsigned rejects 2^63 before the cast could turn it negative.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) fail();
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < min || i > max) fail();
        return i;
    }
    // Halving first avoids overflowing max + 1. For an 8-bit field, max is 127, 127 / 2 + 1 = 64,
    // and doubling gives 128, so 127.0 passes and 128.0 fails. Comparing with max itself would not
    // do for 64 bits, where it rounds up to 2^63 as a double.
    double d = v.get<double>();
    // max + 1 is a power of two, exact as a double; min is minus a power of two.
    double above = std::ldexp(static_cast<double>(max / 2 + 1), 1);
    // Negating the whole test makes NaN fail as well. The cast below needs this check, since
    // converting an out-of-range double to an integer is undefined.
    if (!(d >= static_cast<double>(min) && d < above)) fail();
    return static_cast<int64_t>(d);
}

uint64_t ReadUnsigned(const JsonReader& r, uint64_t max) {
    RequireWholeNumber(r);
    const Json& v = r.value();
    auto fail = [&] { FailInteger(r, "0", std::to_string(max)); };
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > max) fail();
        return u;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        // The sign is tested before the cast, because -1 as unsigned is 2^64 - 1 and would pass
        // for a 64-bit field.
        if (i < 0 || static_cast<uint64_t>(i) > max) fail();
        return static_cast<uint64_t>(i);
    }
    double d = v.get<double>();
    // The same halving as in ReadSigned: for max 255 it gives 127 + 1 = 128, doubled to 256. For
    // 64 bits it gives 2^64, which no uint64_t could hold.
    double above = std::ldexp(static_cast<double>(max / 2 + 1), 1);
    if (!(d >= 0.0 && d < above)) fail();
    return static_cast<uint64_t>(d);
}

double ReadNumber(const JsonReader& r, double maxMagnitude) {
    const Json& v = r.value();
    if (!v.is_number()) r.Fail("expected a number, found " + JsonReader::Describe(v));
    double d = v.get<double>();
    // Checked while still a double, before the caller narrows it. A float field rejects 1e39 here,
    // as the largest float is about 3.4e38.
    if (std::fabs(d) > maxMagnitude) r.Fail(v.dump() + " is too large for this field");
    return d;
}

void ReadFloats(const JsonReader& r, float* out, size_t count) {
    // The size must match exactly before anything is written, since out has room for count values
    // only as far as the caller promises.
    if (!r.value().is_array() || r.value().size() != count) {
        r.Fail("expected an array of " + std::to_string(count) + " numbers, found " +
               JsonReader::Describe(r.value()));
    }
    // Going through Index puts the element in the path, so a bad second number is reported at [1].
    // Elements before it have already been written to out.
    for (size_t i = 0; i < count; ++i) out[i] = r.Index(i).As<float>();
}

}  // namespace json_detail
}  // namespace sl
