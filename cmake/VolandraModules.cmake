# volandra_library(NAME DIR DEPS ...): a static library of every .cpp under DIR, or an
# interface library while DIR holds headers only. Includes are rooted at the repository.
function(volandra_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  # Sources under an android/ folder speak JNI and build for Android only.
  if(NOT ANDROID)
    list(FILTER sources EXCLUDE REGEX "/android/")
  endif()
  # Sources under a web/ folder speak to the browser and build for Emscripten only; there, the
  # sources under a desktop/ folder (the platform's other side of the same thing: a thread where
  # the page has a timer) and the desktop's own backends (curl, xdg-open, the desktop share
  # sheet, PNG files) are left out.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "/desktop/[^/]+\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "${VOLANDRA_DESKTOP_ONLY_SOURCES}")
  else()
    list(FILTER sources EXCLUDE REGEX "/web/[^/]+\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The library a test or benchmark folder links, by the top area it sits in.
function(volandra_area_library out dir)
  if(dir MATCHES "^common")
    set(${out} volandra_common PARENT_SCOPE)
  elseif(dir MATCHES "^cli")
    set(${out} volandra_cli PARENT_SCOPE)
  elseif(dir MATCHES "^server")
    set(${out} volandra_server httplib PARENT_SCOPE)
  elseif(dir MATCHES "^engine")
    set(${out} volandra_engine PARENT_SCOPE)
  else()
    set(${out} volandra_game PARENT_SCOPE)
  endif()
endfunction()

# volandra_engine_area(AREA [DEPS ...] [PRIVATE_DEPS ...]): the library volandra_engine_AREA of
# engine/AREA. The engine areas it links are the ones VOLANDRA_ENGINE_LAYERS puts under it, and
# nothing else: DEPS and PRIVATE_DEPS name outside libraries only (PRIVATE_DEPS stay off the
# include path of whatever links the area). An area must be declared after the areas under it,
# so the order of the declarations is the order of the layers and no two areas can use each
# other.
function(volandra_engine_area area)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
    if(dep MATCHES "^volandra_engine")
      message(FATAL_ERROR "engine/${area} links ${dep} by hand: the engine areas an area uses "
                          "come from VOLANDRA_ENGINE_LAYERS alone")
    endif()
  endforeach()
  set(found FALSE)
  set(below "")
  foreach(entry IN LISTS VOLANDRA_ENGINE_LAYERS)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    if(name STREQUAL area)
      set(found TRUE)
      list(LENGTH parts count)
      if(count GREATER 1)
        list(GET parts 1 under)
        string(REPLACE "," ";" below "${under}")
      endif()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "engine/${area} is not in VOLANDRA_ENGINE_LAYERS")
  endif()
  set(links "")
  foreach(dep IN LISTS below)
    if(NOT TARGET volandra_engine_${dep})
      message(FATAL_ERROR "engine/${area} is declared before engine/${dep}, an area under it")
    endif()
    list(APPEND links volandra_engine_${dep})
  endforeach()
  volandra_library(volandra_engine_${area} engine/${area} DEPS ${links} ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(volandra_engine_${area} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VOLANDRA_ENGINE_AREAS volandra_engine_${area})
endfunction()
