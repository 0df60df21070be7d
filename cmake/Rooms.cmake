# Helpers shared by every room's CMakeLists.txt.
include(GoogleTest)

# Sources of a room: its own top folder and its subfolders, tests excluded.
function(pendrel_room_sources out_var)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER _srcs EXCLUDE REGEX "/tests/")
    set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

# One test program per file in the room's tests/ folder (named
# <room>_<file>), run through the shared test main, each test case a ctest of
# its own. Headers and fixtures beside the tests are shared by all of them.
function(pendrel_room_tests name)
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    foreach(_test ${_tests})
        get_filename_component(_stem ${_test} NAME_WE)
        set(_target ${name}_${_stem})
        add_executable(${_target} ${_test})
        target_link_libraries(${_target} PRIVATE testsupport ${ARGN})
        target_compile_definitions(${_target} PRIVATE
            PENDREL_TESTDATA="${CMAKE_SOURCE_DIR}/tests/data")
        # Legacy Jet files are read by the helper program, beside the library.
        add_dependencies(${_target} pendrel-jetconvert)
        gtest_discover_tests(${_target}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            DISCOVERY_TIMEOUT 60)
    endforeach()
endfunction()
