// SPDX-License-Identifier: MIT
// The missiles' trigonometry, computed by the game itself so that every build
// (Linux, Windows 32 and 64-bit, WebAssembly) gets the same bits: only IEEE-754
// double additions, subtractions, multiplications and divisions in
// round-to-nearest, never fused into multiply-adds (trig.cpp forbids that
// itself, whatever the compiler flags, and refuses -ffast-math and x87
// arithmetic: the 32-bit Windows build uses SSE2 doubles), no C library
// calls.
//
// The results are the correctly rounded values in all the game's cases
// (tests/core/trig_test.cpp checks every aim across the window against the
// 80-bit long double functions, and settles their doubtful cases with
// 113-bit ones): each function works in double-double arithmetic to some 80
// correct bits and rounds once at the end.
#pragma once

// sin and cos of `x` radians. Accurate for |x| < TRIG_MAX_ARGUMENT (the game
// only uses -pi..pi); larger, infinite or NaN arguments give NaN.
double portableSin(double x);
double portableCos(double x);

// The full-quadrant arctangent of y/x, in [-pi, pi], with the C library's
// conventions for zeros, infinities and NaN.
double portableAtan2(double y, double x);

// About 3.4e9: the reduction to [-pi/4, pi/4] counts the quarter turns in a
// 32-bit range.
constexpr double TRIG_MAX_ARGUMENT = 2147483648.0 * 1.5707963267948966;
