// The game's own elementary functions against the C library: each swept over the arguments play
// gives it (and wider), its error measured in units in the last place against the C library's
// long double function (64 significant bits here, far finer than a double's 53), and held to the
// bound engine/core/PortableMath.h states. The float forms are measured the same way, and the
// special values (NaN, infinities, signed zeros, the ends of the domains) are checked one by one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/PortableMath.h"

namespace {

namespace portable = engine::portable;

/// How far `value` is from `exact`, in ulps of the type `T` at `exact`.
template <typename T>
double ulpError(T value, long double exact) {
    // NaN equals nothing, itself included, so a NaN that was expected has to be accepted before
    // any arithmetic is done with it.
    if (std::isnan(value) && std::isnan(exact))
        return 0.0;
    // Rounding to T first settles overflow: e^100 is finite as a long double but infinite as a
    // float, and then only the same infinity counts as right.
    const T rounded = static_cast<T>(exact);
    if (std::isinf(rounded) || std::isinf(value))
        return value == rounded ? 0.0 : std::numeric_limits<double>::infinity();
    int exponent = 0;
    // frexp gives the e for which the value is m × 2^e with m in [0.5, 1), so one ulp is 2^(e -
    // digits). For the double 1.0, e is 1 and the ulp 2^(1 - 53) = 2^-52. Zero would give an
    // exponent of 0 and far too large an ulp, so the smallest normal number stands in for it. The
    // clamp to min_exponent keeps the ulp at the fixed spacing of the subnormals, 2^-1074 for a
    // double.
    std::frexp(rounded == 0 ? std::numeric_limits<T>::min() : rounded, &exponent);
    const long double ulp =
        std::ldexp(1.0L, std::max(exponent, std::numeric_limits<T>::min_exponent) -
                             std::numeric_limits<T>::digits);
    // The difference is taken from the unrounded exact value, so even a correctly rounded result
    // can score up to 0.5, and the bounds must leave room for that.
    return static_cast<double>(std::fabs(static_cast<long double>(value) - exact) / ulp);
}

/// Arguments spread evenly over [low, high] and, where the range holds both, log-uniformly
/// over its small magnitudes too, where relative error shows first.
std::vector<double> arguments(double low, double high, int count, std::uint64_t seed) {
    // The standard fixes this generator's sequence for a given seed, and the scaling below is done
    // by hand because the library's distributions may differ between builds. A failure therefore
    // comes back at the same arguments.
    std::mt19937_64 random(seed);
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        // The shift leaves 53 random bits, as many as a double holds, so the fraction is an exact
        // multiple of 2^-53 in [0, 1).
        const double fraction = static_cast<double>(random() >> 11) * 0x1p-53;
        values.push_back(low + (high - low) * fraction);
    }
    // Even spacing puts hardly any arguments close to zero. A range with zero inside it gets a
    // quarter more: a count of 200,000 returns 250,000 values, while a range on one side of zero
    // returns just the count.
    if (low < 0.0 && high > 0.0) {
        for (int i = 0; i < count / 4; ++i) {
            // The exponent is what is spread evenly, from -40 up to 0: a draw of one half gives
            // 2^-20, which for a high of 1000 is an argument of about 0.00095. Odd turns scale by
            // low, which is negative here, so both signs are covered.
            const double magnitude =
                std::exp2(-40.0 + 40.0 * static_cast<double>(random() >> 11) * 0x1p-53);
            values.push_back(i % 2 == 0 ? magnitude * high : magnitude * low);
        }
    }
    return values;
}

// One row of the sweep: a range, the double and float forms under test, and the long double
// reference for both. Only the double form has a bound of its own, in ulps; the float forms share
// one in the test.
struct OneArgument {
    std::string name;
    double low, high;
    std::function<double(double)> ours;
    std::function<float(float)> oursFloat;
    std::function<long double(long double)> exact;
    double boundDouble;
};

