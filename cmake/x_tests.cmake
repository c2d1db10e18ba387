# End-to-end GoogleTest programs. Each test becomes a ctest entry of its own, run on a private X
# display with a window manager (and, with SECRET_SERVICE, inside a private Secret Service), so
# that they run side by side. STARTS_SHELL rebuilds the test variant of the program with them.
# NO_LOGIN_KEYRING gives the Secret Service no login collection, as on a fresh desktop, inside the
# display, so that the keyring's dialogs open on it.
#
#   kavel_add_x_tests(<target> SOURCES ... [LIBRARIES ...] [PREFIX e2e.] [STARTS_SHELL]
#                     [SECRET_SERVICE [NO_LOGIN_KEYRING]])
include(GoogleTest)

function(kavel_add_x_tests target)
  cmake_parse_arguments(ARG "STARTS_SHELL;SECRET_SERVICE;NO_LOGIN_KEYRING" "PREFIX" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE kavel_e2e_support ${ARG_LIBRARIES} GTest::gtest_main)
  # A test may include the headers of its own folder, beside those of the libraries it links.
  kavel_include_folders(${target} PRIVATE .)
  if(ARG_STARTS_SHELL)
    add_dependencies(${target} kavel-worldloom-test)
  endif()
  set(runner ${PROJECT_SOURCE_DIR}/tests/support/run-under-x.sh)
  if(ARG_SECRET_SERVICE AND ARG_NO_LOGIN_KEYRING)
    list(APPEND runner ${PROJECT_SOURCE_DIR}/tests/support/with-secret-service.sh --no-login-keyring)
  elseif(ARG_SECRET_SERVICE)
    set(runner ${PROJECT_SOURCE_DIR}/tests/support/with-secret-service.sh ${runner})
  endif()
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX "e2e.")
  endif()
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
  gtest_discover_tests(${target} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180)
endfunction()
