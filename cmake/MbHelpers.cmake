# Shared compile settings for every target of the project.
function(mb_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(MB_SANITIZE)
  # -O1 keeps sanitized tests quick without the compile cost of full optimisation.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A library made of every .cpp below a folder (new files are picked up at the next build).
function(mb_add_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    # Nothing written here yet: an empty library keeps the dependency chain intact.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  mb_target_defaults(${name})
endfunction()

# One test executable per folder under tests/, e.g. tests/engine/core -> test_engine_core.
function(mb_add_test_dir dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE mb_testsupport)
  target_precompile_headers(${name} REUSE_FROM mb_testsupport)
  mb_target_defaults(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests of the program run the real binary.
  target_compile_definitions(${name} PRIVATE MB_GAME_BINARY="$<TARGET_FILE:makeover-battle>"
                                            MB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(${name} makeover-battle)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;MB_ASSET_DIR=${MB_ASSET_DIR}")
endfunction()
