/*
 * Builds and applies 3x3 matrices for drawing images scaled, turned, skewed or stretched onto a
 * quadrilateral. Scaling, rotation and skewing about a point are products of three matrices,
 * composed left to right because points are row vectors. quadtoquad goes from the source corners
 * back to the unit square and on to the destination corners, so it depends on invert as well as
 * multiply. Functions that can fail return false and compare their divisors with a small absolute
 * limit first.
 */
#include "platform/quickdraw/matrix.h"

#include <cmath>

namespace qd {

Matrix identity() { return Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Matrix multiply(const Matrix& a, const Matrix& b) {
    // The sum builds up in a zeroed local, so the result may be assigned over a or b.
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

Matrix translation(double dx, double dy) { return Matrix{{{1, 0, 0}, {0, 1, 0}, {dx, dy, 1}}}; }

// The fixed point moves to the origin and back: with sx 2 and ax 10, x = 13 becomes 3, then 6,
// then 16.
Matrix scaling(double sx, double sy, double ax, double ay) {
    return multiply(multiply(translation(-ax, -ay), Matrix{{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}}), translation(ax, ay));
}

Matrix rotation(double degrees, double ax, double ay) {
    double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    // Exact quarter turns stay exact.
    if (std::fabs(c) < 1e-12) c = 0;
    // M_PI is rounded, so the cosine of 90 degrees comes out near 6e-17 instead of 0.
    if (std::fabs(s) < 1e-12) s = 0;
    return multiply(multiply(translation(-ax, -ay), Matrix{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}), translation(ax, ay));
}

// A point gains sx times its vertical distance from ay in x, and sy times its horizontal distance
// from ax in y.
Matrix skewing(double sx, double sy, double ax, double ay) {
    return multiply(multiply(translation(-ax, -ay), Matrix{{{1, sy, 0}, {sx, 1, 0}, {0, 0, 1}}}), translation(ax, ay));
}

bool invert(const Matrix& m, Matrix& out) {
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12) return false;
    // The entries are cofactors over the determinant. They are stored while m is still being read,
    // so out must not be the same object as m.
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

void transform(const Matrix& m, double& x, double& y) {
    double nx = x * m[0][0] + y * m[1][0] + m[2][0];
    double ny = x * m[0][1] + y * m[1][1] + m[2][1];
    double w = x * m[0][2] + y * m[1][2] + m[2][2];
    // A zero w leaves the point undivided instead of making it infinite.
    if (w != 0 && w != 1) {
        nx /= w;
        ny /= w;
    }
    x = nx;
    y = ny;
}

namespace {
// The projective map of the unit square onto a quadrilateral.
bool squaretoquad(const double q[4][2], Matrix& out) {
    double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1];
    double x2 = q[2][0], y2 = q[2][1], x3 = q[3][0], y3 = q[3][1];
    double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    // When both sums vanish the quadrilateral is a parallelogram, and an affine matrix with third
    // column 0, 0, 1 is enough.
    if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
        out = Matrix{{{x1 - x0, y1 - y0, 0}, {x2 - x1, y2 - y1, 0}, {x0, y0, 1}}};
        return true;
    }
    double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    double det = dx1 * dy2 - dx2 * dy1;
    if (std::fabs(det) < 1e-12) return false;
    // g and h are the perspective terms, chosen so that the corner (1, 1) lands on the third
    // point.
    double g = (sx * dy2 - dx2 * sy) / det, h = (dx1 * sy - sx * dy1) / det;
    out = Matrix{{{x1 - x0 + g * x1, y1 - y0 + g * y1, g}, {x3 - x0 + h * x3, y3 - y0 + h * y3, h}, {x0, y0, 1}}};
    return true;
}
} // namespace

bool quadtoquad(const double src[4][2], const double dst[4][2], Matrix& out) {
    Matrix a, b, ainv;
    if (!squaretoquad(src, a) || !squaretoquad(dst, b) || !invert(a, ainv)) return false;
    out = multiply(ainv, b);
    return true;
}

} // namespace qd
