#pragma once
// The free-roam scene with its challenges (support/freeroam_scene.h), and helpers that stand in
// for the car touching a starter or a checkpoint.
#include <gtest/gtest.h>

#include <string>

#include "challenges/challenge_run.h"
#include "challenges/event_properties.h"
#include "freeroam/challenge_link.h"
#include "freeroam/menu_controller.h"
#include "platform/core/game_object.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

class ChallengeSceneTest : public FreeroamScene {
  protected:
    // Prefs set before this land in the scene (levels, first-run keys, cups).
    void Load() {
        ASSERT_TRUE(LoadFreeroam(0.5f));
        ASSERT_TRUE(mc->challenge);
        // No ad is ever ready here; a rewarded request pays at once.
        mc->requestRewarded = [](std::function<void()> pay) { pay(); };
    }
    // Whole frames: a duration of whole frames never runs one more (the timings tested here
    // fall on frame edges).
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.Frame(kFrame);
    }
    ChallengeRun& run() { return *mc->challenge; }
    std::string state() { return std::string(ChallengeStateName(run().machine.state())); }

    // The placed starter's trigger holder of a challenge, or null.
    GameObject* Holder(const std::string& type, const std::string& no) {
        GameObject* parent = run().eventsParent.get();
        if (!parent) return nullptr;
        for (Transform* c : parent->transform().Children()) {
            GameObject& s = c->gameObject();
            if (s.IsDestroyed() || s.transform().ChildCount() == 0) continue;
            GameObject& h = s.transform().GetChild(0).gameObject();
            if (auto* p = h.GetComponent<EventProperties>())
                if (p->eventType == type && p->eventNo == no) return &h;
        }
        return nullptr;
    }
    int StarterLevel(const std::string& type, const std::string& no) {
        GameObject* h = Holder(type, no);
        return h ? h->GetComponent<EventProperties>()->level : -1;
    }
    void Touch(const std::string& type, const std::string& no) {
        GameObject* h = Holder(type, no);
        ASSERT_NE(h, nullptr) << type << " " << no;
        mc->challenges->StarterEntered(*h);
    }
    // Offer, arrival and accept; then the start sequence up to the go step.
    void StartRun(const std::string& type, const std::string& no) {
        Touch(type, no);
        Run(0.6f);  // the slide
        ASSERT_EQ(state(), "offered");
        mc->ButtonStartEvent();
        ASSERT_EQ(state(), "starting");
        Run(1.0f + 3.6f);  // the real-time wait, then 3.5 s to the go step
        ASSERT_EQ(state(), "running");
    }
    // The car reaches the live checkpoint of the running family.
    void ReachCheckpoint() {
        ChallengeFamily* f = run().Current();
        ASSERT_NE(f, nullptr);
        GameObject* live = f->LiveCheckpoint();
        ASSERT_NE(live, nullptr);
        mc->challenges->CheckpointReached(*live);
    }
    int Field(const std::string& name) {
        struct V : FieldVisitor {
            std::string want;
            int64_t got = -9999;
            void Visit(std::string_view n, const FieldValue& v) override {
                if (n == want) {
                    if (auto* i = std::get_if<int64_t>(&v)) got = *i;
                    if (auto* b = std::get_if<bool>(&v)) got = *b;
                    if (auto* d = std::get_if<double>(&v)) got = int64_t(*d);
                }
            }
        } v;
        v.want = name;
        mc->VisitFields(v);
        return int(v.got);
    }
};

}  // namespace sl
