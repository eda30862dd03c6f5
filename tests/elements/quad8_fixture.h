/* A distorted eight-node quadrilateral with curved sides and the area its
 * sides enclose, for the tests of type 1416. */
#ifndef TORVAK_TESTS_QUAD8_FIXTURE_H
#define TORVAK_TESTS_QUAD8_FIXTURE_H

namespace {

/* A distorted element with curved sides: every mid-side node is off its
 * side's midpoint. */
const double bent_x[8] = {2.0, 2.2, -1.0, -0.8, 2.3, -1.0, 0.5, 0.6};
const double bent_y[8] = {1.5, -1.0, 1.2, -1.1, 0.2, 0.05, 1.55, -1.05};

/* Signed area enclosed by the element's quadratic sides, from
 * ½∮(x dy − y dx) with Simpson's rule, exact for these cubic integrands. */
inline double enclosed_area(const double x[8], const double y[8])
{
    /* sides as (start, mid-side, end), running 1, 3, 4, 2 */
    const int sides[4][3] = {{0, 6, 2}, {2, 5, 3}, {3, 7, 1}, {1, 4, 0}};
    double area = 0;
    for (const auto &s : sides) {
        const double t[3] = {-1, 0, 1}, simpson[3] = {1.0 / 3, 4.0 / 3, 1.0 / 3};
        for (int q = 0; q < 3; q++) {
            const double n0 = t[q] * (t[q] - 1) / 2, n1 = 1 - t[q] * t[q], n2 = t[q] * (t[q] + 1) / 2;
            const double d0 = t[q] - 0.5, d1 = -2 * t[q], d2 = t[q] + 0.5;
            const double px = n0 * x[s[0]] + n1 * x[s[1]] + n2 * x[s[2]];
            const double py = n0 * y[s[0]] + n1 * y[s[1]] + n2 * y[s[2]];
            const double dx = d0 * x[s[0]] + d1 * x[s[1]] + d2 * x[s[2]];
            const double dy = d0 * y[s[0]] + d1 * y[s[1]] + d2 * y[s[2]];
            area += simpson[q] * 0.5 * (px * dy - py * dx);
        }
    }
    return area;
}

} // namespace

#endif
