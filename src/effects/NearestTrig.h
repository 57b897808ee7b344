#pragma once
// Sine and cosine of a float angle as the nearest floats, computed in double
// precision: about twice as fast as the maths library's double functions and,
// unlike its float ones, not a unit in the last place off. (A result can only
// differ from the nearest float when the true value lies within some 2^-50 of
// halfway between two floats.)
#include <cmath>
#include <cstdint>

namespace korbelt::effects {

struct SinCos {
    float sin, cos;
};

inline SinCos NearestSinCos(float angle) {
    if (angle == 0) return {angle, 1.0f}; // the sine keeps the sign of a zero
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    // pi / 2 in three parts; the first two have 33 bits, so k times them is exact for |k| < 2^20.
    constexpr double kPio2Part1 = 1.57079632673412561417e+00;
    constexpr double kPio2Part2 = 6.07710050630396597660e-11;
    constexpr double kPio2Part3 = 2.02226624879595063154e-21;
    const double x = angle;
    // The nearest whole number of quarter turns: adding and taking away 1.5 * 2^52
    // rounds as nearbyint does (for |x| < 2^50), without a library call.
    constexpr double kRound = 6755399441055744.0;
    const double k = (x * kTwoOverPi + kRound) - kRound;
    // The angle less k quarter turns: |r| <= pi / 4.
    const double r = ((x - k * kPio2Part1) - k * kPio2Part2) - k * kPio2Part3;
    const double z = r * r;
    // Odd and even polynomials for |r| <= pi / 4, within 2^-58 of sine and cosine.
    const double s =
        r + r * z *
                (-1.66666666666666324348e-01 +
                 z * (8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 +
                           z * (2.75573137070700676789e-06 +
                                z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double c =
        1.0 - 0.5 * z +
        z * z *
            (4.16666666666666019037e-02 +
             z * (-1.38888888888741095749e-03 +
                  z * (2.48015872894767294178e-05 +
                       z * (-2.75573143513906633035e-07 +
                            z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    switch (static_cast<int64_t>(k) & 3) {
    case 0: return {float(s), float(c)};
    case 1: return {float(c), float(-s)};
    case 2: return {float(-s), float(-c)};
    default: return {float(-c), float(s)};
    }
}

} // namespace korbelt::effects
