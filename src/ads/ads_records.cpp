/*
 * Turns JSON text into the three ad configuration records and offers small helpers for using them.
 * Each Parse function gets its root from Document and passes it to ForMembers with a table that
 * pairs lower-case member names with readers. A reader fills its field, treats null in its own
 * way, or throws through Where, which carries the path down to the bad value. The record is built
 * in a local and returned at the end, so a failure gives the caller an exception and never a
 * half-read record.
 */
#include "ads/ads_records.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/json/json.h"

namespace sl {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The root has an empty path and must not leave a leading dot: "" and "structAds" give
// "structAds", and that with "Shop" gives "structAds.Shop".
std::string Join(const std::string& path, std::string_view member) {
    return path.empty() ? std::string(member) : path + "." + std::string(member);
}

// Where a problem is: "dataNetwork: listIDAddValueFA[2].value".
struct Where {
    // Only a view of the caller's text, so a Where must not outlive the parse call. The path is
    // owned, as it is put together on the way down.
    std::string_view source;
    std::string path;
    // Being noreturn, it lets a reader go straight on to use a value after a failed test, as
    // ReadFloat does with *n.
    [[noreturn]] void Fail(const std::string& what) const {
        throw JsonError(std::string(source) + ": " + (path.empty() ? "(root)" : path) + ": " +
                        what);
    }
};

std::string Describe(const Json& v) {
    std::string s = v.dump();
    // Keeps error messages short when the wrong value is a whole object or list: a dump of 40
    // bytes stays whole, and one of 41 is cut to 40 plus the dots.
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    return std::string(v.type_name()) + " " + s;
}

// Values typed into a remote console often arrive quoted ("5", "true"); they are read as
// what they plainly say, and anything else is still an error.
std::optional<double> NumberIn(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole string must be the number. "5" gives 5, while "5 s", " 5" and "" give nothing,
    // since from_chars stops at the first foreign character and skips no leading space.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return d;
}

void ReadFloat(const Json& v, const Where& w, float& out) {
    // Returning without a write is what keeps the field's default for a null. ReadInt and ReadBool
    // do the same.
    if (v.is_null()) return;
    std::optional<double> n = NumberIn(v);
    if (!n) w.Fail("expected a number, found the " + Describe(v));
    double d = *n;
    // Must come before the cast, because converting a double beyond float's range is undefined:
    // 1e39 fails here. The finite test is needed as well, since from_chars accepts the strings
    // "nan" and "inf".
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        w.Fail("number out of range");
    out = float(d);
}

void ReadInt(const Json& v, const Where& w, int32_t& out) {
    if (v.is_null()) return;
    std::optional<double> n = NumberIn(v);
    if (!n) w.Fail("expected an integer, found the " + Describe(v));
    double d = *n;
    // A whole number written as 2.0 passes and 2.5 does not. NaN fails the first test because it
    // is unequal to itself, and infinity fails the range tests, so the cast below only sees values
    // that fit.
    if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        w.Fail("expected a 32-bit integer, found " + v.dump());
    out = int32_t(d);
}

void ReadBool(const Json& v, const Where& w, bool& out) {
    if (v.is_null()) return;
    // Strings are matched without regard to case, so "TRUE" is read as true. Others, such as "yes"
    // or "1", fall through to the type check and fail, as does the number 1.
    if (v.is_string()) {
        std::string t = Lower(v.get<std::string>());
        if (t == "true" || t == "false") {
            out = t == "true";
            return;
        }
    }
    if (!v.is_boolean()) w.Fail("expected true or false, found the " + Describe(v));
    out = v.get<bool>();
}

// A null clears the field here, where the number readers leave it alone. Nothing is converted: an
// unquoted 5 given for an ad unit is an error.
void ReadString(const Json& v, const Where& w, std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_string()) w.Fail("expected a string, found the " + Describe(v));
    out = v.get<std::string>();
}

using MemberFn = std::function<void(const Json&, const Where&)>;

