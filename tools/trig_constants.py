#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the constants of core/trig.cpp: pi/2 in three doubles, pi and pi/2
as double-doubles, the series coefficients, and the tables of sin(i/32),
cos(i/32) and atan(j/64) as double-doubles, each part the nearest double to
what is left of a 200-bit value (mpmath)."""
from fractions import Fraction
from math import factorial

import mpmath

mpmath.mp.prec = 200


def exact(value):
    if isinstance(value, (Fraction, int)):
        return Fraction(value)
    man, exp = mpmath.mpf(value).man_exp
    return Fraction(man) * Fraction(2) ** exp


def parts(value, count):
    rest = exact(value)
    out = []
    for _ in range(count):
        d = float(rest)
        out.append(d)
        rest -= Fraction(d)
    return out


def dd(value):
    hi, lo = parts(value, 2)
    return "{%s, %s}" % (hi.hex(), lo.hex())


def doubles(values):
    return ", ".join(float(v).hex() for v in values)


def table(name, values):
    print(f"constexpr DD {name}[{len(values)}] = {{")
    for v in values:
        print(f"    {dd(v)},")
    print("};")


print("// pi/2 in three parts:", doubles(parts(mpmath.pi / 2, 3)))
print("// pi/2:", dd(mpmath.pi / 2), " pi:", dd(mpmath.pi))
print("// 2/pi:", doubles(parts(2 / mpmath.pi, 1)))
print("// sin: -1/3! as double-double", dd(Fraction(-1, 6)), "then (-1)^k/(2k+1)!, k = 2..5:",
      doubles(Fraction((-1) ** k, factorial(2 * k + 1)) for k in range(2, 6)))
print("// cos: (-1)^k/(2k)!, k = 2..5:",
      doubles(Fraction((-1) ** k, factorial(2 * k)) for k in range(2, 6)))
print("// atan: -1/3 as double-double", dd(Fraction(-1, 3)), "then (-1)^k/(2k+1), k = 2..5:",
      doubles(Fraction((-1) ** k, 2 * k + 1) for k in range(2, 6)))
table("SIN_TABLE", [mpmath.sin(mpmath.mpf(i) / 32) for i in range(27)])
table("COS_TABLE", [mpmath.cos(mpmath.mpf(i) / 32) for i in range(27)])
table("ATAN_TABLE", [mpmath.atan(mpmath.mpf(j) / 64) for j in range(65)])
