#include "engine/core/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Constants are hexadecimal literals, so that no compiler rounds a decimal differently; the
// polynomials are Taylor series, cut where the next term is below 2^-60 of the result on the
// reduced range. std::sqrt is IEEE's correctly rounded square root on every target.

namespace engine::portable {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// memcpy rather than std::bit_cast: the browser build's standard library (Debian's Emscripten)
// has no bit_cast yet. Both copy the same eight bytes.
std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
double fromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
bool isNaN(double x) {
    return x != x;
}
bool negative(double x) {
    return (bitsOf(x) >> 63) != 0;
}
double absolute(double x) {
    return fromBits(bitsOf(x) & 0x7fffffffffffffffULL);
}

/// `x` rounded to the nearest integer (ties to even), for any finite `x`.
double roundToInteger(double x) {
    if (absolute(x) >= 0x1p52)
        return x;  // already whole
    // Adding 2^52 leaves no bits below the units; the subtraction is then exact.
    const double shift = negative(x) ? -0x1p52 : 0x1p52;
    return (x + shift) - shift;
}

/// 2^n for -1022 <= n <= 1023.
double powerOfTwo(int n) {
    return fromBits(static_cast<std::uint64_t>(n + 1023) << 52);
}

/// `a + b` as a rounded sum and its exact error (Knuth's TwoSum; no ordering needed).
struct Sum {
    double hi, lo;
};
Sum twoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    return {s, (a - aPart) + (b - bPart)};
}

// --- sin, cos, tan --------------------------------------------------------------------------

// π/2 in three parts; the first two have 33 significant bits, so n × part is exact while
// |n| < 2^20.
constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPiOver2Hi = 0x1.921fb54442d18p+0, kPiOver2Lo = 0x1.1a62633145c07p-54;
constexpr double kThreePiOver4 = 0x1.2d97c7f3321d2p+1;

/// x = n π/2 + (hi + lo) with |hi| <= π/4 (a hair more at the quadrants' edges), quadrant = n
/// mod 4.
struct Reduced {
    double hi, lo;
    int quadrant;
};

Reduced reduce(double x) {
    if (absolute(x) <= kPiOver4)
        return {x, 0.0, 0};
    const double n = roundToInteger(x * kTwoOverPi);
    int quadrant = 0;
    if (absolute(n) < 0x1p62)
        quadrant = static_cast<int>(static_cast<std::int64_t>(n) & 3);
    // x and n × part 1 are within a factor of two of each other, so their difference is exact.
    const double first = x - n * kPiOver2Part1;
    const Sum second = twoSum(first, -(n * kPiOver2Part2));
    const Sum third = twoSum(second.hi, -(n * kPiOver2Part3));
    return {third.hi, third.lo + second.lo, quadrant};
}

/// sin(x + y) for |x| <= π/4 and |y| tiny against x.
double sinKernel(double x, double y) {
    const double z = x * x;
    const double p =
        -0x1.5555555555555p-3 +
        z * (0x1.1111111111111p-7 +
             z * (-0x1.a01a01a01a01ap-13 +
                  z * (0x1.71de3a556c734p-19 +
                       z * (-0x1.ae64567f544e4p-26 +
                            z * (0x1.6124613a86d09p-33 +
                                 z * (-0x1.ae7f3e733b81fp-41 + z * 0x1.952c77030ad4ap-49))))));
    // sin(x + y) = sin x + y cos x, and cos x = 1 - z/2 to the precision y needs.
    return x + (x * z * p + y * (1.0 - 0.5 * z));
}