// Calls the handler of each member whose lower-cased name is known; others are ignored.
void ForMembers(const Json& obj, const Where& w,
                const std::unordered_map<std::string, MemberFn>& handlers) {
    if (!obj.is_object()) w.Fail("expected an object, found the " + Describe(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        auto h = handlers.find(Lower(it.key()));
        if (h != handlers.end()) h->second(it.value(), Where{w.source, Join(w.path, it.key())});
    }
}

// An absent value leaves the floor at 0. A null is not an object and would fail in ForMembers,
// which is why ReadIdList handles null entries before calling this.
StructID ReadStructID(const Json& v, const Where& w) {
    StructID s;
    ForMembers(v, w,
               {{"id", [&](const Json& m, const Where& mw) { ReadString(m, mw, s.id); }},
                {"value", [&](const Json& m, const Where& mw) { ReadFloat(m, mw, s.value); }}});
    return s;
}

void ReadIdList(const Json& v, const Where& w, std::optional<std::vector<StructID>>& out) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_array()) w.Fail("expected a list, found the " + Describe(v));
    // Filled aside and moved into the field at the end, so an error halfway leaves the field as it
    // was. An empty JSON list gives a present but empty list, unlike null, which gives none.
    std::vector<StructID> list;
    for (size_t i = 0; i < v.size(); ++i) {
        Where ew{w.source, w.path + "[" + std::to_string(i) + "]"};
        // A null entry is an entry with no id that nothing will ever choose before a real one.
        if (v[i].is_null()) {
            list.push_back(StructID{});
            continue;
        }
        list.push_back(ReadStructID(v[i], ew));
    }
    out = std::move(list);
}

void ReadAutoFloor(const Json& v, const Where& w, std::optional<DataAdmobAutoFloor>& out) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    // Even an empty object produces a present record whose fields are all none, so callers must
    // test the fields as well as the record.
    DataAdmobAutoFloor d;
    ForMembers(v, w,
               {{"listmanualid",
                 [&](const Json& m, const Where& mw) { ReadIdList(m, mw, d.listManualID); }},
                {"idhi", [&](const Json& m, const Where& mw) { ReadString(m, mw, d.idHi); }},
                {"idme", [&](const Json& m, const Where& mw) { ReadString(m, mw, d.idMe); }}});
    out = std::move(d);
}

// Builds a fresh rule each time, so members left out of the text take their defaults and nothing
// carries over from an earlier rule.
StructInfoAds ReadInfoAds(const Json& v, const Where& w) {
    StructInfoAds r;
    if (v.is_null()) return r;  // a null rule reads as a fresh rule: no ads there
    ForMembers(
        v, w,
        {{"isshow", [&](const Json& m, const Where& mw) { ReadBool(m, mw, r.isShow); }},
         {"timeshow", [&](const Json& m, const Where& mw) { ReadFloat(m, mw, r.timeShow); }},
         {"levelunlock", [&](const Json& m, const Where& mw) { ReadInt(m, mw, r.levelUnlock); }}});
    return r;
}

