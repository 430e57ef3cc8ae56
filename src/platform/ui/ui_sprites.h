#pragma once
// The UI's own sprites, drawn in code: a rounded panel, a rounded button with a light top edge
// and an outline (all three sliced), and a disc for round buttons (hit only where it is drawn).
namespace sl {
class Resources;
// Registers "UI/Panel", "UI/Button", "UI/Outline" and "UI/Round"; a sprite the content already
// has under one of these names stays.
void RegisterUiSprites(Resources& resources);
}  // namespace sl
