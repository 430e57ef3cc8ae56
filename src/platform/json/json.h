#pragma once
// JSON in and out: nlohmann-json underneath, plus loading and saving files and a reader that
// checks content once, where it enters, and says exactly what was wrong and where:
//
//     cars.json: cars[3].engineTorque: expected a number, found the string "lots"
//
// Every failure is a JsonError; no other exception leaves this module.
//
// Only the JSON library's forward declarations come with this header, so code that reads content
// through JsonReader compiles without the library; code that builds or walks Json values itself
// includes <nlohmann/json.hpp>.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/math_types.h"

namespace sl {

using Json = nlohmann::json;

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses `text`; a syntax error throws JsonError naming `sourceName` and the line and column.
// Strict JSON: no comments, no trailing commas.
Json ParseJson(std::string_view text, std::string_view sourceName);
// Reads and parses a file; errors name the file as given.
Json LoadJsonFile(const std::filesystem::path& file);
// Writes `value` (indented, or compact when indent < 0) so that the file is either the old one or
// the complete new one, never half written: a temporary file beside it, flushed to disk, then
// renamed over it. Missing parent folders are created.
void SaveJsonFile(const std::filesystem::path& file, const Json& value, int indent = 2);

class JsonReader;

// How a JSON value becomes a T. Specialise it for your own types: `static T Read(const
// JsonReader& r)`, reporting problems through r.Fail(...). Provided: bool, every integer type
// (exactly integral numbers that fit), float and double, std::string, Json (anything),
// std::vector<T>, and Vec2 / Vec3 / Vec4 as arrays of 2 / 3 / 4 numbers.
template <class T, class Enable = void>
struct JsonConvert;

// A view of one value inside a document, with the document's name and the path to the value for
// messages. A reader made from a Json lvalue refers to it (keep it alive); one made from a
// temporary, or by FromFile, owns the document. Children share their parent's document.
class JsonReader {
  public:
    JsonReader(const Json& value, std::string source);
    JsonReader(Json&& value, std::string source);
    static JsonReader FromFile(const std::filesystem::path& file);

    const Json& value() const { return *value_; }
    const std::string& source() const { return source_; }
    // "cars[3].engineTorque"; empty at the document's root.
    const std::string& path() const { return path_; }
    // "cars.json: cars[3]", or just "cars.json" at the root.
    std::string Where() const;

    bool IsObject() const;
    bool IsArray() const;
    bool IsNull() const;
    // True when this is an object holding `key` with a value other than null.
    bool Has(std::string_view key) const;
    // Elements of an array or members of an object; a failure for anything else.
    size_t Size() const;
    // The member names of an object, in sorted order.
    std::vector<std::string> Keys() const;

    // This value as a T.
    template <class T>
    T As() const {
        return JsonConvert<T>::Read(*this);
    }
    // The member `key`, which must be present (null counts as present, and is then a wrong type).
    template <class T>
    T Require(std::string_view key) const {
        return Member(key).As<T>();
    }
    // The member `key`, or `fallback` when it is missing or null. Present but of the wrong type
    // is still a failure: a typo in content must not quietly become the default.
    template <class T>
    T Optional(std::string_view key, std::type_identity_t<T> fallback) const {
        std::optional<JsonReader> member = Find(key);
        return member ? member->As<T>() : fallback;
    }
    // Require, and the value must lie in [min, max].
    template <class T>
    T RequireRange(std::string_view key, std::type_identity_t<T> min,
                   std::type_identity_t<T> max) const {
        JsonReader member = Member(key);
        T v = member.As<T>();
        member.CheckRange(v, min, max);
        return v;
    }
    // Optional, and a value that is present must lie in [min, max].
    template <class T>
    T OptionalRange(std::string_view key, std::type_identity_t<T> fallback,
                    std::type_identity_t<T> min, std::type_identity_t<T> max) const {
        std::optional<JsonReader> member = Find(key);
        if (!member) return fallback;
        T v = member->As<T>();
        member->CheckRange(v, min, max);
        return v;
    }

