/*
 * Lists the saved replays six to a page, plays or deletes the chosen one, and carries the player
 * between the list and the viewer. Scan reads the folder into entries, and Show writes the current
 * state to the widgets; moving the selection, turning a page and asking to delete change that
 * state first and then call Show. PlayEntry reads the file and gives it to ReplayViewerHost, which
 * waits for the next frame because starting a viewer replaces the scene that is still running. On
 * leaving, the host loads the scene it was given and puts any message into the new menu's status
 * line.
 */
#include "replay/replays_menu.h"

#include <algorithm>
#include <type_traits>

#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "replay/race_replay.h"
#include "replay/replay_viewer.h"

namespace sl {

namespace {

const std::string kGarageScene = "MainGarage";

// Stores either the object at the path or its component of type T. A path that is not found leaves
// the Ref empty instead of failing, which is why Show tests each widget before it writes to it.
template <class T>
void Bind(GameObject& root, const std::string& path, Ref<T>& out) {
    if (Transform* t = root.transform().Find(path)) {
        if constexpr (std::is_same_v<T, GameObject>)
            out = &t->gameObject();
        else
            out = t->gameObject().GetComponent<T>();
    }
}

}  // namespace

// ---- the viewer's host ----

ReplayViewerHost::ReplayViewerHost() = default;
// Defined here because the header only forward-declares ReplayViewer, and destroying the
// unique_ptr needs the complete type.
ReplayViewerHost::~ReplayViewerHost() = default;

// The two checks at the top return before a viewer exists, so the current scene is untouched by
// them. Once Start has been tried, a failure has to clean up and load backScene, because the
// viewer may already have replaced the scene.
bool ReplayViewerHost::Play(Engine& engine, Replay replay, std::string backScene,
                            std::string& error) {
    if (viewer_) {
        error = "a replay is already playing";
        return false;
    }
    if (std::string why = ReplayMismatch(replay, engine.resources().dataDir()); !why.empty()) {
        error = why;
        return false;
    }
    viewer_ = std::make_unique<ReplayViewer>(std::move(replay));
    // Leaving: the frames go back to the clock, and the player to the screen it came from.
    viewer_->SetExitHandler([this, &engine, backScene] {
        engine.SetFrameDriver(nullptr);
        engine.time().timeScale = 1;
        // A copy, because error() returns a reference into the viewer, which is gone once this
        // handler ends.
        const std::string message = viewer_->error();
        viewer_->Finish(engine);
        // Empties viewer_ before the next scene is built, so the host already counts as free
        // there, while the local pointer keeps the viewer alive until the handler returns.
        std::unique_ptr<ReplayViewer> done = std::move(viewer_);
        // The scene is loaded at once, not queued, so that the search below finds the new menu and
        // not the old one.
        if (!engine.scenes().LoadSceneNow(backScene)) engine.Quit();
        if (!message.empty())
            if (auto* menu = engine.FindObjectOfType<ReplaysMenu>())
                if (Text* t = menu->status.get()) t->text = message;
    });
    if (!viewer_->Start(engine, error)) {
        // The same hand-back as on leaving, but the message stays in the caller's error string for
        // the caller to show.
        engine.SetFrameDriver(nullptr);
        viewer_->Finish(engine);
        viewer_.reset();
        engine.scenes().LoadSceneNow(backScene);
        return false;
    }
    return true;
}

void ReplayViewerHost::PlayNextFrame(Engine& engine, Replay replay, std::string backScene) {
    // A std::function must be copyable, so the replay is held through a shared_ptr: copies of the
    // closure share one replay, and it can still be moved out when the viewer starts.
    auto shared = std::make_shared<Replay>(std::move(replay));
    engine.SetFrameDriver([this, shared, backScene](Engine& e, float) {
        // Cleared before Play, because the viewer installs its own driver there and clearing
        // afterwards would remove it.
        e.SetFrameDriver(nullptr);
        std::string error;
        if (Play(e, std::move(*shared), backScene, error)) return;
        Log::Error(error);
        // A replay refused by Play's first checks leaves the old scene up, while a failed Start
        // has already loaded backScene. The name test avoids building that scene a second time.
        if (e.scenes().ActiveSceneName() != backScene) e.scenes().LoadSceneNow(backScene);
        if (auto* menu = e.FindObjectOfType<ReplaysMenu>())
            if (Text* t = menu->status.get()) t->text = error;
    });
}

// ---- the openers ----

void ReplaysOpener::OpenReplays() {
    engine().scenes().LoadScene(kReplaysScene);
}

void ReplaysOpener::DescribeActions(ActionList& a) const {
    a.Add("OpenReplays", &ReplaysOpener::OpenReplays);
}

// ---- the screen ----

void ReplaysMenu::Start() {
    Scan();
}

// True only on the frame a control goes from up to down: readings of 0, 1, 1, 0 give false, true,
// false, false. A control asked about for the first time counts as having been up.
bool ReplaysMenu::Pressed(const char* control) {
    const bool down = engine().controls().Get(control) > 0.5f;
    const bool was = was_[control];
    was_[control] = down;
    return down && !was;
}

void ReplaysMenu::Update() {
    // Every key is read each frame, so a held key does not act again on the next.
    const bool up = Pressed("menu_up"), down = Pressed("menu_down");
    const bool prev = Pressed("menu_prev"), next = Pressed("menu_next");
    const bool play = Pressed("menu_play"), remove = Pressed("menu_delete");
    // Both are read into variables first; calling them inside the || would skip the second
    // whenever the first is true and leave its stored state stale.
    const bool backKey = Pressed("back"), pauseKey = Pressed("pause");
    const bool back = backKey || pauseKey;
    if (back) return Back();
    const int n = int(entries.size());
    // Also guards the clamp below, whose upper bound would be -1 for an empty list.
    if (n == 0) return;
    if (up || down) {
        // The selection stops at both ends instead of wrapping, and the page follows it: down from
        // entry 5 selects entry 6, which is on page 1.
        selected = std::clamp(selected + (down ? 1 : -1), 0, n - 1);
        page = selected / kRows;
        confirmDelete = -1;
        Show();
    }
    if (prev) PrevPage();
    if (next) NextPage();
    if (remove) DeleteEntry(selected);
    if (play) PlayEntry(selected);
}

void ReplaysMenu::Scan() {
    entries = ListReplays(replaysDir, dataDir);
    const int n = int(entries.size());
    // Keeps the selection and page valid when the list has shrunk. With 13 entries the last page
    // is 2; after one is deleted, (12 - 1) / 6 gives 1, so the page steps back. An empty list
    // gives 0 for both.
    selected = std::clamp(selected, 0, std::max(0, n - 1));
    page = std::clamp(page, 0, std::max(0, (n - 1) / kRows));
    // The pending delete is an index, and after a new listing the same index may stand for another
    // file.
    confirmDelete = -1;
    Show();
}

void ReplaysMenu::Show() {
    const int n = int(entries.size());
    // Rounds up, so 13 entries make (13 + 5) / 6 = 3 pages; an empty list still reads 1/1.
    const int pages = std::max(1, (n + kRows - 1) / kRows);
    for (int r = 0; r < kRows; ++r) {
        const int i = page * kRows + r;
        Row& row = rows[r];
        GameObject* root = row.root.get();
        if (!root) continue;
        root->SetActive(i < n);
        if (i >= n) continue;
        const ReplayEntry& e = entries[size_t(i)];
        if (Text* t = row.line.get()) {
            t->text = e.Line();
            t->color = !e.readable  ? Color(1, 0.45f, 0.4f)
                       : e.playable ? Color(1, 1, 1)
                                    : Color(0.7f, 0.7f, 0.7f);
        }
        if (Image* bg = row.background.get())
            bg->color = i == selected ? Color(0.25f, 0.3f, 0.45f) : Color(0.16f, 0.17f, 0.22f);
        if (GameObject* p = row.play.get()) p->SetActive(e.playable);
        if (Text* t = row.removeLabel.get()) t->text = i == confirmDelete ? "SURE?" : "DELETE";
    }
    if (Text* t = pageText.get()) t->text = std::to_string(page + 1) + "/" + std::to_string(pages);
    if (GameObject* e = empty.get() ? &empty->gameObject() : nullptr) e->SetActive(n == 0);
    if (Text* t = keepLabel.get())
        t->text =
            engine().prefs().getInt("KeepEveryReplay", 0) ? "KEEP: EVERY RACE" : "KEEP: BEST ONLY";
}

// The index may lie past the end, since PlayRow computes it from the page and row alone. The play
// key also reaches entries whose PLAY button is hidden; for those the answer comes from the
// mismatch check in Play.
void ReplaysMenu::PlayEntry(int index) {
    if (index < 0 || index >= int(entries.size())) return;
    selected = index;
    const ReplayEntry& e = entries[size_t(index)];
    auto say = [this](const std::string& text) {
        if (Text* t = status.get()) t->text = text;
    };
    if (!e.readable) return say(e.fileName + " cannot be read: " + e.error);
    Replay r;
    std::string error;
    if (!ReadReplayFile((replaysDir / e.fileName).string(), r, error)) return say(error);
    ReplayViewerHost* host = engine().GetSystem<ReplayViewerHost>();
    if (!host) return say("this build has no replay viewer");
    say("");
    host->PlayNextFrame(engine(), std::move(r), kReplaysScene);
}

void ReplaysMenu::DeleteEntry(int index) {
    if (index < 0 || index >= int(entries.size())) return;
    selected = index;
    if (confirmDelete != index) {
        confirmDelete = index;
        if (Text* t = status.get())
            t->text = "Press DELETE again to delete " + entries[size_t(index)].fileName;
        Show();
        return;
    }
    std::string error;
    // Copied before Scan replaces entries, since the message below still needs the name.
    const std::string name = entries[size_t(index)].fileName;
    const bool ok = DeleteReplay(replaysDir, name, error);
    Scan();
    if (Text* t = status.get()) t->text = ok ? "Deleted " + name : error;
}

void ReplaysMenu::NextPage() {
    const int n = int(entries.size());
    // (page + 1) * kRows is the first index of the next page. With 12 entries on page 1 that is
    // 12, so there is nothing further to show.
    if ((page + 1) * kRows >= n) return;
    ++page;
    selected = page * kRows;
    confirmDelete = -1;
    Show();
}

void ReplaysMenu::PrevPage() {
    if (page == 0) return;
    --page;
    selected = page * kRows;
    confirmDelete = -1;
    Show();
}

void ReplaysMenu::ToggleKeepEvery() {
    PreferenceStore& p = engine().prefs();
    p.setInt("KeepEveryReplay", p.getInt("KeepEveryReplay", 0) ? 0 : 1);
    Show();
}

void ReplaysMenu::Back() {
    // The list lives in the garage's menus; a build without a garage (the race on its own)
    // has nowhere else to go.
    if (engine().scenes().HasScene(kGarageScene))
        engine().scenes().LoadScene(kGarageScene);
    else
        engine().Quit();
}

void ReplaysMenu::DescribeActions(ActionList& a) const {
    a.Add("Scan", &ReplaysMenu::Scan)
        .Add("PlayRow", &ReplaysMenu::PlayRow)
        .Add("DeleteRow", &ReplaysMenu::DeleteRow)
        .Add("NextPage", &ReplaysMenu::NextPage)
        .Add("PrevPage", &ReplaysMenu::PrevPage)
        .Add("ToggleKeepEvery", &ReplaysMenu::ToggleKeepEvery)
        .Add("Back", &ReplaysMenu::Back);
}

void ReplaysMenu::VisitFields(FieldVisitor& v) const {
    v("count", int(entries.size()));
    v("page", page);
    v("selected", selected);
    std::vector<std::string> lines, names;
    for (const ReplayEntry& e : entries) {
        lines.push_back(e.Line());
        names.push_back(e.fileName);
    }
    v("lines", lines);
    v("files", names);
}

void BuildReplaysScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    // The screen covers the window; the camera only clears behind it.
    Camera& cam = engine.CreateObject("Replays Camera").AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.08f, 0.09f, 0.12f);
    GameObject& obj = engine.CreateObject("ReplaysMenu");
    ReplaysMenu& m = obj.AddComponent<ReplaysMenu>();
    // Both folders must be set before Start runs, because its Scan lists replays from them.
    m.replaysDir = ReplaySaveDir() / "replays";
    m.dataDir = engine.resources().dataDir();
    GameObject& ui = LoadUiLayout(engine, "replays");
    for (int r = 0; r < ReplaysMenu::kRows; ++r) {
        const std::string row = "List/Row" + std::to_string(r);
        ReplaysMenu::Row& out = m.rows[r];
        // The row's root and its background are the same object: one Ref hides the whole row, the
        // other colours its Image.
        Bind(ui, row, out.root);
        Bind(ui, row + "/Line", out.line);
        Bind(ui, row, out.background);
        Bind(ui, row + "/Play", out.play);
        Bind(ui, row + "/Delete", out.remove);
        Bind(ui, row + "/Delete/Label", out.removeLabel);
        Ref<ReplaysMenu> menu = &m;
        for (const char* which : {"/Play", "/Delete"})
            if (Transform* t = ui.transform().Find(row + which))
                if (Button* b = t->gameObject().GetComponent<Button>())
                    b->AddListener([menu, r, which] {
                        // The character after the slash tells "/Play" from "/Delete". The row
                        // number is turned into an entry only at the click, so the listener stays
                        // right after paging.
                        if (ReplaysMenu* mm = menu.get())
                            which[1] == 'P' ? mm->PlayRow(r) : mm->DeleteRow(r);
                    });
    }
    Bind(ui, "Status", m.status);
    Bind(ui, "Page", m.pageText);
    Bind(ui, "Keep/Label", m.keepLabel);
    Bind(ui, "Empty", m.empty);
}

}  // namespace sl