const std::vector<OneArgument>& oneArgumentCases() {
    // The parameter type of each lambda picks the overload it calls, so changing one would quietly
    // test the other form. The exp range ends just inside the points where a double result becomes
    // zero or infinite. The log has a second row around 1 because its result passes through zero
    // there and relative error is hardest to hold.
    static const std::vector<OneArgument> cases = {
        {"sin", -1000.0, 1000.0, [](double x) { return portable::sin(x); },
         [](float x) { return portable::sin(x); }, [](long double x) { return sinl(x); }, 1.0},
        {"cos", -1000.0, 1000.0, [](double x) { return portable::cos(x); },
         [](float x) { return portable::cos(x); }, [](long double x) { return cosl(x); }, 1.0},
        {"tan", -10.0, 10.0, [](double x) { return portable::tan(x); },
         [](float x) { return portable::tan(x); }, [](long double x) { return tanl(x); }, 2.0},
        {"atan", -50.0, 50.0, [](double x) { return portable::atan(x); },
         [](float x) { return portable::atan(x); }, [](long double x) { return atanl(x); }, 1.5},
        {"asin", -1.0, 1.0, [](double x) { return portable::asin(x); },
         [](float x) { return portable::asin(x); }, [](long double x) { return asinl(x); }, 2.5},
        {"acos", -1.0, 1.0, [](double x) { return portable::acos(x); },
         [](float x) { return portable::acos(x); }, [](long double x) { return acosl(x); }, 2.5},
        {"exp", -745.0, 709.0, [](double x) { return portable::exp(x); },
         [](float x) { return portable::exp(x); }, [](long double x) { return expl(x); }, 1.0},
        {"exp near 0", -2.0, 2.0, [](double x) { return portable::exp(x); },
         [](float x) { return portable::exp(x); }, [](long double x) { return expl(x); }, 1.0},
        {"log", 1e-300, 1e300, [](double x) { return portable::log(x); },
         [](float x) { return portable::log(x); }, [](long double x) { return logl(x); }, 1.0},
        {"log near 1", 0.5, 2.0, [](double x) { return portable::log(x); },
         [](float x) { return portable::log(x); }, [](long double x) { return logl(x); }, 1.0},
    };
    return cases;
}

