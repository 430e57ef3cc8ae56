/*
 * Paints the world's rectangles into a north-up picture and places the car's marker on it.
 * PaintMiniMap fills from back to front, so a later rectangle covers what lies beneath it.
 * LateUpdate scales the car's position to the map's size, or pins the marker to the centre once
 * the live picture has drawn. Both take the world's origin as the middle of the map.
 */
#include "freeroam/mini_map.h"

#include <cmath>

#include "freeroam/world_content.h"
#include "platform/core/game_object.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

std::shared_ptr<Texture2D> PaintMiniMap(const WorldContent& w, int size) {
    auto t = std::make_shared<Texture2D>(size, size, Color(0.22f, 0.36f, 0.2f, 0.9f));
    t->name = "MiniMap";
    const float west = -w.size.x * 0.5f, south = -w.size.y * 0.5f;
    // Converts ground units to pixels and clips to the picture: in a world 2400 wide with a size
    // of 240, x = 0 falls in column 120. Both ends are inclusive, so a strip thinner than a pixel
    // still shows.
    auto fill = [&](GroundRect r, Color c) {
        const int x0 = int((r.minX - west) / w.size.x * float(size));
        const int x1 = int((r.maxX() - west) / w.size.x * float(size));
        const int z0 = int((r.minZ - south) / w.size.y * float(size));
        const int z1 = int((r.maxZ() - south) / w.size.y * float(size));
        for (int y = std::max(0, z0); y <= std::min(size - 1, z1); ++y)
            for (int x = std::max(0, x0); x <= std::min(size - 1, x1); ++x) t->SetPixel(x, y, c);
    };
    const Color street(0.12f, 0.12f, 0.14f, 0.95f), block(0.55f, 0.55f, 0.58f, 0.95f);
    fill(w.offroad.area, Color(0.45f, 0.36f, 0.22f, 0.9f));
    const GroundRect port = w.port.area;
    fill({port.maxX(), port.minZ - 200, 400, port.sizeZ + 400}, Color(0.12f, 0.3f, 0.5f, 0.95f));
    fill(port, Color(0.5f, 0.5f, 0.48f, 0.95f));
    fill(w.airport.area, Color(0.3f, 0.42f, 0.28f, 0.95f));
    const GroundRect a = w.airport.area;
    // The runway's centre line lies 35% of the depth up from the south edge: 140 into an airport
    // 400 deep.
    const float runwayZ = a.minZ + a.sizeZ * 0.5f - a.sizeZ * 0.15f;
    fill({a.minX + (a.sizeX - w.airport.runwayLength) * 0.5f,
          runwayZ - w.airport.runwayWidth * 0.5f, w.airport.runwayLength, w.airport.runwayWidth},
         street);
    const CitySpec& c = w.city;
    // The whole city is laid down as street first; what the blocks leave uncovered becomes the
    // streets.
    fill(c.Bounds(), street);
    for (int i = 0; i < c.blocksX; ++i)
        for (int j = 0; j < c.blocksZ; ++j)
            fill({c.origin.x + c.streetWidth + float(i) * c.Pitch(),
                  c.origin.y + c.streetWidth + float(j) * c.Pitch(), c.blockSize, c.blockSize},
                 block);
    for (const RoadSpec& r : w.roads) {
        const float x0 = std::min(r.from.x, r.to.x), x1 = std::max(r.from.x, r.to.x);
        const float z0 = std::min(r.from.y, r.to.y), z1 = std::max(r.from.y, r.to.y);
        // At least 12 wide, so that a narrow road still shows: a width of 8 gets 6 on each side.
        const float h = std::max(r.width, 12.0f) * 0.5f;
        fill({x0 - h, z0 - h, x1 - x0 + 2 * h, z1 - z0 + 2 * h},
             r.dirt ? Color(0.4f, 0.3f, 0.18f, 0.95f) : street);
    }
    fill({w.gara.position.x - 12, w.gara.position.z - 12, 24, 24}, Color(1, 0.75f, 0.1f, 1));
    return t;
}

void MiniMap::LateUpdate() {
    GameObject* car = TheManager::carObject.get();
    GameObject* m = marker.get();
    if (!car || !m) return;
    const Vec3 p = car->transform().Position();
    RectTransform& r = EnsureRect(*m);
    if (const RawImage* live = picture.get(); live && live->texture && live->texture->framesDrawn) {
        // The live map turns with the car: the car is its centre, always heading up.
        r.SetAnchoredPosition({0, 0});
        m->transform().SetLocalEulerAngles({0, 0, 0});
        return;
    }
    // With the default sizes a car at x = 600 puts the marker 65 units right of the centre.
    r.SetAnchoredPosition({(p.x / worldSizeX) * mapWidth, (p.z / worldSizeZ) * mapHeight});
    // The map is drawn north up; the marker points the way the car faces.
    m->transform().SetLocalEulerAngles({0, 0, -car->transform().EulerAngles().y});
}

}  // namespace sl
