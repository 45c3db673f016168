# Every third-party library comes from a Debian package that scripts/setup installs (Bullet from
# its source package).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(PNG REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
# The score server's HTTP front: Boost.Beast on Boost.Asio, both header-only.
find_package(Boost 1.81 REQUIRED CONFIG)

find_package(glm REQUIRED CONFIG)
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
endif()

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_library(epoxy::epoxy ALIAS PkgConfig::EPOXY)

# Bullet is built here (cmake/PortableBullet.cmake); Debian's library is kept for the benchmark
# that compares the two.
pkg_check_modules(DEBIAN_BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(DebianBullet::Bullet ALIAS PkgConfig::DEBIAN_BULLET)
include(cmake/PortableBullet.cmake)

# The server's tests and benchmarks talk to it through cpp-httplib's client. Debian ships
# cpp-httplib as a compiled library: its pkg-config file carries the feature
# macros (TLS, compression) that the header must see to match the library's layout.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(httplib INTERFACE)
target_link_libraries(httplib INTERFACE PkgConfig::CPP_HTTPLIB OpenSSL::SSL Threads::Threads)
