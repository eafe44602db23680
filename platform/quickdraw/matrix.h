// 3x3 image matrices in doubles, with no global state. Points are row
// vectors: [x y 1] times the matrix, then divided by the third component.
#pragma once

#include <array>

namespace qd {

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix identity();
Matrix multiply(const Matrix& a, const Matrix& b);  // a then b
Matrix translation(double dx, double dy);
Matrix scaling(double sx, double sy, double aboutx, double abouty);
Matrix rotation(double degrees, double aboutx, double abouty);  // clockwise on screen
Matrix skewing(double sx, double sy, double aboutx, double abouty);
bool invert(const Matrix& m, Matrix& out);  // false when singular
void transform(const Matrix& m, double& x, double& y);
// The matrix that maps the four corners src onto dst (a projective map);
// false when the quadrilaterals are degenerate.
bool quadtoquad(const double src[4][2], const double dst[4][2], Matrix& out);

} // namespace qd
