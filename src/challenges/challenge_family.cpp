/*
 * Keeps the table of challenge families and compares their type names without regard to case.
 * Registrations fill it through Add; content loading then asks for Canonical and Definition, while
 * scene setup calls Make for instances of its own. ChallengeRun::Family searches those scene
 * instances, and MakeContext bundles what their calls receive.
 */
#include "challenges/challenge_family.h"

#include <algorithm>
#include <stdexcept>

#include "challenges/challenge_run.h"
#include "freeroam/menu_controller.h"

namespace sl {

namespace {
bool SameType(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}
}  // namespace

FamilyRegistry& FamilyRegistry::Get() {
    // Built on first use, so registrations made during static initialisation find it ready
    // whatever order the source files start in.
    static FamilyRegistry registry;
    return registry;
}

void FamilyRegistry::Add(std::string type, FamilyFactory make) {
    // The lookup ignores case, so "timetrial" clashes with "TimeTrial".
    if (FindEntry(type))
        throw std::logic_error("challenge family \"" + type + "\" is registered twice");
    entries_.push_back(Entry{std::move(type), std::move(make), nullptr});
}

const FamilyRegistry::Entry* FamilyRegistry::FindEntry(std::string_view type) const {
    for (const Entry& e : entries_)
        if (SameType(e.type, type)) return &e;
    return nullptr;
}

bool FamilyRegistry::Has(std::string_view type) const {
    return FindEntry(type) != nullptr;
}

std::string FamilyRegistry::Canonical(std::string_view type) const {
    const Entry* e = FindEntry(type);
    return e ? e->type : std::string();
}

std::unique_ptr<ChallengeFamily> FamilyRegistry::Make(std::string_view type) const {
    const Entry* e = FindEntry(type);
    return e ? e->make() : nullptr;
}

std::vector<std::string> FamilyRegistry::Types() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.type);
    std::sort(out.begin(), out.end());
    return out;
}

const ChallengeFamily* FamilyRegistry::Definition(std::string_view type) const {
    const Entry* e = FindEntry(type);
    if (!e) return nullptr;
    // Made on first request and then kept, separate from the instances that Make hands out.
    if (!e->definition) e->definition = e->make();
    return e->definition.get();
}

ChallengeFamily* ChallengeRun::Family(std::string_view type) const {
    for (const auto& [name, family] : families)
        if (SameType(name, type)) return family.get();
    return nullptr;
}

ChallengeContext MakeContext(MenuController& mc, ChallengeRun& run) {
    // Falls back to the canvas root when there is no dashboards widget. One of the two must be
    // bound, as the result is dereferenced below.
    GameObject* hud = run.hud.dashboards ? run.hud.dashboards.get() : run.hud.root.get();
    return ChallengeContext{mc.engine(), mc, run, run.eventProperties, *hud, run.courseLevel};
}

}  // namespace sl
