// SPDX-License-Identifier: MIT
// sin, cos and atan2 in double-double arithmetic. A double-double is an
// unevaluated sum hi + lo of two doubles with |lo| <= ulp(hi) / 2, about 106
// bits; the error-free transformations below (Knuth's two-sum, Dekker's
// split and product) give the exact rounding error of one addition or
// multiplication as a double.
//
// Each function brings its argument near a point of a small table by the
// exact identities sin(a + b) = sin a cos b + cos a sin b, cos(a + b) =
// cos a cos b - sin a sin b and atan q = atan c + atan((q - c) / (1 + q c)),
// so that the Taylor series of the small remainder need only their first
// term in double-double and a few more in doubles to reach some 80 correct
// bits; one rounding at the end then gives the correctly rounded result
// except in cases far rarer than the game's 3.3 million. The constants and
// tables are printed by tools/trig_constants.py.
#include "core/trig.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Every operation below must round to double on its own. A multiply-add
// fused by the compiler (x86-64 with -mfma, AArch64, ...) skips a rounding
// that the error-free transformations count on: built that way, one aim's
// atan2 in ten and a quarter of the sines and cosines came out wrong. So
// this file forbids contraction itself, whatever flags it is compiled with
// (tests/core builds it with -ffp-contract=fast -mfma): GCC through its
// optimize pragma (it ignores the standard FP_CONTRACT one), Clang through
// its fp pragma. Clang's -ffp-contract=fast overrides that pragma, so the
// products the transformations depend on also go through `rounded` below.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif

// Flags that no pragma undoes: reassociation and finite-only math break the
// double-double sums, and x87 arithmetic rounds to 64 bits first (32-bit x86
// needs -msse2 -mfpmath=sse).
#if defined(__FAST_MATH__)
#error "core/trig.cpp needs IEEE arithmetic: compile it without -ffast-math"
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "core/trig.cpp needs double operations rounded to double (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif

namespace {

// `v`, hidden from the optimizer: the compiler must take it as the rounded
// double it is and cannot fuse the multiplication that made it with an
// addition that uses it. Free where it stays in its register. WebAssembly
// has no fused multiply-add; on other processors the value goes through
// memory.
inline double rounded(double v) {
#if defined(__x86_64__) || defined(__SSE2_MATH__)
    __asm__("" : "+x"(v));
#elif defined(__aarch64__)
    __asm__("" : "+w"(v));
#elif !defined(__wasm__)
    __asm__("" : "+m"(v));
#endif
    return v;
}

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
    const double t = rounded(134217729.0 * a);  // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly, as a double-double.
inline DD twoProd(double a, double b) {
    const double p = rounded(a * b);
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

constexpr DD SIN_TABLE[27] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60},
    {0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59},
    {0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60},
    {0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59},
    {0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57},
    {0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59},
    {0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57},
    {0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57},
    {0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56},
    {0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63},
    {0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57},
    {0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57},
    {0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56},
    {0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56},
    {0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57},
    {0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58},
    {0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55},
    {0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55},
    {0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56},
    {0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55},
    {0x1.386597456282bp-1, -0x1.10fada93b07a8p-56},
    {0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55},
    {0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55},
    {0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55},
    {0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55},
    {0x1.73b7680dea578p-1, -0x1.2248306dc12a2p-56},
};
constexpr DD COS_TABLE[27] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55},
    {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55},
    {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55},
    {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55},
    {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55},
    {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55},
    {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57},
    {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55},
    {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55},
    {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55},
    {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58},
    {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58},
    {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55},
    {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55},
    {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56},
    {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55},
    {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58},
    {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56},
    {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57},
    {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55},
    {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55},
    {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55},
    {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57},
    {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57},
    {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56},
    {0x1.6018526f563dfp-1, 0x1.46ca5e0e432d0p-55},
};
constexpr DD ATAN_TABLE[65] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// sin b and cos b for |b| <= 1/64 (a little more is harmless), b = bh + bl.
inline DD sinSmall(double bh, double bl) {
    const DD z = twoProd(bh, bh);
    // sin bh = bh + bh^3 (-1/6 + z/120 - ...); the part after -1/6 is below
    // 2^-16 of it, so doubles carry it.
    const double tail = z.hi * (0x1.1111111111111p-7 +
                                z.hi * (-0x1.a01a01a01a01ap-13 +
                                        z.hi * (0x1.71de3a556c734p-19 +
                                                z.hi * -0x1.ae64567f544e4p-26)));
    const DD p = addQuick(DD{-0x1.5555555555555p-3, -0x1.5555555555555p-57}, DD{tail, 0.0});
    const DD cube = mul(mul(z, bh), p);
    // sin(bh + bl) = sin bh + bl cos bh, cos bh = 1 - z/2 to the bits that count.
    const double lo = bl - bl * (0.5 * z.hi);
    return addQuick(fastTwoSum(bh, lo), cube);
}

