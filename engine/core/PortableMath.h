#pragma once
// The game's own elementary functions: the same bits on every compiler, C library and processor.
//
// Every C library rounds sin, cos, atan2 and the rest its own way (glibc's and musl's sinf part in
// the last bit for about one argument in a hundred), and a physics step turns one bit into a
// different match within seconds. These are made only of + − × ÷, sqrt and bit operations, which
// IEEE 754 rounds the same everywhere, provided the build neither contracts a × b + c into a
// fused multiply-add (-ffp-contract=off) nor reassociates (no -ffast-math). Everything that
// decides play calls these; drawing and sound may keep the C library's.
//
// Error bounds, against the exact value, over the ranges play uses (the arguments of sin, cos
// and tan up to |x| <= 2^19 π/2 ≈ 8.2e5, where the reduction by π/2 is exact; beyond, the
// results stay deterministic and in range but lose accuracy):
//   double  sin, cos, exp, log            < 1 ulp
//           atan                          < 1.5 ulp
//           tan                           < 2 ulp
//           atan2, asin, acos             < 2.5 ulp
//           pow(x, y)                     < 1 + 3 |y ln x| ulp (exp of y log x in double)
//   float   every function                correctly rounded but for the rarest ties (< 0.501
//                                         ulp): evaluated in double, rounded once
// tests/engine/core/PortableMathTest.cpp holds them to these bounds against the C library over
// sweeps of arguments. Special values follow C's Annex F (NaN in, NaN out; signed zeros and
// infinities where it names them).
//
// This header is also force-included into every Bullet unit
// (engine/physics/internal/BulletPortableMath.h), which Bullet's build compiles in its compiler's
// default C++ standard: it keeps to C++11.

namespace engine {
namespace portable {

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
/// The angle of (x, y) in (-π, π], as C's atan2(y, x).
double atan2(double y, double x);
/// NaN outside [-1, 1].
double asin(double x);
/// NaN outside [-1, 1].
double acos(double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

float sin(float x);
float cos(float x);
float tan(float x);
float atan(float x);
float atan2(float y, float x);
float asin(float x);
float acos(float x);
float exp(float x);
float log(float x);
float pow(float x, float y);

}  // namespace portable
}  // namespace engine
