#pragma once
// Plays an optional intro clip once and then the loop clip for ever, on the object's own audio
// source.
#include <memory>

#include "platform/core/component.h"

namespace sl {

class AudioClip;

class MusicPlayer : public Component {
  public:
    std::shared_ptr<AudioClip> intro;  // may be empty
    std::shared_ptr<AudioClip> loop;

    void Start() override;
    // Switches to the loop clip.
    void playLoop();

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
