// The story intro (build index 4), shown once on a fresh install. Until its dialogue and
// characters come into the game, the scene plays a fixed-length opening and then, as the full
// intro does, loads the garage by build index.
#include "platform/core/engine.h"
#include "scenes/game_scenes.h"

namespace sl {

namespace {

class StoryIntroShell : public Component {
  public:
    static constexpr float kIntroSeconds = 5.0f;  // game seconds

    void Start() override { StartSequence(Play()); }
    // Skips the rest of the intro (a tap on "skip").
    void EndIntro() {
        if (ended_) return;
        ended_ = true;
        engine().scenes().LoadScene(1);
    }
    void DescribeActions(ActionList& a) const override {
        a.Add("EndIntro", &StoryIntroShell::EndIntro);
    }

  private:
    Sequence Play() {
        co_await WaitScaled{kIntroSeconds};
        EndIntro();
    }
    bool ended_ = false;
};

}  // namespace

void BuildIntroScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    engine.CreateObject("StoryIntro").AddComponent<StoryIntroShell>();
}

}  // namespace sl
