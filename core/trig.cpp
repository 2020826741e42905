// sin, cos and atan2 in double-double arithmetic. A double-double is an
// unevaluated sum hi + lo of two doubles with |lo| <= ulp(hi) / 2, about 106
// bits; the error-free transformations below (Knuth's two-sum, Dekker's
// split and product) give the exact rounding error of one addition or
// multiplication as a double. The series are Taylor's: the leading terms,
// whose contribution needs more than 53 bits, in double-double, the small
// tail in plain doubles. The constants are printed by tools/trig_constants.py.
#include "core/trig.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct DD {
    double hi;
    double lo;
};

// a + b exactly, as a double-double (any order of magnitude).
inline DD twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double err = (a - (s - bb)) + (b - bb);
    return {s, err};
}

// a + b exactly, when |a| >= |b| or a is 0.
inline DD fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo, each half with at most 26 significant bits (|a| < 2^995).
inline DD split(double a) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly, as a double-double.
inline DD twoProd(double a, double b) {
    const double p = a * b;
    const DD as = split(a);
    const DD bs = split(b);
    const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, err};
}

inline DD add(DD a, DD b) {
    const DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    DD r = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(r.hi, r.lo + t.lo);
}

// a + b when the sum does not cancel much (|b| < |a| / 2 or the same signs):
// one two-sum of the high parts is then enough.
inline DD addQuick(DD a, DD b) {
    const DD s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

inline DD neg(DD a) {
    return {-a.hi, -a.lo};
}

inline DD mul(DD a, DD b) {
    const DD p = twoProd(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DD mul(DD a, double b) {
    const DD p = twoProd(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

inline DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    const DD r = add(a, neg(mul(b, q1)));
    const double q2 = r.hi / b.hi;
    return fastTwoSum(q1, q2);
}

// The nearest double to hi + lo.
inline double round(DD a) {
    return a.hi + a.lo;
}

// pi/2 = PIO2_1 + PIO2_2 + PIO2_3 to about 160 bits.
constexpr double PIO2_1 = 0x1.921fb54442d18p+0;
constexpr double PIO2_2 = 0x1.1a62633145c07p-54;
constexpr double PIO2_3 = -0x1.f1976b7ed8fbcp-110;
constexpr DD PIO2 = {PIO2_1, PIO2_2};
constexpr DD PI = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;

// sin r = r + r^3 (S1 + r^2 (S2 + ...)), Sk = (-1)^k / (2k+1)!; cos r = 1 +
// r^2 (C1 + r^2 (C2 + ...)), Ck = (-1)^k / (2k)!. For |r| <= pi/4 the terms
// from k = 6 on change the result by less than 2^-26 of it, so they are
// summed in doubles; k = 12 is the last that matters (its term < 2^-80).
constexpr DD SIN_DD[5] = {
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
};
constexpr double SIN_TAIL[7] = {
    0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,
    -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66, -0x1.761b41316381ap-75,
    0x1.3f3ccdd165fa9p-84,
};
constexpr DD COS_DD[5] = {
    {-0x1.0000000000000p-1, 0.0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
};
constexpr double COS_TAIL[7] = {
    0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,
    -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62, -0x1.0ce396db7f853p-70,
    0x1.f2cf01972f578p-80,
};

// c0 + z (c1 + z (...)) with the tail in doubles and the head in
// double-doubles.
inline DD series(DD z, const DD (&head)[5], const double (&tail)[7]) {
    double t = tail[6];
    for (int i = 5; i >= 0; --i) {
        t = tail[i] + z.hi * t;
    }
    DD u = addQuick(head[4], mul(z, t));
    for (int i = 3; i >= 0; --i) {
        u = addQuick(head[i], mul(z, u));
    }
    return u;
}

// sin r and cos r for |r| <= pi/4 (a little more is harmless).
inline DD sinReduced(DD r) {
    const DD z = mul(r, r);
    return addQuick(r, mul(mul(r, z), series(z, SIN_DD, SIN_TAIL)));
}

inline DD cosReduced(DD r) {
    const DD z = mul(r, r);
    return addQuick(DD{1.0, 0.0}, mul(z, series(z, COS_DD, COS_TAIL)));
}

// x = k pi/2 + r with |r| <= pi/4 (about): returns r and k mod 4, or false
// outside the accurate range.
inline bool reduce(double x, DD& r, int& quadrant) {
    if (!(x > -TRIG_MAX_ARGUMENT && x < TRIG_MAX_ARGUMENT)) {  // NaN too
        return false;
    }
    const double t = x * TWO_OVER_PI;
    const int64_t k = static_cast<int64_t>(t < 0 ? t - 0.5 : t + 0.5);
    const double kd = static_cast<double>(k);
    // x - k PIO2_1 is exact: k PIO2_1 is within a factor 2 of x (Sterbenz).
    const DD p1 = twoProd(kd, PIO2_1);
    const DD p2 = twoProd(kd, PIO2_2);
    DD v = twoSum(x - p1.hi, -p1.lo);
    v = add(v, neg(p2));
    v = add(v, DD{-kd * PIO2_3, 0.0});
    r = v;
    quadrant = static_cast<int>(k & 3);
    return true;
}

// atan(j/8) for j = 0..8.
constexpr DD ATAN_TABLE[9] = {
    {0.0, 0.0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// atan s = s + s^3 (A1 + s^2 (A2 + ...)), Ak = (-1)^k / (2k+1). For
// |s| <= 1/16 the terms from k = 4 on change the result by less than 2^-26 of
// it; k = 10 is the last that matters.
constexpr DD ATAN_DD[3] = {
    {-0x1.5555555555555p-2, -0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {-0x1.2492492492492p-3, -0x1.2492492492492p-57},
};
constexpr double ATAN_TAIL[7] = {
    0x1.c71c71c71c71cp-4, -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
    -0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5, -0x1.af286bca1af28p-5,
    0x1.8618618618618p-5,
};

// atan q for 0 <= q <= 1: atan(j/8) + atan((q - j/8) / (1 + q j/8)) with j the
// nearest eighth, so that the second argument is at most 1/16.
inline DD atanUnit(DD q) {
    const int j = static_cast<int>(q.hi * 8.0 + 0.5);
    const double c = j * 0.125;
    // q.hi - c is exact (Sterbenz, or c = 0).
    const DD num = fastTwoSum(q.hi - c, q.lo);
    const DD den = addQuick(DD{1.0, 0.0}, mul(q, c));
    const DD s = div(num, den);
    const DD w = mul(s, s);
    double t = ATAN_TAIL[6];
    for (int i = 5; i >= 0; --i) {
        t = ATAN_TAIL[i] + w.hi * t;
    }
    DD u = addQuick(ATAN_DD[2], mul(w, t));
    u = addQuick(ATAN_DD[1], mul(w, u));
    u = addQuick(ATAN_DD[0], mul(w, u));
    const DD atanS = addQuick(s, mul(mul(s, w), u));
    return addQuick(ATAN_TABLE[j], atanS);
}

inline double magnitude(double v) {
    return v < 0 ? -v : v;
}

}  // namespace

double portableSin(double x) {
    if (x == 0) {
        return x;  // keeps the sign of zero
    }
    DD r{};
    int quadrant = 0;
    if (!reduce(x, r, quadrant)) {
        return x != x ? x : std::numeric_limits<double>::quiet_NaN();
    }
    switch (quadrant) {
    case 0:
        return round(sinReduced(r));
    case 1:
        return round(cosReduced(r));
    case 2:
        return -round(sinReduced(r));
    default:
        return -round(cosReduced(r));
    }
}

double portableCos(double x) {
    DD r{};
    int quadrant = 0;
    if (!reduce(x, r, quadrant)) {
        return x != x ? x : std::numeric_limits<double>::quiet_NaN();
    }
    switch (quadrant) {
    case 0:
        return round(cosReduced(r));
    case 1:
        return -round(sinReduced(r));
    case 2:
        return -round(cosReduced(r));
    default:
        return round(sinReduced(r));
    }
}

double portableAtan2(double y, double x) {
    if (x != x || y != y) {
        return x + y;
    }
    const bool negY = std::signbit(y);
    const bool negX = std::signbit(x);
    double ax = magnitude(x);
    double ay = magnitude(y);
    constexpr double INF = std::numeric_limits<double>::infinity();
    DD angle{};  // the angle of (ax, ay), in [0, pi/2]
    if (ay == 0) {
        angle = {0.0, 0.0};
    } else if (ax == 0) {
        angle = PIO2;
    } else if (ax == INF || ay == INF) {
        angle = ax == ay ? ATAN_TABLE[8] : ax == INF ? DD{0.0, 0.0} : PIO2;
    } else {
        // Only the ratio counts: bring the larger into a range where the
        // products below neither overflow nor lose bits to underflow.
        const double larger = ax > ay ? ax : ay;
        if (larger > 0x1p+900) {
            ax *= 0x1p-600;
            ay *= 0x1p-600;
        } else if (larger < 0x1p-900) {
            ax *= 0x1p+600;
            ay *= 0x1p+600;
        }
        const bool swapped = ay > ax;
        const double num = swapped ? ax : ay;
        const double den = swapped ? ay : ax;
        const double q1 = num / den;
        if (q1 < 0x1p-60) {
            // atan q = q (1 - q^2 / 3 ...) rounds to q.
            angle = {q1, 0.0};
        } else {
            const DD p = twoProd(q1, den);
            const double q2 = ((num - p.hi) - p.lo) / den;  // num - p.hi is exact
            angle = atanUnit(fastTwoSum(q1, q2));
        }
        if (swapped) {
            angle = addQuick(PIO2, neg(angle));
        }
    }
    if (negX) {
        angle = addQuick(PI, neg(angle));
    }
    const double result = round(angle);
    return negY ? -result : result;
}