/// cos(x + y) for |x| <= π/4 and |y| tiny against x.
double cosKernel(double x, double y) {
    const double z = x * x;
    const double r =
        z * z *
        (0x1.5555555555555p-5 +
         z * (-0x1.6c16c16c16c17p-10 +
              z * (0x1.a01a01a01a01ap-16 +
                   z * (-0x1.27e4fb7789f5cp-22 +
                        z * (0x1.1eed8eff8d898p-29 +
                             z * (-0x1.93974a8c07c9dp-37 +
                                  z * (0x1.ae7f3e733b81fp-45 + z * -0x1.6827863b97d97p-53)))))));
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    // ((1 - w) - half) is the rounding error of w, put back.
    return w + (((1.0 - w) - half) + (r - x * y));
}

// --- atan -----------------------------------------------------------------------------------

// atan(k/16) for k = 0..16, each as a double and the rest below it.
constexpr double kAtanHi[17] = {
    0.0,
    0x1.ff55bb72cfdeap-5,
    0x1.fd5ba9aac2f6ep-4,
    0x1.7b97b4bce5b02p-3,
    0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2,
    0x1.6f61941e4def1p-2,
    0x1.a64eec3cc23fdp-2,
    0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1,
    0x1.1e00babdefeb4p-1,
    0x1.345f01cce37bbp-1,
    0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1,
    0x1.700a7c5784634p-1,
    0x1.819d0b7158a4dp-1,
    0x1.921fb54442d18p-1,
};
constexpr double kAtanLo[17] = {
    0.0,
    -0x1.c934d86d23f1dp-60,
    -0x1.cd37686760c17p-59,
    0x1.347b0b4f881cap-58,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.963a544b672d8p-57,
    -0x1.c63aae6f6e918p-56,
    -0x1.24dec1b50b7ffp-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.d5b495f6349e6p-56,
    -0x1.928df287a668fp-58,
    0x1.1021137c71102p-55,
    0x1.2419a87f2a458p-56,
    0x1.0028e4bc5e7cap-57,
    -0x1.8c34d25aadef6p-56,
    -0x1.bf76229d3b917p-56,
    0x1.1a62633145c07p-55,
};

/// atan(b) for 0 <= b <= 1: atan(c) + atan((b - c) / (1 + b c)) with c the nearest sixteenth,
/// which leaves |t| <= 1/32 for the series.
double atanUnit(double b) {
    const int k = static_cast<int>(b * 16.0 + 0.5);
    const double c = k * 0.0625;
    const double t = (b - c) / (1.0 + b * c);
    const double t2 = t * t;
    const double series =
        t + t * t2 *
                (-0x1.5555555555555p-2 +
                 t2 * (0x1.999999999999ap-3 +
                       t2 * (-0x1.2492492492492p-3 +
                             t2 * (0x1.c71c71c71c71cp-4 + t2 * -0x1.745d1745d1746p-4))));
    return kAtanHi[k] + (kAtanLo[k] + series);
}

// --- exp and log ----------------------------------------------------------------------------

// ln 2 as 32 significant bits (so that n × it is exact for every exponent) and the rest.
constexpr double kLn2Hi = 0x1.62e42ffp-1;
constexpr double kLn2Lo = -0x1.718432a1b0e26p-35;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
constexpr double kLogOfMax = 0x1.62e42fefa39efp+9;        // above: exp overflows
constexpr double kLogOfHalfTiny = -0x1.74910d52d3052p+9;  // below: exp rounds to 0
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

}  // namespace

double sin(double x) {
    if (isNaN(x))
        return x;
    if (absolute(x) == kInfinity)
        return kNaN;
    if (absolute(x) < 0x1p-26)
        return x;
    const Reduced r = reduce(x);
    switch (r.quadrant) {
        case 0:
            return sinKernel(r.hi, r.lo);
        case 1:
            return cosKernel(r.hi, r.lo);
        case 2:
            return -sinKernel(r.hi, r.lo);
        default:
            return -cosKernel(r.hi, r.lo);
    }
}

