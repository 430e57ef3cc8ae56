// Cube textures: the face layout the GPU reads, environments drawn in code, the ".cube" loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

TEST(CubeTexture, FacesLookAlongTheirAxesAndAnEnvironmentFollowsTheDirection) {
    // Each face's centre looks along its axis, in the order +x, −x, +y, −y, +z, −z.
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // At u = v = 0.5 the direction is the face's own axis, so a face out of order or a flipped
    // sign shows at once.
    for (int f = 0; f < 6; ++f) {
        const Vec3 d = CubeTexture::FaceDirection(f, 0.5f, 0.5f);
        EXPECT_NEAR(d.x, axes[f].x, 1e-6f) << f;
        EXPECT_NEAR(d.y, axes[f].y, 1e-6f) << f;
        EXPECT_NEAR(d.z, axes[f].z, 1e-6f) << f;
    }
    // The first row of a side face looks up: cube faces run top down, as the GPU reads them.
    EXPECT_GT(CubeTexture::FaceDirection(0, 0.5f, 0).y, 0.5f);
    // Faces are numbered 0 to 5, and an index one past the last throws instead of wrapping round.
    EXPECT_THROW(CubeTexture::FaceDirection(6, 0, 0), std::out_of_range);
    // Sky above, ground below: every pixel of +y is sky and of −y ground.
    auto cube = CubeTexture::FromDirections(
        8, [](Vec3 d) { return d.y > 0 ? Color(0, 0, 1, 1) : Color(0, 1, 0, 1); });
    // Corner pixels lean furthest from the face's axis, yet y still outweighs x and z there, so
    // the sky and ground test must hold even at the edge.
    EXPECT_EQ(cube->Face(2).GetPixel(0, 7).b, 1);
    EXPECT_EQ(cube->Face(3).GetPixel(7, 0).g, 1);
    // The version belongs to the cube but has to change when a pixel is set through one of its
    // faces, or whoever compares versions would miss the edit.
    const uint64_t before = cube->Version();
    cube->Face(4).SetPixel(0, 0, Color::White());
    EXPECT_NE(cube->Version(), before);

    Material m;
    m.SetCubeTexture("_Cube", cube);
    EXPECT_TRUE(m.HasProperty("_Cube"));
    // Setting null takes the property away, so HasProperty turns false.
    m.SetCubeTexture("_Cube", nullptr);
    EXPECT_FALSE(m.HasProperty("_Cube"));
}

// The process id in the name keeps test processes running at the same time from deleting each
// other's files. The destructor removes the whole directory, even after a failed assertion.
struct CubeFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("sl-cube-" + std::to_string(getpid()));
    CubeFiles() { fs::create_directories(dir); }
    ~CubeFiles() override { fs::remove_all(dir); }
    void Face(const std::string& name, int size, Color c) {
        // Four bytes per pixel, r g b a. The cast cuts off the fraction and nothing clamps, so the
        // components must lie within 0 to 1.
        std::vector<uint8_t> px;
        for (int i = 0; i < size * size; ++i)
            for (float v : {c.r, c.g, c.b, c.a}) px.push_back(uint8_t(v * 255));
        std::string error;
        // ASSERT needs a void function and returns from this helper only, not from the test that
        // called it.
        ASSERT_TRUE(SavePng(dir / name, size, size, px, error)) << error;
    }
    fs::path Cube(const std::string& json) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Each call replaces the previous env.cube.
        std::ofstream(dir / "env.cube") << json;
        return dir / "env.cube";
    }
};

TEST_F(CubeFiles, SixSquareFacesLoadAndABrokenFileSaysWhichFace) {
    const char* names[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    // Red rises by a fifth per face, so each face can be told apart: "py" is face 2 with 2/5 =
    // 0.4, "nz" is face 5 with 1.
    for (int f = 0; f < 6; ++f)
        Face(std::string(names[f]) + ".png", 4, Color(float(f) / 5, 0, 0, 1));
    std::string error;
    auto cube = LoadCubeTexture(Cube(R"({"px": "px.png", "nx": "nx.png", "py": "py.png",
        "ny": "ny.png", "pz": "pz.png", "nz": "nz.png"})"),
                                error);
    ASSERT_TRUE(cube) << error;
    EXPECT_EQ(cube->size(), 4);
    EXPECT_NEAR(cube->Face(5).GetPixel(1, 1).r, 1, 0.01f);
    EXPECT_NEAR(cube->Face(2).GetPixel(1, 1).r, 0.4f, 0.01f);

    // Square in itself, but 8 pixels wide where the other faces have 4, so only the mismatch can
    // be what is refused.
    Face("big.png", 8, Color::White());
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {R"({"px": "px.png"})", "\"nx\" names no face file"},
        {R"({"px": "px.png", "nx": "gone.png", "py": "py.png", "ny": "ny.png", "pz": "pz.png",
             "nz": "nz.png"})",
         "face \"nx\""},
        {R"({"px": "px.png", "nx": "nx.png", "py": "big.png", "ny": "ny.png", "pz": "pz.png",
             "nz": "nz.png"})",
         "face \"py\" (big.png) is 8x8"},
        {"not json", "not JSON"},
    };
    for (const Case& c : cases) {
        // Cleared so that the message of the previous case cannot satisfy the checks below.
        error.clear();
        EXPECT_FALSE(LoadCubeTexture(Cube(c.json), error)) << c.json;
        EXPECT_NE(error.find("env.cube"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sl
