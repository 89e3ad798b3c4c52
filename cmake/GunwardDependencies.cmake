# Third-party libraries, all from Debian's packages. Their headers are system headers so our
# warning flags do not apply to them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(meshoptimizer CONFIG REQUIRED)
include(GoogleTest)

# Bullet: CMake's own module, not the package's BulletConfig.cmake.
find_package(Bullet MODULE REQUIRED)
add_library(gunward_bullet INTERFACE)
target_include_directories(gunward_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(gunward_bullet INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ship neither CMake nor pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(gunward_recast INTERFACE)
target_include_directories(gunward_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(gunward_recast INTERFACE ${RECAST_DetourCrowd_LIBRARY} ${RECAST_DetourTileCache_LIBRARY}
                                               ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# SDL2 and OpenAL are loaded when a window or a sound device is first opened (platform/sdl,
# platform/audio), never linked: a headless run starts without them and the tens of libraries they
# bring. Only their headers are used at build time.
foreach(lib SDL2 OPENAL)
  string(TOLOWER ${lib} name)
  add_library(gunward_${name}_headers INTERFACE)
  target_include_directories(gunward_${name}_headers SYSTEM INTERFACE ${${lib}_INCLUDE_DIRS})
  target_compile_options(gunward_${name}_headers INTERFACE ${${lib}_CFLAGS_OTHER})
endforeach()

# stb ships its implementations in libstb.so: link it, never define the implementation macros.
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(gunward_stb INTERFACE)
target_include_directories(gunward_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(gunward_stb INTERFACE ${STB_LIBRARY})
