#pragma once
// The HUD's map in the corner. Its live picture comes from a camera above the car (heading up,
// the car at the centre: hud_cameras.h); beneath it, shown until that camera has drawn (and in
// a run without a renderer), the world painted once from its content (streets, blocks, the
// port and its water, the airport, the hills, the roads between them) with a marker for the
// player's car that moves and turns with it over the painted map.
#include <memory>

#include "platform/core/component.h"

namespace sl {

struct WorldContent;
class Texture2D;
class RawImage;

// The map picture: `size` pixels a side over the whole world, row 0 at the world's south edge.
std::shared_ptr<Texture2D> PaintMiniMap(const WorldContent& world, int size);

class MiniMap : public Component {
  public:
    Ref<GameObject> marker;  // a widget inside the map's rectangle
    Ref<RawImage> picture;   // the live picture over the painted map
    float worldSizeX = 2400, worldSizeZ = 2400;
    float mapWidth = 260, mapHeight = 260;  // canvas units
    void LateUpdate() override;
};

}  // namespace sl
