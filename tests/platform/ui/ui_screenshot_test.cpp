// The UI as a person sees it: the real binary draws the "uitest" scene in a virtual X display
// and saves a screenshot; a white image filled to 0.5 from the left must cover the left half of
// its rectangle and nothing of the right half, a sliced frame must keep its border at its size,
// and a turned label must stand on end.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace sl {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        fs::path candidate = fs::path(p.substr(start, end - start)) / program;
        if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

fs::path GameBinary() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "streetline";
}

// Single quotes for the shell; our own temporary paths, quoted all the same.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Png {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
    // Top-down rows, as the file stores them; y here counts from the top.
    const unsigned char* At(int x, int y) const {
        return data.get() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
    bool White(int x, int y) const {
        const unsigned char* p = At(x, y);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    bool Background(int x, int y) const {  // dark blue (0, 0, 0.5)
        const unsigned char* p = At(x, y);
        return p[0] < 40 && p[1] < 40 && p[2] > 90 && p[2] < 160;
    }
};

TEST(UiScreenshot, FillSlicingAndTurnedTextAsDrawn) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path bin = GameBinary();
    ASSERT_TRUE(fs::exists(bin)) << "the game binary is missing: " << bin;
    fs::path dir = fs::temp_directory_path() / ("sl-ui-shot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "ui.png";
    // Tests run with SL_HEADLESS set so that they never open a window; this one must. Leak
    // checks are off for this child under the sanitizer build: the window and GL stack's system
    // libraries keep allocations of their own; our code's leaks are checked by every other test.
    std::string cmd =
        "env -u SL_HEADLESS ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
        Quote(bin.string()) + " --scene uitest --size 1280x720 --save-dir " + Quote(dir.string()) +
        " --screenshot " + Quote(shot.string()) + " --at 0.5 > " +
        Quote((dir / "run.log").string()) + " 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << "the run failed; see " << (dir / "run.log");
    ASSERT_TRUE(fs::exists(shot)) << "no screenshot written; see " << (dir / "run.log");

    Png png;
    int channels = 0;
    png.data.reset(stbi_load(shot.c_str(), &png.width, &png.height, &channels, 4));
    ASSERT_TRUE(png.data) << stbi_failure_reason();
    ASSERT_EQ(png.width, 1280);
    ASSERT_EQ(png.height, 720);

    // The gauge is 800 × 300 in the middle: x 240..1040, y 210..510; its fill ends at x 640.
    for (int y : {230, 360, 490}) {
        int white = 0;
        for (int x = 240; x < 1040; ++x) white += png.White(x, y) ? 1 : 0;
        EXPECT_NEAR(white, 400, 4) << "row " << y;
        EXPECT_TRUE(png.White(250, y) && png.White(630, y)) << "row " << y;
        EXPECT_TRUE(png.Background(650, y) && png.Background(1030, y)) << "row " << y;
    }
    EXPECT_TRUE(png.Background(230, 360));  // outside the rectangle
    EXPECT_TRUE(png.Background(400, 200));
    EXPECT_TRUE(png.Background(400, 520));

    // The sliced frame spans x 40..440, y 610..710: its ring keeps 4 border pixels × a slice
    // scale of 2 at every side (stretched whole it would be 100 pixels wide at the sides).
    for (int y : {640, 660, 680}) {
        EXPECT_TRUE(png.White(42, y) && png.White(46, y)) << "left ring, row " << y;
        EXPECT_TRUE(png.Background(52, y) && png.Background(240, y)) << "centre, row " << y;
        EXPECT_TRUE(png.White(437, y) && png.Background(428, y)) << "right ring, row " << y;
    }
    EXPECT_TRUE(png.White(240, 612) && png.Background(240, 622));  // the top ring
    EXPECT_TRUE(png.White(240, 707) && png.Background(240, 698));  // the bottom ring

    // The turned label stands on end round (1140, 360): its strokes run across a tall, narrow
    // band, and nothing is left where the unturned line would lie.
    int inBand = 0, outside = 0;
    for (int y = 210; y < 510; ++y)
        for (int x = 1110; x < 1170; ++x) inBand += png.White(x, y) ? 1 : 0;
    for (int y = 340; y < 380; ++y)
        for (int x = 1000; x < 1100; ++x) outside += png.White(x, y) ? 1 : 0;
    for (int y = 340; y < 380; ++y)
        for (int x = 1180; x < 1280; ++x) outside += png.White(x, y) ? 1 : 0;
    EXPECT_GT(inBand, 300);
    EXPECT_EQ(outside, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sl