inline DD cosSmall(double bh, double bl) {
    const DD z = twoProd(bh, bh);
    // cos bh = 1 - z/2 + z^2 (1/24 - z/720 + ...): the z^2 term is below 2^-28.
    const double tail = z.hi * z.hi *
                        (0x1.5555555555555p-5 +
                         z.hi * (-0x1.6c16c16c16c17p-10 +
                                 z.hi * (0x1.a01a01a01a01ap-16 + z.hi * -0x1.27e4fb7789f5cp-22)));
    const DD s = twoSum(1.0, -0.5 * z.hi);
    // cos(bh + bl) = cos bh - bl sin bh.
    return fastTwoSum(s.hi, s.lo + ((tail - 0.5 * z.lo) - bl * bh));
}

// sin r and cos r for |r| <= pi/4 (a little more is harmless): r = a + b with
// a = i/32 from the tables.
inline void sinCosReduced(DD r, DD* sinR, DD* cosR) {
    const int i = static_cast<int>(r.hi < 0 ? r.hi * 32.0 - 0.5 : r.hi * 32.0 + 0.5);
    const int n = i < 0 ? -i : i;
    // r.hi - i/32 is exact: r.hi is within a factor 2 of i/32, or i is 0.
    const DD b = fastTwoSum(r.hi - i * 0.03125, r.lo);
    if (n == 0) {
        if (sinR != nullptr) *sinR = sinSmall(b.hi, b.lo);
        if (cosR != nullptr) *cosR = cosSmall(b.hi, b.lo);
        return;
    }
    const DD sinA = i < 0 ? neg(SIN_TABLE[n]) : SIN_TABLE[n];
    const DD cosA = COS_TABLE[n];
    const DD sinB = sinSmall(b.hi, b.lo);
    const DD cosB = cosSmall(b.hi, b.lo);
    if (sinR != nullptr) *sinR = add(mul(sinA, cosB), mul(cosA, sinB));
    if (cosR != nullptr) *cosR = add(mul(cosA, cosB), neg(mul(sinA, sinB)));
}

inline DD sinReduced(DD r) {
    DD s{};
    sinCosReduced(r, &s, nullptr);
    return s;
}

inline DD cosReduced(DD r) {
    DD c{};
    sinCosReduced(r, nullptr, &c);
    return c;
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

// atan q for 0 <= q <= 1: atan(j/64) + atan((q - j/64) / (1 + q j/64)) with
// j the nearest 64th, so that the second argument s is at most 1/128; atan s =
// s + s^3 (-1/3 + s^2/5 - ...), the part after -1/3 below 2^-14 of it.
inline DD atanUnit(DD q) {
    const int j = static_cast<int>(q.hi * 64.0 + 0.5);
    const double c = j * 0.015625;
    // q.hi - c is exact (Sterbenz, or c = 0).
    const DD num = fastTwoSum(q.hi - c, q.lo);
    const DD den = addQuick(DD{1.0, 0.0}, mul(q, c));
    const DD s = div(num, den);
    const DD w = twoProd(s.hi, s.hi);
    const double tail = w.hi * (0x1.999999999999ap-3 +
                                w.hi * (-0x1.2492492492492p-3 +
                                        w.hi * (0x1.c71c71c71c71cp-4 +
                                                w.hi * -0x1.745d1745d1746p-4)));
    const DD p = addQuick(DD{-0x1.5555555555555p-2, -0x1.5555555555555p-56}, DD{tail, 0.0});
    const DD cube = mul(mul(w, s.hi), p);
    // atan(sh + sl) = atan sh + sl / (1 + sh^2).
    const double lo = s.lo - s.lo * w.hi;
    const DD atanS = addQuick(fastTwoSum(s.hi, lo), cube);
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
        angle = ax == ay ? ATAN_TABLE[64] : ax == INF ? DD{0.0, 0.0} : PIO2;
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

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
