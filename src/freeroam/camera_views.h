#pragma once
// The rules of the car's views that need no scene: which cinematic position comes next.

namespace sl {

// The cinematic positions the camera may stand at, out of `childCount` children: all but the
// last (the cut draws over the others); a single position is used alone; none leaves the
// cinematic view unavailable (-1 below).
// The first position: `random` drawn from 0..(that count − 1).
int FirstCinematicIndex(int random, int childCount);
// The next position: (`step` + `previous`) wrapped over the positions; -1 with no positions.
int NextCinematicIndex(int step, int previous, int childCount);

}  // namespace sl
