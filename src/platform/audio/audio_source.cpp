/*
 * Models listeners and playback positions without touching a sound device. Enabled listeners sit
 * in one shared list ordered by creation, so Active can return the first that belongs to the
 * engine. Update moves a source forward each frame unless that listener is paused, while Play,
 * SetTime and UnPause raise the generation number to signal a restart from time_. The list has no
 * lock, so listeners must be enabled, removed and looked up on one thread.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {

namespace {
// Every enabled listener of every engine, in creation order (there is normally one).
std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> list;
    return list;
}
}  // namespace

AudioListener::~AudioListener() {
    Leave();
}

void AudioListener::OnEnable() {
    auto& list = Listeners();
    // Enabling twice must not list the same listener twice.
    if (std::find(list.begin(), list.end(), this) != list.end()) return;
    // Inserts by creation index, so a re-enabled listener regains its rank: 5 goes between 3 and
    // 9.
    auto at = std::lower_bound(list.begin(), list.end(), this,
                               [](const AudioListener* a, const AudioListener* b) {
                                   return a->CreationIndex() < b->CreationIndex();
                               });
    list.insert(at, this);
}

void AudioListener::OnDisable() {
    Leave();
}

void AudioListener::OnMarkedDestroyed() {
    Leave();
}

void AudioListener::VisitFields(FieldVisitor& v) const {
    v("volume", volume);
    v("pause", pause);
}

void AudioListener::Leave() {
    // Erasing an absent entry does nothing, so disabling, marking and destruction may all call
    // this for one listener.
    std::erase(Listeners(), this);
}

AudioListener* AudioListener::Active(const Engine& engine) {
    for (AudioListener* l : Listeners())
        if (&l->engine() == &engine) return l;
    return nullptr;
}

void AudioSource::Play() {
    if (!clip) {
        playing_ = false;
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    ++generation_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    // One-shots are silenced here as well, whereas Play leaves them sounding.
    oneShots_.clear();
}

void AudioSource::Pause() {
    // Only the main clip is held; one-shots keep advancing.
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    if (paused_) {
        paused_ = false;
        // Resuming counts as a restart too, from the position held during the pause.
        ++generation_;
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->length() <= 0) return;
    oneShots_.push_back({std::move(oneShot), std::max(0.0f, volumeScale), 0, nextOneShotId_++});
}

bool AudioSource::isPlaying() const {
    return (playing_ && !paused_) || !oneShots_.empty();
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    // Without a clip the range is 0 to 0, so the position becomes 0.
    float len = clip ? clip->length() : 0;
    time_ = std::clamp(seconds, 0.0f, len);
    ++generation_;
}

void AudioSource::Advance(float dt) {
    if (!(dt > 0)) return;
    // A negative pitch counts as 0, so playback never runs backwards. One-shots use the same rate.
    float rate = std::max(0.0f, pitch) * dt;
    if (playing_ && !paused_ && clip) {
        float len = clip->length();
        time_ += rate;
        if (time_ >= len) {
            if (loop && len > 0) {
                // Keeps the overshoot so the loop stays in time: 1.03 s in a 1 s clip continues at
                // 0.03 s.
                time_ = std::fmod(time_, len);
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    // A shot shorter than a frame still lasts its first frame, so the sound output, which looks
    // once a frame, sees it and starts it (a click in a slow frame was never heard).
    for (OneShot& s : oneShots_) s.time += rate;
    // Runs before the flags are set below: a 0.04 s shot in a 0.1 s frame survives this pass and
    // goes in the next.
    std::erase_if(oneShots_,
                  [](const OneShot& s) { return s.time >= s.clip->length() && s.advanced; });
    for (OneShot& s : oneShots_) s.advanced = true;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    if (AudioListener* l = AudioListener::Active(engine()); l && l->pause) return;
    Advance(engine().time().unscaledDeltaTime);
}

void AudioSource::VisitFields(FieldVisitor& v) const {
    v("clip", clip ? clip->name() : std::string());
    v("isPlaying", isPlaying());
    v("time", time_);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("mute", mute);
    v("enabled", enabled());
}

}  // namespace sl
