#include "platform/core/noise.h"

#include <cmath>
#include <cstdint>

namespace sl {
namespace {

// Ken Perlin's reference permutation of 0..255.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

int Hash(int x, int y) {
    return kPermutation[(kPermutation[x & 255] + y) & 255];
}

// Dot product of the lattice corner's gradient with the offset (dx, dy) from that corner.
// Eight directions: the four diagonals and the four axes; with these the sum stays in [-1, 1].
double Gradient(int hash, double dx, double dy) {
    switch (hash & 7) {
        case 0:
            return dx + dy;
        case 1:
            return -dx + dy;
        case 2:
            return dx - dy;
        case 3:
            return -dx - dy;
        case 4:
            return dx;
        case 5:
            return -dx;
        case 6:
            return dy;
        default:
            return -dy;
    }
}

double Fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double Mix(double a, double b, double t) {
    return a + t * (b - a);
}

// The lattice cell of `v` wrapped to 0..255, for any finite v (no int overflow on huge input).
int Cell(double floored) {
    return static_cast<int>(floored - 256.0 * std::floor(floored / 256.0));
}

}  // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // Double precision keeps the fraction exact for every float input.
    double fx = std::floor(static_cast<double>(x));
    double fy = std::floor(static_cast<double>(y));
    double dx = static_cast<double>(x) - fx;
    double dy = static_cast<double>(y) - fy;
    int cx = Cell(fx);
    int cy = Cell(fy);
    double n00 = Gradient(Hash(cx, cy), dx, dy);
    double n10 = Gradient(Hash(cx + 1, cy), dx - 1.0, dy);
    double n01 = Gradient(Hash(cx, cy + 1), dx, dy - 1.0);
    double n11 = Gradient(Hash(cx + 1, cy + 1), dx - 1.0, dy - 1.0);
    double u = Fade(dx);
    double v = Fade(dy);
    double n = Mix(Mix(n00, n10, u), Mix(n01, n11, u), v);
    return static_cast<float>(0.5 * (n + 1.0));
}

}  // namespace sl
