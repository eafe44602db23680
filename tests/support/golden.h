// Golden-image comparison. An image is compared with tests/goldens/<name>.png
// within a tolerance; on a mismatch the actual, expected and difference images
// are written under <build>/golden-failures/. With VELMORA_REBASELINE=1 in the
// environment (tools/rebaseline) the golden is written instead.
#pragma once

#include "platform/images.h"
#include "platform/quickdraw.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

struct GoldenTolerance {
    int channel = 0;              // largest difference allowed in one colour channel
    double differingfraction = 0; // share of pixels allowed to differ by more than that
};

::testing::AssertionResult matchesgolden(const std::string& name, const images::PixelView& image,
                                         GoldenTolerance tolerance = {});

// The pixels of a 32-bit offscreen world, alpha forced opaque.
images::PixelBuffer capture(GWorldPtr world);

} // namespace testsupport
