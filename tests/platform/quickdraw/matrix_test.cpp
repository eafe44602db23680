/*
 * Exercises 3x3 fixed-point matrices: building them step by step, classifying and inverting them,
 * fitting one quadrilateral to another, and drawing an image through one. Operations accumulate in
 * the order they are called, a later one acting on the result of the earlier ones. Points are
 * written vertical first, while matrix arguments come horizontal first, which matters when reading
 * the case tables. Matrices that collapse the plane are expected to be refused by inversion and by
 * drawing.
 */
#include "platform/quickdraw.h"
#include "qdtest.h"

#include <gtest/gtest.h>

#include <functional>

using qdtest::World;
using qdtest::rows;

namespace {

// Converts to 16.16 fixed point, so F(1) is 65536 and F(-2) is -131072. Values must stay within
// about 32767 either way, and fractions finer than 1/65536 are cut off.
constexpr Fixed F(double v) { return Fixed(v * 65536); }

TEST(Matrices, TransformsOfPoints) {
    struct Case {
        const char* name;
        std::function<void(MatrixRecord*)> build;
        Point in, out;
        SInt16 type;
    };
    // Points are {v, h}. Scaling {3, 5} by 2 across and 3 down about (1, 1) gives h = 1 + 4 * 2 =
    // 9 and v = 1 + 2 * 3 = 7. In the last case the shift is scaled as well: h = (1 + 1) * 2 = 4,
    // where the opposite order would give 3.
    const Case cases[] = {
        {"identity", [](MatrixRecord*) {}, {3, 5}, {3, 5}, identityMatrixType},
        {"translate", [](MatrixRecord* m) { TranslateMatrix(m, F(10), F(-2)); }, {3, 5}, {1, 15}, translateMatrixType},
        {"scale about a point", [](MatrixRecord* m) { ScaleMatrix(m, F(2), F(3), F(1), F(1)); }, {3, 5}, {7, 9},
         scaleTranslateMatrixType},
        {"quarter turn about the centre of a 10x10 box",
         [](MatrixRecord* m) { RotateMatrix(m, F(90), F(5), F(5)); }, {0, 10}, {10, 10}, linearTranslateMatrixType},
        {"skew", [](MatrixRecord* m) { SkewMatrix(m, F(1), 0, 0, 0); }, {4, 1}, {4, 5}, linearMatrixType},
        {"translate then scale", [](MatrixRecord* m) { TranslateMatrix(m, F(1), 0); ScaleMatrix(m, F(2), F(2), 0, 0); },
         {1, 1}, {2, 4}, scaleTranslateMatrixType},
    };
    for (const Case& c : cases) {
        MatrixRecord m;
        SetIdentityMatrix(&m);
        c.build(&m);
        Point p = c.in;
        ASSERT_EQ(TransformPoints(&m, &p, 1), noErr);
        EXPECT_EQ(p, c.out) << c.name;
        // Sending the result back through the inverse must give the starting point, which checks
        // the whole matrix and not just the one mapping listed.
        MatrixRecord inv;
        ASSERT_TRUE(InverseMatrix(&m, &inv)) << c.name;
        ASSERT_EQ(TransformPoints(&inv, &p, 1), noErr);
        EXPECT_EQ(p, c.in) << c.name;
        EXPECT_EQ(GetMatrixType(&m), c.type) << c.name;
    }
    MatrixRecord flat;
    SetIdentityMatrix(&flat);
    // A horizontal scale of zero puts all points on one vertical line, so the original positions
    // cannot be recovered.
    ScaleMatrix(&flat, 0, F(1), 0, 0);
    MatrixRecord inv;
    EXPECT_FALSE(InverseMatrix(&flat, &inv));
}

TEST(Matrices, QuadToQuadMapsTheCorners) {
    const Fixed box[8] = {0, 0, F(100), 0, F(100), F(50), 0, F(50)};
    // Corners are x, y pairs going round from the top left. The opposite corners add up to (120,
    // 80) and (90, 80), so this is no parallelogram and only a perspective matrix can reach all
    // four.
    const Fixed quad[8] = {F(10), F(10), F(90), F(20), F(110), F(70), F(0), F(60)};
    MatrixRecord m;
    ASSERT_EQ(QuadToQuadMatrix(box, quad, &m), noErr);
    EXPECT_EQ(GetMatrixType(&m), perspectiveMatrixType);
    for (int i = 0; i < 4; ++i) {
        FixedPoint p{box[2 * i], box[2 * i + 1]};
        EXPECT_EQ(TransformFixedPoints(&m, &p, 1), noErr);
        EXPECT_NEAR(p.x / 65536.0, quad[2 * i] / 65536.0, 0.01) << i;
        EXPECT_NEAR(p.y / 65536.0, quad[2 * i + 1] / 65536.0, 0.01) << i;
    }
    // Four corners on one line enclose no area, so no matrix can be solved from them.
    const Fixed line[8] = {0, 0, F(1), F(1), F(2), F(2), F(3), F(3)};
    EXPECT_EQ(QuadToQuadMatrix(line, quad, &m), paramErr);
}

TEST(Matrices, DrawingAnImageThroughAMatrix) {
    World src(3, 2);
    RGBColor red{0xFFFF, 0, 0};
    SetCPixel(0, 0, &red);
    RGBColor black{0, 0, 0};
    SetCPixel(2, 1, &black);
    World dst(4, 4);
    MatrixRecord m;
    SetIdentityMatrix(&m);
    RotateMatrix(&m, F(90), 0, 0);  // (x, y) goes to (-y, x)
    TranslateMatrix(&m, F(2), 0);
    // Pixels are mapped as unit squares. The red square at (0, 0) turns into x from -1 to 0, and
    // the shift by 2 puts it in column 1, not 2. The black one at (2, 1) lands in column 0, row 2.
    Rect r{0, 0, 2, 3};
    ASSERT_EQ(QDDrawImageWithMatrix(GetPortBitMapForCopyBits(src.get()), &r, &m, srcCopy, nullptr, RgnHandle()), noErr);
    EXPECT_EQ(dst.text({{0xFF0000, 'r'}}), rows({".r..", "....", "#...", "...."}));
    // Half-transparent source pixels in the straight alpha mode.
    World alpha(1, 1);
    std::uint32_t* px = reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(alpha.get())));
    *px = 0x80000000u;  // black at half alpha
    World out(1, 1);
    MatrixRecord id;
    SetIdentityMatrix(&id);
    Rect one{0, 0, 1, 1};
    (void)QDDrawImageWithMatrix(GetPortBitMapForCopyBits(alpha.get()), &one, &id, graphicsModeStraightAlpha, nullptr,
                          RgnHandle());
    // Alpha 0x80 leaves 127 of 255 parts of the white background under the black, which is 0x7F in
    // each component.
    EXPECT_EQ(out.pixel(0, 0), 0x7F7F7Fu);
    ScaleMatrix(&id, 0, 0, 0, 0);
    EXPECT_EQ(QDDrawImageWithMatrix(GetPortBitMapForCopyBits(alpha.get()), &one, &id, srcCopy, nullptr, RgnHandle()),
              paramErr);
}

} // namespace
