/*
 * Plays one-shots through a single shared source, a child of the active listener's object that is
 * made on first use and found again by its name on later calls.
 */
#include "platform/audio/cue.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"

namespace sl {

bool PlayCue(Engine& engine, const std::string& path, float volume) {
    AudioListener* listener = AudioListener::Active(engine);
    auto clip = engine.resources().load<AudioClip>(path);
    if (!listener || !clip) return false;
    // One source for every cue, on the listener's object, so the cues follow the scene's life.
    GameObject& at = listener->gameObject();
    AudioSource* source = nullptr;
    for (Transform* c : at.transform().Children())
        if (c->gameObject().name() == "Cue AudioSource")
            source = c->gameObject().GetComponent<AudioSource>();
    // Also reached after a new listener object takes over, since the earlier source hangs under
    // the old one and isn't among this object's children.
    if (!source) {
        source = &engine.CreateObject("Cue AudioSource", &at).AddComponent<AudioSource>();
        source->spatialBlend = 0;
    }
    source->PlayOneShot(std::move(clip), std::clamp(volume, 0.0f, 1.0f));
    return true;
}

}  // namespace sl