double cos(double x) {
    if (isNaN(x))
        return x;
    if (absolute(x) == kInfinity)
        return kNaN;
    if (absolute(x) < 0x1p-27)
        return 1.0;
    const Reduced r = reduce(x);
    switch (r.quadrant) {
        case 0:
            return cosKernel(r.hi, r.lo);
        case 1:
            return -sinKernel(r.hi, r.lo);
        case 2:
            return -cosKernel(r.hi, r.lo);
        default:
            return sinKernel(r.hi, r.lo);
    }
}

double tan(double x) {
    if (isNaN(x))
        return x;
    if (absolute(x) == kInfinity)
        return kNaN;
    if (absolute(x) < 0x1p-27)
        return x;
    const Reduced r = reduce(x);
    const double s = sinKernel(r.hi, r.lo), c = cosKernel(r.hi, r.lo);
    return (r.quadrant & 1) == 0 ? s / c : -c / s;
}

double atan(double x) {
    if (isNaN(x))
        return x;
    const double a = absolute(x);
    if (a < 0x1p-27)
        return x;
    double result;
    if (a > 0x1p66)
        result = kPiOver2Hi + kPiOver2Lo;
    else if (a <= 1.0)
        result = atanUnit(a);
    else
        result = kPiOver2Hi - (atanUnit(1.0 / a) - kPiOver2Lo);
    return negative(x) ? -result : result;
}

double atan2(double y, double x) {
    if (isNaN(x) || isNaN(y))
        return x + y;
    const bool yNegative = negative(y), xNegative = negative(x);
    const auto withSignOfY = [yNegative](double value) { return yNegative ? -value : value; };
    if (y == 0.0)
        return xNegative ? withSignOfY(kPiHi) : y;
    if (x == 0.0)
        return withSignOfY(kPiOver2Hi);
    if (absolute(x) == kInfinity) {
        if (absolute(y) == kInfinity)
            return withSignOfY(xNegative ? kThreePiOver4 : kPiOver4);
        return withSignOfY(xNegative ? kPiHi : 0.0);
    }
    if (absolute(y) == kInfinity)
        return withSignOfY(kPiOver2Hi);
    const double a = atan(absolute(y) / absolute(x));
    return withSignOfY(xNegative ? kPiHi - (a - kPiLo) : a);
}

