// Image matrices over Fixed and Fract entries, and drawing through them.
#include "platform/quickdraw/copy.h"
#include "platform/quickdraw/internal.h"
#include "platform/quickdraw/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace qd;

namespace {

// A Fixed carries 16 fraction bits, so 0x18000 becomes 1.5.
double fixed(Fixed f) { return f / 65536.0; }
// Values beyond the 16.16 range are held at its ends instead of wrapping. The upper limit sits
// just under 32768, so that rounding gives 0x7FFFFFFF and not one more.
Fixed tofixed(double d) { return Fixed(std::lround(std::clamp(d, -32768.0, 32767.99998) * 65536.0)); }
double fract(Fract f) { return f / 1073741824.0; }
// A Fract has 30 fraction bits and reaches from -2 to just below 2, so a larger entry is clamped
// here. QuadToQuadMatrix normalises its result for this reason.
Fract tofract(double d) { return Fract(std::llround(std::clamp(d, -2.0, 1.999999999) * 1073741824.0)); }

// The third column is stored as Fract and the other two as Fixed, so the columns need different
// scales. tomatrix must keep the same split.
Matrix frommatrix(const MatrixRecord& r) {
    Matrix m;
    for (int i = 0; i < 3; ++i) {
        m[i][0] = fixed(r.matrix[i][0]);
        m[i][1] = fixed(r.matrix[i][1]);
        m[i][2] = fract(r.matrix[i][2]);
    }
    return m;
}

void tomatrix(const Matrix& m, MatrixRecord& r) {
    for (int i = 0; i < 3; ++i) {
        r.matrix[i][0] = tofixed(m[i][0]);
        r.matrix[i][1] = tofixed(m[i][1]);
        r.matrix[i][2] = tofract(m[i][2]);
    }
}

// The existing matrix is the left operand and the new step the right one, the same order
// ConcatMatrix uses. Swapping them would change the result, as matrix products depend on order.
void then(MatrixRecord* m, const Matrix& next) {
    if (m) tomatrix(multiply(frommatrix(*m), next), *m);
}

} // namespace

void SetIdentityMatrix(MatrixRecord* m) {
    if (m) tomatrix(identity(), *m);
}
void CopyMatrix(const MatrixRecord* src, MatrixRecord* dst) {
    if (src && dst) *dst = *src;
}
// Compares the stored bits, so entries that differ by one unit count as different. Two null
// pointers compare as unequal.
Boolean EqualMatrix(const MatrixRecord* a, const MatrixRecord* b) {
    return a && b && std::memcmp(a, b, sizeof *a) == 0;
}

// Tests the raw integers, where 1 << 30 is 1.0 as a Fract and 0x10000 is 1.0 as a Fixed. The most
// general kind is ruled out first: a matrix with off-diagonal entries is linear whatever its
// scale. Scaling by 2 with an offset of 10 gives scaleTranslateMatrixType.
SInt16 GetMatrixType(const MatrixRecord* m) {
    if (!m) return identityMatrixType;
    const auto& r = m->matrix;
    if (r[0][2] != 0 || r[1][2] != 0 || r[2][2] != (1 << 30)) return perspectiveMatrixType;
    bool translate = r[2][0] != 0 || r[2][1] != 0;
    if (r[0][1] != 0 || r[1][0] != 0) return translate ? linearTranslateMatrixType : linearMatrixType;
    bool scale = r[0][0] != 0x10000 || r[1][1] != 0x10000;
    if (scale) return translate ? scaleTranslateMatrixType : scaleMatrixType;
    return translate ? translateMatrixType : identityMatrixType;
}

void TranslateMatrix(MatrixRecord* m, Fixed dx, Fixed dy) { then(m, translation(fixed(dx), fixed(dy))); }
void ScaleMatrix(MatrixRecord* m, Fixed sx, Fixed sy, Fixed ax, Fixed ay) {
    then(m, scaling(fixed(sx), fixed(sy), fixed(ax), fixed(ay)));
}
void RotateMatrix(MatrixRecord* m, Fixed degrees, Fixed ax, Fixed ay) {
    then(m, rotation(fixed(degrees), fixed(ax), fixed(ay)));
}
void SkewMatrix(MatrixRecord* m, Fixed sx, Fixed sy, Fixed ax, Fixed ay) {
    then(m, skewing(fixed(sx), fixed(sy), fixed(ax), fixed(ay)));
}
// Both operands are converted to doubles before b is written, so a and b may be the same record.
void ConcatMatrix(const MatrixRecord* a, MatrixRecord* b) {
    if (a && b) tomatrix(multiply(frommatrix(*a), frommatrix(*b)), *b);
}

// The inverse is written only on success, so a matrix that cannot be inverted leaves the caller's
// record as it was.
Boolean InverseMatrix(const MatrixRecord* m, MatrixRecord* inverse) {
    if (!m || !inverse) return false;
    Matrix out;
    if (!invert(frommatrix(*m), out)) return false;
    tomatrix(out, *inverse);
    return true;
}

