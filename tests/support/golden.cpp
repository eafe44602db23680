/*
 * Turns images into tightly packed, opaque pixel buffers and judges them pixel by pixel against a
 * stored PNG. Both the view handed to matchesgolden and the world handed to capture pass through
 * copyof, so later steps can walk the pixels with one index and ignore row padding. The
 * environment is read on each call and decides between writing the golden and comparing with it;
 * the comparison checks readability, then size, then pixels, and leaves at the first failure.
 */
#include "tests/support/golden.h"

#include "tests/support/testsupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Looks at the low three bytes only, so alpha never counts. The result is the largest single
// difference, not a sum: 0x102030 against 0x0F2838 differs by 8, 8 and 1, which gives 8.
int channeldiff(UInt32 a, UInt32 b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        most = std::max(most, d);
    }
    return most;
}

// Rows are fetched through view.row because the source may have padding between them; the copy has
// none, so pixel (x, y) sits at y * width + x.
images::PixelBuffer copyof(const images::PixelView& view) {
    images::PixelBuffer out;
    out.width = view.width;
    out.height = view.height;
    out.pixels.resize(size_t(view.width) * size_t(view.height));
    for (SInt32 y = 0; y < view.height; ++y) {
        const UInt32* row = view.row(y);
        for (SInt32 x = 0; x < view.width; ++x) out.pixels[size_t(y) * size_t(view.width) + size_t(x)] = row[x] | 0xFF000000u;
    }
    return out;
}

bool save(const fs::path& path, const images::PixelView& image) {
    std::vector<UInt8> bytes;
    if (images::writepng(image, bytes) != noErr) return false;
    fs::create_directories(path.parent_path());
    writefile(path, bytes);
    return true;
}

} // namespace

::testing::AssertionResult matchesgolden(const std::string& name, const images::PixelView& view,
                                         GoldenTolerance tolerance) {
    images::PixelBuffer actual = copyof(view);
    fs::path golden = sourcedir() / "tests" / "goldens" / (name + ".png");
    const char* rebase = std::getenv("VELMORA_REBASELINE");
    // Unset, empty or beginning with 0 means compare; any other value rewrites the golden.
    if (rebase && *rebase && *rebase != '0') {
        if (!save(golden, actual)) return ::testing::AssertionFailure() << "could not write " << golden;
        return ::testing::AssertionSuccess();
    }
    fs::path failures = binarydir() / "golden-failures";
    std::vector<unsigned char> bytes = readfile(golden);
    images::PixelBuffer expected;
    if (bytes.empty() || images::readpng(bytes, expected) != noErr) {
        save(failures / (name + "-actual.png"), actual);
        return ::testing::AssertionFailure() << "no golden image " << golden
                                             << " (run tools/rebaseline to make it)";
    }
    // The sizes must agree before the loop below, which uses one index for both buffers.
    if (expected.width != actual.width || expected.height != actual.height) {
        save(failures / (name + "-actual.png"), actual);
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << " differs from the golden " << expected.width << "x"
                                             << expected.height;
    }
    images::PixelBuffer diff = actual;
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        int d = channeldiff(actual.pixels[i], expected.pixels[i]);
        // Counts pixels within the tolerance too, so the reported worst covers the whole image.
        worst = std::max(worst, d);
        if (d > tolerance.channel) {
            ++differing;
            diff.pixels[i] = 0xFFFF0000u;
        } else {
            // Faded copy of the image, so the differences stand out in red.
            UInt32 p = actual.pixels[i];
            UInt32 grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            // Maps 0..255 to 192..255: black becomes 192, white 192 + 63 = 255, so the sum still
            // fits one byte.
            grey = 192 + grey / 4;
            diff.pixels[i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
        }
    }
    double fraction = actual.pixels.empty() ? 0 : double(differing) / double(actual.pixels.size());
    // The share is inclusive: with 0.01 allowed, 100 differing pixels of 10000 pass and 101 fail.
    if (differing == 0 || fraction <= tolerance.differingfraction) return ::testing::AssertionSuccess();
    save(failures / (name + "-actual.png"), actual);
    save(failures / (name + "-expected.png"), expected);
    save(failures / (name + "-diff.png"), diff);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ (worst channel difference "
                                         << worst << "); images written to " << failures;
}

images::PixelBuffer capture(GWorldPtr world) {
    PixMapHandle pm = GetGWorldPixMap(world);
    LockPixels(pm);
    PixMap* map = derefas<PixMap>(pm);
    Rect b = map->bounds;
    images::PixelView view(reinterpret_cast<const UInt32*>(GetPixBaseAddr(pm)), b.right - b.left, b.bottom - b.top,
                           GetPixRowBytes(pm));
    // The view points into the world's own pixels, so the copy is taken before they are unlocked.
    images::PixelBuffer out = copyof(view);
    UnlockPixels(pm);
    return out;
}

} // namespace testsupport
