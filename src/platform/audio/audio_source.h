#pragma once
// A sound source on an object. Playback is modelled headless: the position in the clip advances
// by real frame time × pitch (sound does not stop when the game's time scale is 0; the game
// mutes its sources itself when it pauses), a looping clip wraps, any other stops at its end.
// The desktop shell plays what this state says through the sound device.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace sl {

// The one listener (on the main camera). Its object's position is where sound is heard from.
class AudioListener : public Component {
  public:
    ~AudioListener() override;
    float volume = 1;    // master volume, 0..1
    bool pause = false;  // holds every source still (the shell stops feeding the device)

    // The engine's listener: the earliest created of those enabled on active objects, or
    // null. Listeners register themselves while enabled, so asking costs no scene search.
    static AudioListener* Active(const Engine& engine);

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void Leave();
};

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed; 0 holds the sound still
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float spatialBlend = 0;   // 0: heard the same everywhere; 1: fully 3D
    float minDistance = 1;    // world units: full volume inside
    float maxDistance = 500;  // world units: no further quieter beyond
    bool highPassFilter = false;
    float highPassCutoffHz = 5000;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever else plays, at volume × volumeScale. A null clip is
    // ignored.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    // True while the clip plays (not paused) or a one-shot still sounds.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position in the clip, seconds. Setting it moves playback (clamped into the clip).
    float time() const { return time_; }
    void SetTime(float seconds);

    // Advances playback by `realSeconds` (Update does it with the real frame time).
    void Advance(float realSeconds);

    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        float time = 0;  // seconds into the clip
        uint64_t id = 0;
        bool advanced = false;  // has lived through one advance (one frame)
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    // Bumped by Play and by SetTime, so the sound output knows to restart from time().
    uint64_t playGeneration() const { return generation_; }
    bool clipPlaying() const { return playing_ && !paused_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool playing_ = false, paused_ = false;
    float time_ = 0;
    uint64_t generation_ = 0;
    uint64_t nextOneShotId_ = 1;
    std::vector<OneShot> oneShots_;
};

}  // namespace sl
