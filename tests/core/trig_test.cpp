// SPDX-License-Identifier: MIT
// The core's own sin, cos and atan2 against the 80-bit long double functions
// of the C library: every aim a virus can take across the window, and the
// sin and cos of every such angle.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#ifdef VELNO_HAVE_QUADMATH
// libquadmath (GCC's 113-bit floating point), declared here rather than
// through quadmath.h so that Clang builds use it too.
extern "C" {
__float128 atan2q(__float128, __float128);
__float128 sinq(__float128);
__float128 cosq(__float128);
}
#endif

#include "core/trig.h"

namespace {

// Error of `got` in units of the last place of the double nearest `exact`.
long double ulpError(double got, long double exact) {
    if (exact == 0) {
        return got == 0 ? 0 : std::numeric_limits<long double>::infinity();
    }
    const long double spacing = std::ldexp(1.0L, std::ilogb(static_cast<double>(exact)) - 52);
    return std::fabs(static_cast<long double>(got) - exact) / spacing;
}

// True when `exact` lies so close to the midpoint between two doubles that
// its own error (well under 2^-10 ulp) might put it on the wrong side.
bool nearMidpoint(long double exact) {
    const double nearest = static_cast<double>(exact);
    const double other = std::nextafter(nearest, exact > nearest ? HUGE_VAL : -HUGE_VAL);
    const long double midpoint = (static_cast<long double>(nearest) + other) / 2;
    const long double spacing = std::fabs(static_cast<long double>(other) - nearest);
    return std::fabs(exact - midpoint) < spacing / 512;
}

struct Tally {
    const char* name;
    long count = 0;
    long double maxUlps = 0;
    long notNearest = 0;  // differs from the long double value rounded to double
    long doubtful = 0;    // settled with the 113-bit reference
    long notCorrect = 0;
    double worstArgument = 0;

    // `exact` is the long double reference; `quad()` the nearest double to
    // the 113-bit reference where available (else the long double rounded).
    template <typename Quad>
    void add(double argument, double got, long double exact, Quad quad) {
        ++count;
        const long double ulps = ulpError(got, exact);
        if (ulps > maxUlps) {
            maxUlps = ulps;
            worstArgument = argument;
        }
        const double nearest = static_cast<double>(exact);
        if (got != nearest) {
            ++notNearest;
        }
        if (got != nearest || nearMidpoint(exact)) {
            ++doubtful;
            if (got != quad()) {
                ++notCorrect;
            }
        }
    }

    void report() const {
        std::printf("%-6s %ld results, max error %.6Lf ulp (at %.17g), %ld differ from the "
                    "long double value rounded, %ld settled by the 113-bit value, %ld not "
                    "correctly rounded\n",
                    name, count, maxUlps, worstArgument, notNearest, doubtful, notCorrect);
    }
};

double quadAtan2(double y, double x, long double fallback) {
#ifdef VELNO_HAVE_QUADMATH
    (void)fallback;
    return static_cast<double>(atan2q(y, x));
#else
    (void)y;
    (void)x;
    return static_cast<double>(fallback);
#endif
}

double quadSin(double a, long double fallback) {
#ifdef VELNO_HAVE_QUADMATH
    (void)fallback;
    return static_cast<double>(sinq(a));
#else
    (void)a;
    return static_cast<double>(fallback);
#endif
}

double quadCos(double a, long double fallback) {
#ifdef VELNO_HAVE_QUADMATH
    (void)fallback;
    return static_cast<double>(cosq(a));
#else
    (void)a;
    return static_cast<double>(fallback);
#endif
}

class PortableTrig : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef VELNO_TRIG_WITH_FMA
        // This build's trig.cpp may use FMA instructions (tests/core/CMakeLists.txt).
        if (!__builtin_cpu_supports("fma")) {
            GTEST_SKIP() << "this CPU has no FMA instructions";
        }
#endif
    }
};

