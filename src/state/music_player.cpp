/*
 * Starts music on the object's audio source, adding one if it is missing. With an intro set, that
 * clip plays unlooped and a delayed call hands over to the loop clip; without one, the loop clip
 * starts at once.
 */
#include "state/music_player.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace sl {

void MusicPlayer::Start() {
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) source = &gameObject().AddComponent<AudioSource>();
    if (intro) {
        source->clip = intro;
        source->loop = false;
        // A 3 s intro schedules the switch 2.98 s from now.
        source->Play();
        // The loop takes over a moment before the intro ends, so there is no gap.
        Invoke([this] { playLoop(); }, intro->length() - 0.02f);
    } else {
        source->clip = loop;
        source->loop = true;
        source->Play();
    }
}

void MusicPlayer::playLoop() {
    // Looked up again because this runs later, or as an action; unlike Start, it adds no source.
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) {
        Log::Error("MusicPlayer on \"" + gameObject().name() + "\" has no audio source");
        return;
    }
    source->clip = loop;
    source->loop = true;
    source->Play();
}

void MusicPlayer::DescribeActions(ActionList& a) const {
    a.Add("playLoop", &MusicPlayer::playLoop);
}

void MusicPlayer::VisitFields(FieldVisitor& v) const {
    v("hasIntro", bool(intro));
    v("hasLoop", bool(loop));
}

}  // namespace sl