double asin(double x) {
    if (isNaN(x))
        return x;
    if (absolute(x) > 1.0)
        return kNaN;
    if (absolute(x) < 0x1p-26)
        return x;
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
    if (isNaN(x))
        return x;
    if (absolute(x) > 1.0)
        return kNaN;
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double exp(double x) {
    if (isNaN(x))
        return x;
    if (x > kLogOfMax)
        return kInfinity;
    if (x < kLogOfHalfTiny)
        return 0.0;
    if (absolute(x) < 0x1p-54)
        return 1.0 + x;
    // x = n ln 2 + r, |r| <= ln 2 / 2; e^x = 2^n e^r.
    const double n = roundToInteger(x * kInverseLn2);
    const double r = (x - n * kLn2Hi) - n * kLn2Lo;
    const double beyondLinear =
        r * r *
        (0x1.0000000000000p-1 +
         r * (0x1.5555555555555p-3 +
              r * (0x1.5555555555555p-5 +
                   r * (0x1.1111111111111p-7 +
                        r * (0x1.6c16c16c16c17p-10 +
                             r * (0x1.a01a01a01a01ap-13 +
                                  r * (0x1.a01a01a01a01ap-16 +
                                       r * (0x1.71de3a556c734p-19 +
                                            r * (0x1.27e4fb7789f5cp-22 +
                                                 r * (0x1.ae64567f544e4p-26 +
                                                      r * (0x1.1eed8eff8d898p-29 +
                                                           r * (0x1.6124613a86d09p-33 +
                                                                r * 0x1.93974a8c07c9dp-37))))))))))));
    double result = 1.0 + (r + beyondLinear);
    int exponent = static_cast<int>(n);
    if (exponent > 1023) {
        result *= 0x1p1023;
        exponent -= 1023;
    } else if (exponent < -1000) {
        // Scaled while still normal, so that the one rounding into the subnormals is the last.
        result *= powerOfTwo(exponent + 1000);
        return result * 0x1p-1000;
    }
    return result * powerOfTwo(exponent);
}

double log(double x) {
    if (isNaN(x))
        return x;
    if (x < 0.0)
        return kNaN;
    if (x == 0.0)
        return -kInfinity;
    if (x == kInfinity)
        return x;
    std::uint64_t bits = bitsOf(x);
    int exponent = 0;
    if ((bits >> 52) == 0) {  // subnormal: make it normal first
        x *= 0x1p54;
        bits = bitsOf(x);
        exponent = -54;
    }
    exponent += static_cast<int>(bits >> 52) - 1023;
    // x = 2^exponent m, with m in [√2/2, √2).
    double m = fromBits((bits & 0x000fffffffffffffULL) | (1023ULL << 52));
    if (m > kSqrt2) {
        m *= 0.5;
        exponent += 1;
    }
    // log(1 + f) = 2 atanh(s), s = f / (2 + f), |s| <= 0.172.
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double series =
        z * (0x1.5555555555555p-1 +
             z * (0x1.999999999999ap-2 +
                  z * (0x1.2492492492492p-2 +
                       z * (0x1.c71c71c71c71cp-3 +
                            z * (0x1.745d1745d1746p-3 +
                                 z * (0x1.3b13b13b13b14p-3 +
                                      z * (0x1.1111111111111p-3 +
                                           z * (0x1.e1e1e1e1e1e1ep-4 +
                                                z * (0x1.af286bca1af28p-4 +
                                                     z * (0x1.8618618618618p-4 +
                                                          z * 0x1.642c8590b2164p-4))))))))));
    const double halfSquare = 0.5 * f * f;
    const double k = exponent;
    return k * kLn2Hi - ((halfSquare - (s * (halfSquare + series) + k * kLn2Lo)) - f);
}

double pow(double x, double y) {
    if (y == 0.0 || x == 1.0)
        return 1.0;
    if (isNaN(x) || isNaN(y))
        return x + y;
    const double ax = absolute(x);
    if (absolute(y) == kInfinity) {
        if (ax == 1.0)
            return 1.0;
        return (ax > 1.0) == (y > 0.0) ? kInfinity : 0.0;
    }
    bool whole = true, odd = false;
    if (absolute(y) < 0x1p53) {
        const auto truncated = static_cast<std::int64_t>(y);
        whole = static_cast<double>(truncated) == y;
        odd = whole && (truncated & 1) != 0;
    }
    const bool negativeResult = negative(x) && odd;
    const auto withSign = [negativeResult](double value) {
        return negativeResult ? -value : value;
    };
    if (ax == 0.0)
        return withSign(y < 0.0 ? kInfinity : 0.0);
    if (ax == kInfinity)
        return withSign(y < 0.0 ? 0.0 : kInfinity);
    if (negative(x) && !whole)
        return kNaN;
    return withSign(exp(y * log(ax)));
}

// The float forms: evaluated in double, whose error is far below half a float ulp, and rounded
// once.
float sin(float x) {
    return static_cast<float>(sin(static_cast<double>(x)));
}
float cos(float x) {
    return static_cast<float>(cos(static_cast<double>(x)));
}
float tan(float x) {
    return static_cast<float>(tan(static_cast<double>(x)));
}
float atan(float x) {
    return static_cast<float>(atan(static_cast<double>(x)));
}
float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
float asin(float x) {
    return static_cast<float>(asin(static_cast<double>(x)));
}
float acos(float x) {
    return static_cast<float>(acos(static_cast<double>(x)));
}
float exp(float x) {
    return static_cast<float>(exp(static_cast<double>(x)));
}
float log(float x) {
    return static_cast<float>(log(static_cast<double>(x)));
}
float pow(float x, float y) {
    return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace engine::portable
