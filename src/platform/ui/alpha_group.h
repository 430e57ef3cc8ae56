#pragma once
// A group of widgets that fade and lock together: alpha multiplies every graphic below it; a
// non-interactable group makes the controls below it ignore pointers (while still covering what
// lies beneath); a group that does not block raycasts lets pointers through to widgets behind.
#include "platform/core/component.h"

namespace sl {

class AlphaGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void VisitFields(FieldVisitor& v) const override;
};

class GameObject;

// Product of the alphas of every enabled group on the object and above it (up to a group that
// ignores its parents).
float GroupAlpha(const GameObject& obj);
// False when an enabled group on the object or above it is not interactable.
bool GroupsAllowInteraction(const GameObject& obj);
// False when an enabled group on the object or above it lets pointers through.
bool GroupsBlockRaycasts(const GameObject& obj);

}  // namespace sl