    // The member `key`, which must be present, of any type.
    JsonReader Member(std::string_view key) const;
    // The member `key` when present and not null.
    std::optional<JsonReader> Find(std::string_view key) const;
    // The member `key`, which must be an object.
    JsonReader Child(std::string_view key) const;
    // The member `key`, which must be an array.
    JsonReader Array(std::string_view key) const;
    // Element `index` of this array.
    JsonReader Index(size_t index) const;
    // Every element of this array, in order.
    std::vector<JsonReader> Elements() const;

    // Fails naming the first member of this object that is not in `allowed` (catches misspelt
    // fields in content).
    void AllowOnly(std::initializer_list<std::string_view> allowed) const;
    // Throws JsonError "<source>: <path>: <what>".
    [[noreturn]] void Fail(std::string_view what) const;
    // "a string \"abc\"", "the number 3.5", "an array", ... for messages.
    static std::string Describe(const Json& value);

  private:
    JsonReader(std::shared_ptr<const Json> document, const Json* value, std::string source,
               std::string path);
    JsonReader At(const Json* value, std::string path) const;
    void RequireObject(std::string_view lookingFor) const;
    void RequireArray() const;
    [[noreturn]] void FailRange(const std::string& low, const std::string& high) const;

    template <class T>
    void CheckRange(T v, T min, T max) const {
        // Written so that NaN fails too.
        if (!(v >= min && v <= max)) FailRange(NumberText(min), NumberText(max));
    }
    template <class T>
    static std::string NumberText(T v) {
        if constexpr (std::is_floating_point_v<T>) {
            return ShortestText(static_cast<double>(v), std::is_same_v<T, float>);
        } else if constexpr (std::is_signed_v<T>) {
            return std::to_string(static_cast<long long>(v));
        } else {
            return std::to_string(static_cast<unsigned long long>(v));
        }
    }
    static std::string ShortestText(double v, bool asFloat);

    std::shared_ptr<const Json> document_;  // null when viewing a caller's Json
    const Json* value_;
    std::string source_;
    std::string path_;
};

// --- conversions ---

template <>
struct JsonConvert<bool> {
    static bool Read(const JsonReader& r);
};
template <>
struct JsonConvert<std::string> {
    static std::string Read(const JsonReader& r);
};
template <>
struct JsonConvert<Json> {
    static Json Read(const JsonReader& r);
};

namespace json_detail {
// Checks that the value is a whole number within [min, max] and returns it.
int64_t ReadSigned(const JsonReader& r, int64_t min, int64_t max);
uint64_t ReadUnsigned(const JsonReader& r, uint64_t max);
double ReadNumber(const JsonReader& r, double maxMagnitude);
}  // namespace json_detail

template <class T>
struct JsonConvert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T Read(const JsonReader& r) {
        if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(json_detail::ReadSigned(r, std::numeric_limits<T>::min(),
                                                          std::numeric_limits<T>::max()));
        } else {
            return static_cast<T>(json_detail::ReadUnsigned(r, std::numeric_limits<T>::max()));
        }
    }
};

template <class T>
struct JsonConvert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Read(const JsonReader& r) {
        return static_cast<T>(
            json_detail::ReadNumber(r, static_cast<double>(std::numeric_limits<T>::max())));
    }
};

template <class T>
struct JsonConvert<std::vector<T>> {
    static std::vector<T> Read(const JsonReader& r) {
        std::vector<T> out;
        for (const JsonReader& element : r.Elements()) out.push_back(element.As<T>());
        return out;
    }
};

namespace json_detail {
// An array of exactly `count` numbers.
void ReadFloats(const JsonReader& r, float* out, size_t count);
}  // namespace json_detail

template <>
struct JsonConvert<Vec2> {
    static Vec2 Read(const JsonReader& r) {
        float f[2];
        json_detail::ReadFloats(r, f, 2);
        return Vec2(f[0], f[1]);
    }
};
template <>
struct JsonConvert<Vec3> {
    static Vec3 Read(const JsonReader& r) {
        float f[3];
        json_detail::ReadFloats(r, f, 3);
        return Vec3(f[0], f[1], f[2]);
    }
};
template <>
struct JsonConvert<Vec4> {
    static Vec4 Read(const JsonReader& r) {
        float f[4];
        json_detail::ReadFloats(r, f, 4);
        return Vec4(f[0], f[1], f[2], f[3]);
    }
};

}  // namespace sl
