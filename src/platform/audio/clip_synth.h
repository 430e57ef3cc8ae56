#pragma once
// Sounds made in code, so the game has engine, wind, brake, skid, crash, click, nitrous, music
// and cue sounds without recorded files. Every clip is the same on every run (seeded noise), and
// the looping ones hold whole cycles so they loop without a click.
#include <memory>

#include "platform/audio/audio_clip.h"

namespace sl {

class Resources;

namespace ClipSynth {
inline constexpr int kSampleRate = 22050;

std::shared_ptr<AudioClip> EngineOnLoad();   // loop, 1 s: a rough, full engine under load
std::shared_ptr<AudioClip> EngineOffLoad();  // loop, 1 s: softer, the throttle closed
std::shared_ptr<AudioClip> EngineIdle();     // loop, 1 s: a slow putter
std::shared_ptr<AudioClip> Wind();           // loop, 2 s: filtered noise
std::shared_ptr<AudioClip> BrakeSqueal();    // loop, 1 s: a high wavering tone
std::shared_ptr<AudioClip> Skid();           // loop, 1 s: tyre scrub
std::shared_ptr<AudioClip> Crash();          // 0.9 s: a thump and crunch that dies away
std::shared_ptr<AudioClip> Click();          // 0.04 s: a UI click
std::shared_ptr<AudioClip> Nitrous();        // loop, 1 s: a hiss with a low roar
std::shared_ptr<AudioClip> MusicLoop();      // loop, 8 s: four bars at 120 bpm, stereo
std::shared_ptr<AudioClip> StartBeep();      // 0.35 s: a start lamp lighting (660 Hz)
std::shared_ptr<AudioClip> StartGo();        // 0.9 s: the lights turning green (an octave up)
std::shared_ptr<AudioClip> Pickup();         // 0.3 s: a two-note chime for a collected pickup
std::shared_ptr<AudioClip> Payout();         // 0.7 s: a rising three-note jingle for money paid

// Registers every clip above under "Sounds/<Name>" ("Sounds/EngineOnLoad", ...).
void RegisterAll(Resources& resources);
}  // namespace ClipSynth

}  // namespace sl
