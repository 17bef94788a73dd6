# Shared build settings and the helpers that every folder uses to declare libraries and tests.

option(ARDELON4_BUILD_BENCH "Build the Google Benchmark programs in bench/" ON)
option(ARDELON4_BUILD_TESTS "Build the test programs in tests/ and register them with CTest" ON)

# Renders must be reproducible: no fast-math, no contracted multiply-adds.
add_compile_options(-Wall -Wextra -ffp-contract=off)

# Every library may end up in the LV2 plug-in's shared object, so all code is position independent; no symbol is
# interposed from outside it, which keeps calls within a library as cheap as in the application.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fno-semantic-interposition)

# ardelon4_library(name SOURCES ... [DEPS ...] [PUBLIC_INCLUDE dir])
# One static library for one folder; its headers are found from the project root ("KIT/KIT_String.h").
function(ardelon4_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# ardelon4_test(name LABEL unit|display|e2e [CONCURRENCY] [SERIAL] SOURCES ... [LIBS ...])
# A GoogleTest program registered with CTest under its label. CONCURRENCY marks it for the tsan run; SERIAL runs
# each of its tests alone.
function(ardelon4_test name)
  cmake_parse_arguments(ARG "CONCURRENCY;SERIAL" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set(labels ${ARG_LABEL})
  if(ARG_CONCURRENCY)
    list(APPEND labels concurrency)
    add_dependencies(concurrency_tests ${name})
  endif()
  # SERIAL: the test sends pointer or key input through the shared X display, or checks which window holds the
  # keyboard, which a test running beside it would receive or disturb (a window of its own over the target, a
  # stolen focus).
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${labels}" RUN_SERIAL ${serial}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  if(ARG_CONCURRENCY)
    # Test discovery flattens a list-valued LABELS into separate words, which keeps only the first label; set
    # both on every discovered test after it has run.
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_script}
      "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\${t} PROPERTIES LABELS \"${ARG_LABEL};concurrency\")\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
  endif()
endfunction()

# ardelon4_bench(name SOURCES ... [LIBS ...])
function(ardelon4_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# Library names, one per folder, lowest first: kit (KIT/), platform (platform/), platform_nanovg (platform/nanovg/:
# Cairo, FreeType and stb_image only), wemu (wemu/), iplugin_core (IPlugin/Core/), iplugin_extras (IPlugin/Extras/,
# its Synth/ and Oversampler/ included), igraphics (IGraphics/), igraphics_controls (IGraphics/Controls/),
# igraphics_nanovg (IGraphics/Drawing/), igraphics_platform (IGraphics/Platforms/), iplugin (IPlugin/), iplugin_app
# and the application target Ardelon4 (IPlugin/APP/), iplugin_lv2 and the plug-in target Ardelon4_lv2
# (IPlugin/LV2/), instrument_space, instrument_dsp, instrument_sound, instrument_presets, instrument_controller
# (instrument/ with its state/: the controller, which reaches the editor only through its view) and instrument
# (instrument/editor/ over the controller).
# A folder's CMakeLists.txt lists its sources with file(GLOB CONFIGURE_DEPENDS ...) so that adding a file
# touches no shared build file.