// Parses the text; nullopt for "null" or an empty (or blank) text.
std::optional<Json> Document(std::string_view text, std::string_view source) {
    // Tested before parsing because blank text is not valid JSON and would otherwise be an error.
    // all_of is true for an empty range, so "" is covered too.
    auto blank = std::all_of(text.begin(), text.end(),
                             [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (blank) return std::nullopt;
    Json doc = ParseJson(text, source);
    if (doc.is_null()) return std::nullopt;
    return doc;
}

}  // namespace

std::optional<DataAdsMediationConfig> ParseMediationConfig(std::string_view text,
                                                           std::string_view source) {
    std::optional<Json> doc = Document(text, source);
    if (!doc) return std::nullopt;
    DataAdsMediationConfig c;
    Where w{source, ""};
    // These helpers return handlers that refer to the fields of `c` itself. Capturing the
    // reference parameter binds to the field it names, so the handlers stay valid after the helper
    // returns, as long as `c` lives; the table is gone once ForMembers has finished.
    auto str = [](std::optional<std::string>& f) {
        return [&f](const Json& m, const Where& mw) { ReadString(m, mw, f); };
    };
    auto list = [](std::optional<std::vector<StructID>>& f) {
        return [&f](const Json& m, const Where& mw) { ReadIdList(m, mw, f); };
    };
    auto floor = [](std::optional<DataAdmobAutoFloor>& f) {
        return [&f](const Json& m, const Where& mw) { ReadAutoFloor(m, mw, f); };
    };
    ForMembers(*doc, w,
               {{"typemediation",
                 [&](const Json& m, const Where& mw) { ReadInt(m, mw, c.typeMediation); }},
                {"maxsdkkey", str(c.maxSDKKey)},
                {"idopenads", str(c.idOpenAds)},
                {"idfa", str(c.idFA)},
                {"idrw", str(c.idRW)},
                {"idbn", str(c.idBN)},
                {"dataadmobautofloorfa", floor(c.dataAdmobAutoFloorFA)},
                {"dataadmobautofloorrw", floor(c.dataAdmobAutoFloorRW)},
                {"dataadmobautofloorbn", floor(c.dataAdmobAutoFloorBN)},
                {"listmanualidfa", list(c.listManualIDFA)},
                {"listmanualidrw", list(c.listManualIDRW)},
                {"listmanualidbn", list(c.listManualIDBN)},
                {"listidaddvaluefa", list(c.listIDAddValueFA)},
                {"listidaddvaluerw", list(c.listIDAddValueRW)},
                {"listidaddvaluebn", list(c.listIDAddValueBN)},
                {"timedelayload",
                 [&](const Json& m, const Where& mw) { ReadFloat(m, mw, c.timeDelayLoad); }},
                {"valueadd", [&](const Json& m, const Where& mw) { ReadFloat(m, mw, c.valueAdd); }},
                {"idbnadmob", str(c.idBNAdmob)}});
    return c;
}

std::optional<StructAdsConfig> ParseAdsConfig(std::string_view text, std::string_view source) {
    std::optional<Json> doc = Document(text, source);
    if (!doc) return std::nullopt;
    StructAdsConfig c;
    Where w{source, ""};
    ForMembers(*doc, w,
               {{"configbanner",
                 [&](const Json& m, const Where& mw) { c.configBanner = ReadInfoAds(m, mw); }},
                {"structads", [&](const Json& m, const Where& mw) {
                     // Cleared before the null test, so a null empties the table, and a second
                     // member spelled differently, such as "STRUCTADS", replaces the first table
                     // and does not add to it.
                     c.structAds.clear();
                     if (m.is_null()) return;  // no table: no placements
                     if (!m.is_object())
                         mw.Fail("expected an object of placements, found the " + Describe(m));
                     // Placement names skip ForMembers and its lower-casing, so "Shop" and "shop"
                     // are two rules. A placement set to null still gets an entry, one with isShow
                     // false.
                     for (auto it = m.begin(); it != m.end(); ++it)
                         c.structAds[it.key()] =
                             ReadInfoAds(it.value(), Where{mw.source, Join(mw.path, it.key())});
                 }}});
    return c;
}

std::optional<NativeConfigRemote> ParseNativeConfig(std::string_view text,
                                                    std::string_view source) {
    std::optional<Json> doc = Document(text, source);
    if (!doc) return std::nullopt;
    NativeConfigRemote c;
    Where w{source, ""};
    auto str = [](std::optional<std::string>& f) {
        return [&f](const Json& m, const Where& mw) { ReadString(m, mw, f); };
    };
    ForMembers(
        *doc, w,
        {{"isenable", [&](const Json& m, const Where& mw) { ReadBool(m, mw, c.isEnable); }},
         {"timedestroy", [&](const Json& m, const Where& mw) { ReadFloat(m, mw, c.timeDestroy); }},
         {"hiid", str(c.hiId)},
         {"meid", str(c.meId)},
         {"allid", str(c.allId)},
         {"listid", [&](const Json& m, const Where& mw) {
              c.listId.clear();
              if (m.is_null()) return;  // an absent list is an empty list
              if (!m.is_array()) mw.Fail("expected a list of strings, found the " + Describe(m));
              for (size_t i = 0; i < m.size(); ++i) {
                  // Stricter than the ID lists of the mediation record: a null entry is an error
                  // here, and the message gives its index, as in "listId[2]".
                  if (!m[i].is_string())
                      Where{mw.source, mw.path + "[" + std::to_string(i) + "]"}.Fail(
                          "expected a string, found the " + Describe(m[i]));
                  c.listId.push_back(m[i].get<std::string>());
              }
          }}});
    return c;
}

// Equal values keep their incoming order, so 2 (a), 1, 2 (b) becomes 1, 2 (a), 2 (b). The
// comparison needs values that are not NaN, which ReadFloat guarantees for parsed lists.
void SortStructIDs(std::vector<StructID>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const StructID& a, const StructID& b) { return a.value < b.value; });
}

float WaterfallRetryDelaySeconds(float timeDelayLoad) {
    // Written as a negated test because a comparison with NaN is false and so takes the minimum
    // too. 0 and 0.5 both give 1, and 2.5 stays 2.5.
    if (!(timeDelayLoad >= kMinTimeDelayLoadSeconds)) return kMinTimeDelayLoadSeconds;  // NaN too
    return timeDelayLoad;
}

// The result refers either to the caller's own list or to a static one that outlives the call.
// Don't pass a temporary or keep the reference after the optional is reset.
const std::vector<StructID>& ListOrEmpty(const std::optional<std::vector<StructID>>& list) {
    static const std::vector<StructID> empty;
    return list ? *list : empty;
}

// Follows the same lifetime rule as ListOrEmpty. A caller can't tell a missing string from an
// empty one by the result.
const std::string& StringOrEmpty(const std::optional<std::string>& s) {
    static const std::string empty;
    return s ? *s : empty;
}

}  // namespace sl
