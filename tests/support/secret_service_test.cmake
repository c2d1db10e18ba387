# kavel_add_secret_service_test(NAME <name> COMMAND <program> [args...])
# adds a ctest test whose command runs with a Secret Service, D-Bus session, HOME and XDG
# folders of its own, so that such tests can run in parallel.
set(KAVEL_WITH_SECRET_SERVICE ${CMAKE_CURRENT_LIST_DIR}/with-secret-service.sh)

function(kavel_add_secret_service_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${ARG_NAME} COMMAND ${KAVEL_WITH_SECRET_SERVICE} ${ARG_COMMAND})
endfunction()
