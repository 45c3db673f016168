# Bullet as every build of the game links it: built from Debian's source package by
# scripts/bullet-build for this build's target (once per machine, into a cache), with the flags
# that keep its arithmetic the same on every target and the game's own trigonometry
# force-included into each of its units and of ours that include its headers. Debian's own
# libbullet-dev is linked by bench_physics_debian alone, to compare the two.
if(EMSCRIPTEN)
  set(bullet_target web)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(bullet_target aarch64)
else()
  set(bullet_target native)
endif()
set(bullet_recipe
    ${PROJECT_SOURCE_DIR}/scripts/bullet-build
    ${PROJECT_SOURCE_DIR}/engine/physics/internal/BulletPortableMath.h
    ${PROJECT_SOURCE_DIR}/engine/core/PortableMath.h)
# A change to the recipe configures again, and the script then builds the new combination.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${bullet_recipe})
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/bullet-build ${bullet_target}
  OUTPUT_VARIABLE bullet_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE bullet_status)
if(NOT bullet_status EQUAL 0)
  message(FATAL_ERROR "scripts/bullet-build ${bullet_target} failed (see above)")
endif()

add_library(Bullet::Bullet INTERFACE IMPORTED GLOBAL)
set(bullet_libraries "")
foreach(lib BulletDynamics BulletCollision LinearMath)
  list(APPEND bullet_libraries "${bullet_prefix}/lib/lib${lib}.a")
endforeach()
# Bullet's objects call engine::portable, which the engine's core holds.
set_target_properties(Bullet::Bullet PROPERTIES
  INTERFACE_LINK_LIBRARIES "${bullet_libraries};volandra_engine_core"
  INTERFACE_INCLUDE_DIRECTORIES "${bullet_prefix}/include/bullet"
  INTERFACE_COMPILE_OPTIONS
    "SHELL:-include ${PROJECT_SOURCE_DIR}/engine/physics/internal/BulletPortableMath.h")
