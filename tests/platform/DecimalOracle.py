#!/usr/bin/env python3
"""Writes DecimalOracle.tsv: random cases of platform::Decimal with the results Python's decimal
module gives, so DecimalTest checks our arithmetic against an implementation that is not ours.

Run it again only to change the cases (python3 tests/platform/DecimalOracle.py); the test reads
the committed table. Columns: operation, a, b, decimals, rounding, expected.
  add, sub          a + b, a - b
  mul, div         a * b, a / b: the exact result rounded once to `decimals`
  round            a rounded to `decimals`
  parse            the text a read as a number (rounded to six decimals half away from zero)
Expected is the canonical text ("-1234.5", "0"), "invalid" when the result does not fit in
32 integer digits, "error" for a division by zero.
"""

import random
from decimal import ROUND_05UP, ROUND_DOWN, ROUND_HALF_EVEN, ROUND_HALF_UP, Context, Decimal
from pathlib import Path

SCALE = 6
LIMIT = Decimal(10) ** 32
MODES = {"HalfAwayFromZero": ROUND_HALF_UP, "HalfEven": ROUND_HALF_EVEN, "TowardZero": ROUND_DOWN}
# Wide enough for any exact product; the quotient rounds to odd here (ROUND_05UP) so that the
# second rounding, to the asked decimals, is the same as rounding the exact quotient once.
EXACT = Context(prec=200, rounding=ROUND_05UP)


def canonical(x):
    if x == 0:
        return "0"
    return format(x.normalize(EXACT), "f")


def rounded(x, decimals, mode):
    y = x.quantize(Decimal(1).scaleb(-decimals), rounding=MODES[mode], context=EXACT)
    return "invalid" if abs(y) >= LIMIT else canonical(y)


def number(rng, max_int_digits=32):
    int_digits = rng.choice([0, 1, 2, 3, 5, 8, 12, rng.randint(0, max_int_digits)])
    decimals = rng.randint(0, SCALE)
    digits = "".join(rng.choice("0123456789") for _ in range(int_digits)) or "0"
    text = digits + ("." + "".join(rng.choice("0123456789") for _ in range(decimals)) if decimals else "")
    x = Decimal(text)
    return -x if rng.random() < 0.4 else x


def tie(rng, decimals):
    """A value halfway between two of `decimals` decimals, the case the rounding rules differ on."""
    whole = Decimal(rng.randint(0, 10**rng.randint(0, 12))).scaleb(-decimals)
    x = whole + Decimal(5).scaleb(-decimals - 1)
    return -x if rng.random() < 0.5 else x


def cases(rng):
    for _ in range(150):
        a, b = number(rng), number(rng)
        yield "add", a, b, SCALE, "HalfAwayFromZero", rounded(EXACT.add(a, b), SCALE, "HalfAwayFromZero")
        yield "sub", a, b, SCALE, "HalfAwayFromZero", rounded(EXACT.subtract(a, b), SCALE, "HalfAwayFromZero")
    for _ in range(40):
        # Sums and products near the edge of the range, some beyond it.
        a = Decimal(10) ** 31 * rng.randint(3, 9) + number(rng, 30).copy_abs()
        b = Decimal(10) ** 31 * rng.randint(3, 9) if rng.random() < 0.5 else number(rng)
        sign = -1 if rng.random() < 0.5 else 1
        a, b = a * sign, b * sign
        yield "add", a, b, SCALE, "HalfAwayFromZero", rounded(EXACT.add(a, b), SCALE, "HalfAwayFromZero")
        c = number(rng, 20).copy_abs() + Decimal(10) ** 15
        d, mode = rng.randint(0, SCALE), rng.choice(list(MODES))
        yield "mul", c, c, d, mode, rounded(EXACT.multiply(c, c), d, mode)
    for _ in range(300):
        # Operands small enough that most products fit; some do not.
        a, b = number(rng, 20), number(rng, 20)
        if rng.random() < 0.3:
            b = Decimal(rng.choice(["0.5", "1.5", "0.25", "0.125", "2.5", "0.000005", "-0.5"]))
        d, mode = rng.randint(0, SCALE), rng.choice(list(MODES))
        yield "mul", a, b, d, mode, rounded(EXACT.multiply(a, b), d, mode)
    for _ in range(300):
        a, b = number(rng), number(rng, 12)
        if rng.random() < 0.05:
            b = Decimal(0)
        if rng.random() < 0.2:
            b = Decimal(rng.choice(["2", "4", "8", "16", "3", "7", "-2", "0.2", "0.0002"]))
        d, mode = rng.randint(0, SCALE), rng.choice(list(MODES))
        expected = "error" if b == 0 else rounded(EXACT.divide(a, b), d, mode)
        yield "div", a, b, d, mode, expected
    for _ in range(200):
        d, mode = rng.randint(0, SCALE - 1), rng.choice(list(MODES))
        a = tie(rng, d) if rng.random() < 0.5 else number(rng)
        yield "round", a, Decimal(0), d, mode, rounded(a, d, mode)
    for _ in range(100):
        # Text with more decimals than the type keeps; a tie in a third of them.
        text = str(rng.randint(0, 10**rng.randint(0, 20))) + "." + "".join(
            rng.choice("0123456789") for _ in range(rng.randint(7, 12)))
        if rng.random() < 0.3:
            text = text[: text.index(".") + 7] + "5"
        if rng.random() < 0.4:
            text = "-" + text
        yield "parse", Decimal(text), Decimal(0), SCALE, "HalfAwayFromZero", rounded(Decimal(text), SCALE,
                                                                                   "HalfAwayFromZero")


def main():
    rng = random.Random(20261214)
    lines = ["\t".join([op, format(a, "f"), format(b, "f"), str(d), mode, expected])
             for op, a, b, d, mode, expected in cases(rng)]
    out = Path(__file__).with_suffix(".tsv")
    out.write_text("\n".join(lines) + "\n", encoding="ascii")
    print(f"{len(lines)} cases in {out}")


if __name__ == "__main__":
    main()
