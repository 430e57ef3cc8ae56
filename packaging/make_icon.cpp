// Draws the game's icon (a road sweeping up to the horizon with a car on it) and writes it as a
// PNG, so the icon is made from code at build time rather than kept as a binary in the tree.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SIZE OUT.png\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    if (n < 16 || n > 1024) {
        std::fprintf(stderr, "make_icon: SIZE must be 16..1024\n");
        return 2;
    }
    std::vector<unsigned char> px(size_t(n) * n * 4);
    auto put = [&](int x, int y, int r, int g, int b, int a) {
        unsigned char* p = &px[(size_t(y) * n + x) * 4];
        p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b;
        p[3] = (unsigned char)a;
    };
    const float c = (n - 1) * 0.5f, radius = n * 0.47f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float u = x / float(n - 1), v = y / float(n - 1);
            const float d = std::hypot(x - c, y - c);
            if (d > radius) {
                put(x, y, 0, 0, 0, 0);
                continue;
            }
            // Sky above the horizon, grass below.
            int r = int(90 + 80 * v), g = int(150 + 60 * v), b = 230;
            if (v > 0.45f) r = 60, g = 150, b = 70;
            // The road: a band that narrows towards the horizon and bends to the right.
            if (v > 0.45f) {
                const float t = (v - 0.45f) / 0.55f;
                const float centre = 0.5f + 0.18f * (1 - t) * (1 - t);
                const float half = 0.04f + 0.36f * t;
                const float off = std::fabs(u - centre);
                if (off < half) {
                    r = g = b = 70;
                    if (off < half * 0.06f && std::fmod(t * 6, 1.0f) < 0.5f) r = g = b = 240;
                }
            }
            // The car: a red body with a dark cabin near the bottom of the road.
            if (v > 0.72f && v < 0.84f && std::fabs(u - 0.5f) < 0.16f) r = 220, g = 40, b = 40;
            if (v > 0.66f && v < 0.73f && std::fabs(u - 0.5f) < 0.09f) r = 40, g = 40, b = 60;
            // A dark rim.
            if (d > radius - n * 0.03f) r = g = b = 30;
            put(x, y, r, g, b, 255);
        }
    }
    if (!stbi_write_png(argv[2], n, n, 4, px.data(), n * 4)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
