/*
 * Builds the developer window anew each frame from the engine's live state, keeping only the
 * selection, the filter text and the hover flag between frames. A click in the object tree sets
 * the selection, and the part below the tree reads it in the same frame. Components and static
 * roots both report their fields to a visitor, which turns each value into text and adds it as a
 * table row.
 */
#include "platform/desktop/inspector.h"

#include <imgui.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/store/preference_store.h"

namespace sl {

namespace {

// Picks the text by the type the value holds. Lists call back into this function for their items,
// so nested lists work too.
std::string ValueText(const FieldValue& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[48];
            // Four significant digits, so 1234.56 shows as 1235.
            std::snprintf(buf, sizeof buf, "%.4g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Vec3& p) const {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%.3g, %.3g, %.3g)", p.x, p.y, p.z);
            return buf;
        }
        std::string operator()(const Color& c) const {
            char buf[96];
            std::snprintf(buf, sizeof buf, "rgba(%.2f, %.2f, %.2f, %.2f)", c.r, c.g, c.b, c.a);
            return buf;
        }
        std::string operator()(const FieldList& l) const {
            std::string out = "[";
            // Long lists are cut to keep a row readable: ten items show the first eight, then the
            // total, as in ", ... 10 items".
            for (size_t i = 0; i < l.size() && i < 8; ++i) out += (i ? ", " : "") + ValueText(l[i]);
            if (l.size() > 8) out += ", ... " + std::to_string(l.size()) + " items";
            return out + "]";
        }
        // The casts look into the object, so the pointer must be null or point to a live one. A
        // kind that is neither game object nor component gets a plain "object".
        std::string operator()(const Object* o) const {
            if (!o) return "none";
            if (auto* g = dynamic_cast<const GameObject*>(o)) return g->name();
            if (auto* c = dynamic_cast<const Component*>(o))
                return c->name() + " (" + c->TypeName() + ")";
            return "object";
        }
    };
    // The cast hands std::visit the plain variant that FieldValue is built on.
    return std::visit(Visitor{}, static_cast<const FieldValue::variant&>(v));
}

class TableVisitor : public FieldVisitor {
  public:
    void Visit(std::string_view name, const FieldValue& value) override {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        // A string_view need not end in a null character, so the end is passed explicitly.
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
        ImGui::TableSetColumnIndex(1);
        std::string text = ValueText(value);
        ImGui::TextUnformatted(text.c_str());
    }
};

// Runs visit only when ImGui opens the table, and EndTable belongs to that case alone.
void FieldTable(const char* id, const std::function<void(FieldVisitor&)>& visit) {
    if (ImGui::BeginTable(id, 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable)) {
        TableVisitor v;
        visit(v);
        ImGui::EndTable();
    }
}

// True when the object or anything below it has the filter in its name, case-sensitively. Parents
// of a match therefore stay in the tree, so the match can be reached, while siblings that don't
// match drop out.
bool Matches(const GameObject& o, const char* filter) {
    if (!filter[0]) return true;
    if (o.name().find(filter) != std::string::npos) return true;
    for (Transform* c : o.transform().Children())
        if (Matches(c->gameObject(), filter)) return true;
    return false;
}

}  // namespace

void Inspector::Draw(Engine& engine, const RenderStats& stats, float frameMs) {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 600), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.9f);
    if (!ImGui::Begin("Inspector (F1)")) {
        // A collapsed window still has a title bar under the mouse, so the flag is refreshed here
        // too. ImGui wants End even after Begin returned false.
        hovered_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows);
        ImGui::End();
        return;
    }
    // The extra flag keeps the overlay hovered while one of its widgets is held, as during a drag.
    hovered_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows |
                                      ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ImGui::Text("scene %s   frame %.2f ms   draws %d   meshes %d   lights %d   particles %d",
                engine.scenes().ActiveSceneName().c_str(), frameMs, stats.drawCalls, stats.meshes,
                stats.lights, stats.particles);
    ImGui::Text("time %.2f s   scale %.2f   objects %zu   target cameras %d   flare probes %d",
                engine.time().time, engine.time().timeScale, engine.AllObjects().size(),
                stats.targets, stats.flareProbes);

    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::InputText("filter", filter_, sizeof filter_);
        ImGui::BeginChild("tree", ImVec2(0, 220), true);
        // A std::function, because the lambda has to call itself by name for the children.
        std::function<void(GameObject&)> node = [&](GameObject& o) {
            if (!Matches(o, filter_)) return;
            ImGuiTreeNodeFlags flags =
                ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
            if (o.transform().ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
            if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
            if (!o.activeInHierarchy())
                ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
            // The object's address is the ImGui ID, so objects with equal names open and close
            // separately. The name goes through "%s" because it may contain percent signs.
            bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
            // Popped before the children are drawn, so each one chooses its own colour.
            if (!o.activeInHierarchy()) ImGui::PopStyleColor();
            if (ImGui::IsItemClicked()) selected_ = &o;
            if (open) {
                for (Transform* c : o.transform().Children()) node(c->gameObject());
                // Leaves also count as open, so they reach this pop as well; each open node needs
                // exactly one.
                ImGui::TreePop();
            }
        };
        for (GameObject* root : engine.RootObjects())
            if (!root->IsDestroyed()) node(*root);
        ImGui::EndChild();
        // Read afresh each frame; with nothing selected the details are left out.
        if (GameObject* sel = selected_.get()) {
            ImGui::Text("%s  (tag %s, layer %d, %s)", sel->name().c_str(), sel->tag().c_str(),
                        sel->layer(), sel->activeInHierarchy() ? "active" : "inactive");
            Vec3 p = sel->transform().Position(), e = sel->transform().EulerAngles();
            ImGui::Text("position (%.2f, %.2f, %.2f)  rotation (%.1f, %.1f, %.1f)", p.x, p.y, p.z,
                        e.x, e.y, e.z);
            for (const auto& c : sel->Components()) {
                if (c->IsDestroyed()) continue;
                // ImGui hides what follows "##" but counts it in the ID, so two components of the
                // same type on one object stay apart.
                std::string label = c->TypeName() + (c->enabled() ? "" : " (disabled)") + "##" +
                                    std::to_string(c->CreationIndex());
                if (ImGui::TreeNode(label.c_str())) {
                    Component* comp = c.get();
                    FieldTable("fields", [comp](FieldVisitor& v) { comp->VisitFields(v); });
                    ImGui::TreePop();
                }
            }
        }
    }
    if (ImGui::CollapsingHeader("Field roots")) {
        for (const std::string& root : FieldRoots::Names()) {
            if (ImGui::TreeNode(root.c_str())) {
                FieldTable(root.c_str(), [&root](FieldVisitor& v) { FieldRoots::Visit(root, v); });
                ImGui::TreePop();
            }
        }
    }
    // The header comes first in the condition so that it is drawn even without preferences;
    // prefs() is reached only when they exist.
    if (ImGui::CollapsingHeader("Preferences") && engine.HasPrefs()) {
        if (ImGui::BeginTable("prefs", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable)) {
            for (const PrefEntry& e : engine.prefs().Entries()) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                ImGui::TextUnformatted(e.key.c_str());
                ImGui::TableSetColumnIndex(1);
                if (e.kind == PrefKind::Int)
                    ImGui::Text("%d", e.intValue);
                else if (e.kind == PrefKind::Float)
                    ImGui::Text("%g", double(e.floatValue));
                else
                    ImGui::TextUnformatted(e.stringValue.c_str());
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

}  // namespace sl
