# The JACK dummy-server fixture for tests that need real audio and MIDI devices.
#
# ardelon4_jack_fixture(<fixture> [PERIOD <frames>] [RATE <Hz>] [SYNC]) adds the CTest tests that start a JACK server
# with the dummy back end (44.1 kHz and 64-frame periods unless RATE and PERIOD say otherwise; SYNC for a server
# that waits for every client each cycle, so that none misses one on a loaded machine) before any test that
# requires <fixture> and stop it afterwards. The server's name is unique to the fixture and the build tree, so
# parallel tests and parallel builds do not clash; it is ${<fixture>_SERVER} in the caller's scope.
#
# ardelon4_jack_test(<name> FIXTURE <fixture> SOURCES ... [LIBS ...]) adds one GoogleTest program run as a single
# CTest test (its cases one after another on the one server) with JACK_DEFAULT_SERVER naming the fixture's server
# and ARDELON4_JACK_STATE its state folder, for a test that stops the server and starts it again with the script.
set(ARDELON4_JACK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/jack-dummy.sh)

function(ardelon4_jack_fixture fixture)
  cmake_parse_arguments(ARG "SYNC" "PERIOD;RATE" "" ${ARGN})
  if(NOT ARG_PERIOD)
    set(ARG_PERIOD 64)
  endif()
  if(NOT ARG_RATE)
    set(ARG_RATE 44100)
  endif()
  string(MD5 tree_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${tree_hash}" 0 8 tree_hash)
  set(server "ardelon4-${fixture}-${tree_hash}")
  set(state "${CMAKE_CURRENT_BINARY_DIR}/jack")
  set(mode "")
  if(ARG_SYNC)
    set(mode sync)
  endif()
  add_test(NAME ${fixture}_start COMMAND ${ARDELON4_JACK_SCRIPT} start ${server} ${state} ${ARG_PERIOD} ${ARG_RATE}
    ${mode})
  add_test(NAME ${fixture}_stop COMMAND ${ARDELON4_JACK_SCRIPT} stop ${server} ${state})
  # Two servers starting at the same moment can trip over their shared registry: starts take turns.
  set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} LABELS jack RESOURCE_LOCK ardelon4_jack_start)
  set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} LABELS jack)
  set(${fixture}_SERVER ${server} PARENT_SCOPE)
  set_property(GLOBAL PROPERTY ARDELON4_JACK_SERVER_${fixture} ${server})
  set_property(GLOBAL PROPERTY ARDELON4_JACK_STATE_${fixture} ${state})
endfunction()

function(ardelon4_jack_test name)
  cmake_parse_arguments(ARG "" "FIXTURE" "SOURCES;LIBS" ${ARGN})
  get_property(server GLOBAL PROPERTY ARDELON4_JACK_SERVER_${ARG_FIXTURE})
  get_property(state GLOBAL PROPERTY ARDELON4_JACK_STATE_${ARG_FIXTURE})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED ${ARG_FIXTURE}
    RESOURCE_LOCK ${server}
    ENVIRONMENT "JACK_DEFAULT_SERVER=${server};ARDELON4_JACK_STATE=${state}"
    LABELS jack
    TIMEOUT 120)
endfunction()
