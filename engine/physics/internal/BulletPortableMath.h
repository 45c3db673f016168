#pragma once
// Force-included (-include) into every unit of Bullet itself (scripts/bullet-build) and into
// every unit of ours that includes Bullet's headers (the Bullet::Bullet target carries it), so
// that Bullet's trigonometry is the game's own (engine/core/PortableMath.h) on every build:
// the desktop's, the browser's and ARM's step the same world to the same bits.
//
// btScalar.h defines btSin, btCos and the rest as inline functions over the C library. It is
// included first, so that its include guard then holds, and the names are then macros for ours:
// every later use in Bullet's sources and headers, inline ones included, calls ours.
// `nm -u` on Bullet's objects lists no sinf, cosf, atan2f, acosf, asinf, expf, logf or powf.
// sqrt and fmod are exact in every C library and stay as they are.

#include <LinearMath/btScalar.h>

#include "engine/core/PortableMath.h"

// Bullet's own clamp its argument to [-1, 1] first, against rounding just outside.
inline btScalar volandraBulletAcos(btScalar x) {
    return ::engine::portable::acos(x < btScalar(-1) ? btScalar(-1)
                                                     : (x > btScalar(1) ? btScalar(1) : x));
}
inline btScalar volandraBulletAsin(btScalar x) {
    return ::engine::portable::asin(x < btScalar(-1) ? btScalar(-1)
                                                     : (x > btScalar(1) ? btScalar(1) : x));
}

#define btSin(x) ::engine::portable::sin(btScalar(x))
#define btCos(x) ::engine::portable::cos(btScalar(x))
#define btTan(x) ::engine::portable::tan(btScalar(x))
#define btAtan(x) ::engine::portable::atan(btScalar(x))
#define btAtan2(y, x) ::engine::portable::atan2(btScalar(y), btScalar(x))
#define btAcos(x) volandraBulletAcos(btScalar(x))
#define btAsin(x) volandraBulletAsin(btScalar(x))
#define btExp(x) ::engine::portable::exp(btScalar(x))
#define btLog(x) ::engine::portable::log(btScalar(x))
#define btPow(x, y) ::engine::portable::pow(btScalar(x), btScalar(y))
