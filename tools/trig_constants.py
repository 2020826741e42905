#!/usr/bin/env python3
"""Prints the constants of core/trig.cpp: pi/2 as three doubles, pi as a
double-double, the Taylor coefficients (double-double where the evaluation
needs more than 53 bits) and atan(j/8) as double-doubles, all rounded to
nearest from 200-bit values (mpmath)."""
from fractions import Fraction
from math import factorial

import mpmath

mpmath.mp.prec = 200


def split(value, parts):
    """`value` (an mpf or Fraction) as `parts` non-overlapping doubles."""
    out = []
    rest = Fraction(value) if isinstance(value, Fraction) else Fraction(mpmath.mpf(value).man) * Fraction(2) ** mpmath.mpf(value).exp
    for _ in range(parts):
        d = float(rest)
        out.append(d)
        rest -= Fraction(d)
    return out


def show(name, values):
    print(f"// {name}")
    print(", ".join(v.hex() for v in values))


show("pi/2 in three parts", split(mpmath.pi / 2, 3))
show("pi/2 as double-double", split(mpmath.pi / 2, 2))
show("pi as double-double", split(mpmath.pi, 2))
show("2/pi", split(2 / mpmath.pi, 1))
for k in range(1, 13):
    show(f"(-1)^{k} / ({2*k+1})!", split(Fraction((-1) ** k, factorial(2 * k + 1)), 2))
for k in range(1, 13):
    show(f"(-1)^{k} / ({2*k})!", split(Fraction((-1) ** k, factorial(2 * k)), 2))
for k in range(1, 11):
    show(f"(-1)^{k} / {2*k+1}", split(Fraction((-1) ** k, 2 * k + 1), 2))
for j in range(0, 9):
    show(f"atan({j}/8)", split(mpmath.atan(mpmath.mpf(j) / 8), 2))
