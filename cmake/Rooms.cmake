# Helpers shared by every room's CMakeLists.txt.
include(GoogleTest)

# Sources of a room: its own top folder and its subfolders, tests excluded.
function(pendrel_room_sources out_var)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER _srcs EXCLUDE REGEX "/tests/")
    set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

# One test program per room: every .cpp in the room's tests/ folder, run
# through the shared test main, each test case a ctest of its own.
function(pendrel_room_tests name)
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(NOT _tests)
        return()
    endif()
    add_executable(${name}_tests ${_tests})
    target_link_libraries(${name}_tests PRIVATE testsupport ${ARGN})
    gtest_discover_tests(${name}_tests
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