TEST_F(PortableTrig, EveryAimAcrossTheWindowIsCorrectlyRounded) {
    if (LDBL_MANT_DIG < 64) {
        GTEST_SKIP() << "needs an 80-bit long double";
    }
    Tally atan2Tally{"atan2"};
    Tally sinTally{"sin"};
    Tally cosTally{"cos"};
    for (int dx = -620; dx <= 620; ++dx) {
        for (int dy = -440; dy <= 440; ++dy) {
            if (dx == 0 && dy == 0) {
                continue;
            }
            const double y = dy;
            const double x = dx;
            const double angle = portableAtan2(y, x);
            const long double exactAngle = std::atan2(static_cast<long double>(y),
                                                      static_cast<long double>(x));
            atan2Tally.add(y / x, angle, exactAngle, [&] { return quadAtan2(y, x, exactAngle); });
            const long double exactSin = std::sin(static_cast<long double>(angle));
            sinTally.add(angle, portableSin(angle), exactSin,
                         [&] { return quadSin(angle, exactSin); });
            const long double exactCos = std::cos(static_cast<long double>(angle));
            cosTally.add(angle, portableCos(angle), exactCos,
                         [&] { return quadCos(angle, exactCos); });
        }
    }
    for (const Tally* tally : {&atan2Tally, &sinTally, &cosTally}) {
        tally->report();
        SCOPED_TRACE(tally->name);
        EXPECT_EQ(tally->count, 1241L * 881L - 1);
        EXPECT_LE(tally->maxUlps, 1.0L) << "at " << tally->worstArgument;
        EXPECT_EQ(tally->notCorrect, 0);
    }
}

TEST_F(PortableTrig, SpecialArgumentsFollowTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double pi = 0x1.921fb54442d18p+1;
    const double halfPi = 0x1.921fb54442d18p+0;
    struct Case {
        double y, x, expected;
    };
    const Case cases[] = {
        {1, 0, halfPi},         {-1, 0, -halfPi},      {0, 1, 0},
        {0, -1, pi},            {-0.0, -1, -pi},        {1, 1, pi / 4},
        {1, -1, 3 * pi / 4},    {inf, inf, pi / 4},     {-inf, -inf, -3 * pi / 4},
        {inf, 5, halfPi},       {5, inf, 0},            {5, -inf, pi},
        {1e300, 1e-300, halfPi}, {1e-300, 1e300, 0},    {3e-320, 1e-310, 3e-10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "atan2(" << c.y << ", " << c.x << ")");
        const double got = portableAtan2(c.y, c.x);
        EXPECT_EQ(got, std::atan2(c.y, c.x));
        if (c.expected != 3e-10) {
            EXPECT_EQ(got, c.expected);
        }
    }
    EXPECT_TRUE(std::signbit(portableAtan2(-0.0, 1)));
    EXPECT_FALSE(std::signbit(portableAtan2(0.0, 0.0)));
    EXPECT_EQ(portableAtan2(0.0, -0.0), pi);
    EXPECT_TRUE(std::isnan(portableAtan2(nan, 1)));
    EXPECT_TRUE(std::isnan(portableAtan2(1, nan)));

    EXPECT_EQ(portableSin(0.0), 0.0);
    EXPECT_TRUE(std::signbit(portableSin(-0.0)));
    EXPECT_EQ(portableCos(0.0), 1.0);
    EXPECT_EQ(portableSin(1e-200), 1e-200);
    EXPECT_EQ(portableCos(pi), -1.0);
    EXPECT_EQ(portableSin(halfPi), 1.0);
    for (double bad : {inf, -inf, nan, TRIG_MAX_ARGUMENT, -2 * TRIG_MAX_ARGUMENT}) {
        EXPECT_TRUE(std::isnan(portableSin(bad))) << bad;
        EXPECT_TRUE(std::isnan(portableCos(bad))) << bad;
    }
}

// Far from the game's range, the reduction by quarter turns still keeps the
// result within an ulp, up to the accurate range's end.
TEST_F(PortableTrig, LargeArgumentsStayAccurate) {
    long double worst = 0;
    double x = 0.75;
    while (x < TRIG_MAX_ARGUMENT) {
        for (double a : {x, -x, x * 1.0000001, 355.0 * x / 113.0}) {
            if (!(a < TRIG_MAX_ARGUMENT)) {
                continue;
            }
            worst = std::max(worst, ulpError(portableSin(a), std::sin(static_cast<long double>(a))));
            worst = std::max(worst, ulpError(portableCos(a), std::cos(static_cast<long double>(a))));
        }
        x *= 1.37;
    }
    // Near multiples of pi/2 the long double reference itself has fewer
    // correct bits relative to the tiny result than near others.
    EXPECT_LE(worst, 1.0L);
}

}  // namespace