TEST(PortableMath, OneArgumentFunctionsStayWithinTheirStatedErrorOverASweep) {
    for (const OneArgument& c : oneArgumentCases()) {
        double worstDouble = 0.0, worstFloat = 0.0;
        double worstAt = 0.0;
        for (const double x : arguments(c.low, c.high, 200'000, 7)) {
            // Widening a double to long double is exact, so both functions see the same argument
            // and the error is all the function's own.
            const double error = ulpError(c.ours(x), c.exact(x));
            if (error > worstDouble) {
                worstDouble = error;
                worstAt = x;
            }
            const float xf = static_cast<float>(x);
            // A draw can leave the range when it is narrowed: in the log row 1e299 is too large
            // for a float and becomes infinity, above the 1e300 end.
            if (!(xf >= c.low && xf <= c.high))
                continue;  // the float nearest x fell just outside the function's domain
            // The reference is taken at xf, not at x, or the rounding of the argument would be
            // counted as an error of the function.
            worstFloat = std::max(worstFloat, ulpError(c.oursFloat(xf), c.exact(xf)));
        }
        EXPECT_LE(worstDouble, c.boundDouble) << c.name << " at " << worstAt;
        // Rounding to the nearest float costs up to 0.5 ulp by itself, which leaves 0.01 for the
        // error of the value before it is rounded.
        EXPECT_LE(worstFloat, 0.51) << c.name;
        std::printf("%-12s double %.3f ulp, float %.3f ulp\n", c.name.c_str(), worstDouble,
                    worstFloat);
    }
}

TEST(PortableMath, Atan2StaysWithinItsBoundInEveryQuadrant) {
    // Each list holds 500 values, 400 even ones and 100 near zero, so the loops try 250,000 pairs.
    // Separate seeds keep the two lists from being the same numbers, and the small magnitudes make
    // y / x both very large and very small.
    const std::vector<double> xs = arguments(-20.0, 20.0, 400, 11);
    const std::vector<double> ys = arguments(-20.0, 20.0, 400, 13);
    double worstDouble = 0.0, worstFloat = 0.0;
    for (const double y : ys) {
        for (const double x : xs) {
            worstDouble = std::max(worstDouble, ulpError(portable::atan2(y, x), atan2l(y, x)));
            const float yf = static_cast<float>(y), xf = static_cast<float>(x);
            worstFloat = std::max(worstFloat, ulpError(portable::atan2(yf, xf), atan2l(yf, xf)));
        }
    }
    EXPECT_LE(worstDouble, 2.5);
    EXPECT_LE(worstFloat, 0.51);
    std::printf("%-12s double %.3f ulp, float %.3f ulp\n", "atan2", worstDouble, worstFloat);
}

TEST(PortableMath, PowStaysWithinItsBoundForTheBasesAndExponentsPhysicsUses) {
    // Damping keeps (1 - d)^t of a speed; the engine's drag raises 1 + drag × step to -1/step.
    const std::vector<double> bases = arguments(1e-3, 4.0, 500, 17);
    // The bases stay above zero, where a fractional exponent still has a real result, so they get
    // no extra values: 500 bases meet 625 exponents.
    const std::vector<double> exponents = arguments(-60.0, 60.0, 500, 19);
    double worstDouble = 0.0, worstFloat = 0.0;
    for (const double x : bases) {
        for (const double y : exponents) {
            const long double exact = powl(x, y);
            // A power goes through y × log(x), and an absolute error in that product becomes a
            // relative error of the result, so the bound grows with it. For 2^10 the product is
            // about 6.93 and the bound about 21.8 ulps; for a base near 1 it falls towards 1.
            const double bound = 1.0 + 3.0 * std::fabs(y * std::log(x));
            EXPECT_LE(ulpError(portable::pow(x, y), exact), bound) << x << "^" << y;
            // The worst double error is only printed, since each pair has already been held to its
            // own bound.
            worstDouble = std::max(worstDouble, ulpError(portable::pow(x, y), exact));
            const float xf = static_cast<float>(x), yf = static_cast<float>(y);
            // Many of these powers do not fit a float. 0.001^-60 is 1e180, where ulpError accepts
            // only infinity, and 0.001^60 is 1e-180, where zero is off by a negligible part of the
            // smallest subnormal.
            worstFloat = std::max(worstFloat, ulpError(portable::pow(xf, yf), powl(xf, yf)));
        }
    }
    EXPECT_LE(worstFloat, 0.51);
    std::printf("%-12s double %.3f ulp, float %.3f ulp\n", "pow", worstDouble, worstFloat);
}

TEST(PortableMath, FloatFormsAreWithinOneUlpOfTheCLibrarysAndDifferFromItRarely) {
    // The float forms are rounded once from a far finer value, so they are the correctly
    // rounded result; the C library's float functions are not always, and each library misses
    // on its own arguments. Which is why play cannot call them.
    int differ = 0, total = 0;
    for (const double x : arguments(-100.0, 100.0, 100'000, 23)) {
        const float xf = static_cast<float>(x);
        for (const auto& [ours, theirs] :
             {std::pair{portable::sin(xf), ::sinf(xf)}, std::pair{portable::cos(xf), ::cosf(xf)},
              std::pair{portable::atan(xf), ::atanf(xf)}}) {
            // The allowance is the step from the library's result to the next float away from
            // zero, 2^-23 when that result is 1. 1e30f only gives nextafter its direction, and the
            // absolute values make the step the same for negative results.
            EXPECT_LE(std::fabs(ours - theirs),
                      std::nextafter(std::fabs(theirs), 1e30f) - std::fabs(theirs))
                << xf;
            // The count is reported and not checked, because it depends on the C library the test
            // is built with.
            differ += ours != theirs;
            ++total;
        }
    }
    std::printf("float sin, cos, atan: %d of %d differ from the C library's in the last bit\n",
                differ, total);
}

TEST(PortableMath, SpecialValuesAreTheOnesCNames) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The comparisons below are exact, so this must be the double nearest to pi. Dividing it by 2
    // or 4 only changes the exponent and loses nothing.
    const double pi = 3.141592653589793;
    struct Case {
        const char* what;
        double got, expected;
    };
    // Several rows sit just past a limit. exp(710) is over the largest double, and exp(-746) is
    // under half the smallest subnormal. 2^-1075 is exactly half of it, a tie that rounds to the
    // even neighbour, zero. The logarithm of that smallest subnormal, 2^-1074, is -1074 × ln 2,
    // about -744.44. The pow(-2, 3) row calls the float form, whose result widens to double
    // exactly.
    const Case cases[] = {
        {"sin(-0)", portable::sin(-0.0), -0.0},
        {"sin(inf)", portable::sin(inf), nan},
        {"cos(nan)", portable::cos(nan), nan},
        {"cos(0)", portable::cos(0.0), 1.0},
        {"tan(-0)", portable::tan(-0.0), -0.0},
        {"atan(inf)", portable::atan(inf), pi / 2},
        {"atan(-inf)", portable::atan(-inf), -pi / 2},
        {"atan2(0, -0)", portable::atan2(0.0, -0.0), pi},
        {"atan2(-0, -1)", portable::atan2(-0.0, -1.0), -pi},
        {"atan2(-0, 1)", portable::atan2(-0.0, 1.0), -0.0},
        {"atan2(1, 0)", portable::atan2(1.0, 0.0), pi / 2},
        {"atan2(-inf, inf)", portable::atan2(-inf, inf), -pi / 4},
        {"atan2(inf, -inf)", portable::atan2(inf, -inf), 3 * pi / 4},
        {"atan2(1, -inf)", portable::atan2(1.0, -inf), pi},
        {"atan2(nan, 1)", portable::atan2(nan, 1.0), nan},
        {"asin(1)", portable::asin(1.0), pi / 2},
        {"asin(1.5)", portable::asin(1.5), nan},
        {"acos(1)", portable::acos(1.0), 0.0},
        {"acos(-1)", portable::acos(-1.0), pi},
        {"acos(-2)", portable::acos(-2.0), nan},
        {"exp(-inf)", portable::exp(-inf), 0.0},
        {"exp(inf)", portable::exp(inf), inf},
        {"exp(710)", portable::exp(710.0), inf},
        {"exp(-746)", portable::exp(-746.0), 0.0},
        {"exp(-740) subnormal", portable::exp(-740.0), std::exp(-740.0)},
        {"exp(0)", portable::exp(0.0), 1.0},
        {"log(0)", portable::log(0.0), -inf},
        {"log(-1)", portable::log(-1.0), nan},
        {"log(inf)", portable::log(inf), inf},
        {"log(1)", portable::log(1.0), 0.0},
        {"log(subnormal)", portable::log(4.9406564584124654e-324), -744.4400719213812},
        {"pow(nan, 0)", portable::pow(nan, 0.0), 1.0},
        {"pow(1, nan)", portable::pow(1.0, nan), 1.0},
        {"pow(-2, 3)", portable::pow(-2.0f, 3.0f), -8.0},
        {"pow(-2, 0.5)", portable::pow(-2.0, 0.5), nan},
        {"pow(-0, -3)", portable::pow(-0.0, -3.0), -inf},
        {"pow(0, -2)", portable::pow(0.0, -2.0), inf},
        {"pow(-inf, 3)", portable::pow(-inf, 3.0), -inf},
        {"pow(-inf, -3)", portable::pow(-inf, -3.0), -0.0},
        {"pow(0.5, inf)", portable::pow(0.5, inf), 0.0},
        {"pow(-1, inf)", portable::pow(-1.0, inf), 1.0},
        {"pow(2, -1075)", portable::pow(2.0, -1075.0), 0.0},
        {"pow(2, 1025)", portable::pow(2.0, 1025.0), inf},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(c.got)) << c.what;
        } else {
            EXPECT_EQ(c.got, c.expected) << c.what;
            // -0.0 compares equal to 0.0, so without this check a sin(-0) that lost its sign would
            // pass.
            EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected)) << c.what;
        }
    }
}

}  // namespace
