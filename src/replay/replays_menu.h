#pragma once
// The replays screen ("Replays"): the saved replays with course, car, time and date, each one
// played in the replay viewer or deleted. It is reached from the garage menu and from the lap
// race's results; its BACK (Escape, Backspace) goes to the garage. The viewer's EXIT (and its
// key) comes back here.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "replay/replay_list.h"

namespace sl {

class Button;
class Image;
class ReplayViewer;
class Text;

inline const std::string kReplaysScene = "Replays";

// Owns the replay viewer while a replay opened from the game plays, across the race scenes the
// viewer builds, and takes the player back to where the replay was opened from.
class ReplayViewerHost : public EngineSystem {
  public:
    ReplayViewerHost();
    ~ReplayViewerHost() override;
    // Starts the viewer on `replay`; its exit loads `backScene`. Call it between frames: it
    // replaces the scene at once.
    bool Play(Engine& engine, Replay replay, std::string backScene, std::string& error);
    // The same from inside a frame (a button, a key): the viewer starts at the beginning of
    // the next frame, before anything of this one's scene runs again. A replay that cannot
    // start leaves its message on the screen `backScene` builds.
    void PlayNextFrame(Engine& engine, Replay replay, std::string backScene);
    ReplayViewer* viewer() { return viewer_.get(); }

  private:
    std::unique_ptr<ReplayViewer> viewer_;
};

// The on-screen buttons that open the replays screen (garage menu, race results).
class ReplaysOpener : public Component {
  public:
    void OpenReplays();
    void DescribeActions(ActionList& a) const override;
};

class ReplaysMenu : public Component {
  public:
    static constexpr int kRows = 6;
    struct Row {
        Ref<GameObject> root;
        Ref<Text> line;
        Ref<Image> background;
        Ref<GameObject> play, remove;
        Ref<Text> removeLabel;
    };

    std::filesystem::path replaysDir;
    std::filesystem::path dataDir;
    Row rows[kRows];
    Ref<Text> status, pageText, keepLabel, empty;

    // ---- state ----
    std::vector<ReplayEntry> entries;
    int page = 0;
    int selected = 0;        // index into entries
    int confirmDelete = -1;  // the entry whose DELETE was pressed once

    void Start() override;
    void Update() override;

    void Scan();
    void Show();
    void PlayEntry(int index);
    // The first press asks, the second deletes.
    void DeleteEntry(int index);
    void NextPage();
    void PrevPage();
    void ToggleKeepEvery();
    void Back();
    // For the row buttons and scripts: row r of the page shown.
    void PlayRow(int row) { PlayEntry(page * kRows + row); }
    void DeleteRow(int row) { DeleteEntry(page * kRows + row); }

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    std::map<std::string, bool, std::less<>> was_;
    bool Pressed(const char* control);
};

void BuildReplaysScene(Engine& engine);

}  // namespace sl