OSErr TransformPoints(const MatrixRecord* m, Point* points, SInt32 count) {
    if (!m || (!points && count > 0)) return paramErr;
    Matrix mm = frommatrix(*m);
    for (SInt32 i = 0; i < count; ++i) {
        double x = points[i].h, y = points[i].v;
        transform(mm, x, y);
        // A Point takes v before h, so y goes first. Results are rounded to whole pixels and held
        // within 16 bits.
        points[i] = Point{SInt16(std::clamp(std::lround(y), -32768L, 32767L)), SInt16(std::clamp(std::lround(x), -32768L, 32767L))};
    }
    return noErr;
}

OSErr TransformFixedPoints(const MatrixRecord* m, FixedPoint* points, SInt32 count) {
    if (!m || (!points && count > 0)) return paramErr;
    Matrix mm = frommatrix(*m);
    for (SInt32 i = 0; i < count; ++i) {
        double x = fixed(points[i].x), y = fixed(points[i].y);
        transform(mm, x, y);
        points[i] = FixedPoint{tofixed(x), tofixed(y)};
    }
    return noErr;
}

// Maps the four corners clockwise from the top left and replaces r with their bounding box,
// rounded outwards: a left edge of 1.5 becomes 1 and a right edge of 3.2 becomes 4. The optional
// points receive the corners before that rounding.
Boolean TransformRect(const MatrixRecord* m, Rect* r, FixedPoint* points) {
    if (!m || !r) return false;
    FixedPoint c[4] = {{Fixed(r->left) << 16, Fixed(r->top) << 16}, {Fixed(r->right) << 16, Fixed(r->top) << 16},
                       {Fixed(r->right) << 16, Fixed(r->bottom) << 16}, {Fixed(r->left) << 16, Fixed(r->bottom) << 16}};
    (void)TransformFixedPoints(m, c, 4);  // m is not null
    double l = 1e9, t = 1e9, rr = -1e9, b = -1e9;
    for (const FixedPoint& p : c) {
        l = std::min(l, fixed(p.x));
        rr = std::max(rr, fixed(p.x));
        t = std::min(t, fixed(p.y));
        b = std::max(b, fixed(p.y));
    }
    *r = makerect(int(std::floor(t)), int(std::floor(l)), int(std::ceil(b)), int(std::ceil(rr)));
    if (points)
        for (int i = 0; i < 4; ++i) points[i] = c[i];
    // True means a rectangle stays a rectangle. The comparison relies on the type constants being
    // numbered with the simpler kinds first.
    return GetMatrixType(m) <= scaleTranslateMatrixType;
}

// Each quad is eight Fixed values, four corners as x, y pairs, so corner i sits at 2 * i and 2 * i
// + 1.
OSErr QuadToQuadMatrix(const Fixed* src, const Fixed* dst, MatrixRecord* m) {
    if (!src || !dst || !m) return paramErr;
    double s[4][2], d[4][2];
    for (int i = 0; i < 4; ++i) {
        s[i][0] = fixed(src[2 * i]);
        s[i][1] = fixed(src[2 * i + 1]);
        d[i][0] = fixed(dst[2 * i]);
        d[i][1] = fixed(dst[2 * i + 1]);
    }
    // In the scaling below, out[2][2] is itself the divisor. It is the last entry visited, so the
    // others are divided by its old value before it becomes 1.
    Matrix out;
    if (!quadtoquad(s, d, out)) return paramErr;
    // Normalise so the last entry is 1, as Fract entries have little range.
    if (std::fabs(out[2][2]) > 1e-12)
        for (auto& row : out)
            for (double& v : row) v /= out[2][2] == 0 ? 1 : out[2][2];
    tomatrix(out, *m);
    return noErr;
}

OSErr QDDrawImageWithMatrix(const BitMap* srcBits, const Rect* srcRect, const MatrixRecord* matrix, SInt16 mode,
                            const RGBColor* opColor, RgnHandle maskRgn) {
    Port* p = current();
    if (!p || !srcBits || !srcRect || !matrix) return paramErr;
    Matrix m = frommatrix(*matrix), inv;
    // Inverted before the pen's visibility is tested, so a singular matrix is reported even when
    // the pen is hidden.
    if (!invert(m, inv)) return paramErr;
    if (p->rec.pnVis < 0) return noErr;
    Rect box = *srcRect;
    MatrixRecord mr = *matrix;
    // The mapped box bounds the area to draw. For a rotated image it is larger than the image
    // itself.
    TransformRect(&mr, &box, nullptr);
    Region area = sect(Region(box), drawarea(*p));
    if (maskRgn) area = sect(area, getregion(maskRgn));
    DrawColors colors = colorsof(*p);
    // Replaces the colour in the local copy, so the port keeps its own.
    if (opColor) colors.op = *opColor;
    double inverse[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inverse[i][j] = inv[i][j];
    PlacedPixels src{targetof(srcBits), srcBits->bounds};
    PlacedPixels dst{targetof(*p), pixelbounds(*p)};
    drawtransformed(src, *srcRect, inverse, dst, area, mode, colors);
    return noErr;
}
