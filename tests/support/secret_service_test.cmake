# kavel_add_secret_service_test(NAME <name> [NO_LOGIN_KEYRING] [X_DISPLAY] COMMAND <program> [args...])
# adds a ctest test whose command runs with a Secret Service, D-Bus session, HOME and XDG
# folders of its own, so that such tests can run in parallel. NO_LOGIN_KEYRING starts the keyring
# without a login collection, as on a fresh desktop; X_DISPLAY gives the test, and the keyring's
# dialogs, an X display of its own with a window manager.
set(KAVEL_WITH_SECRET_SERVICE ${CMAKE_CURRENT_LIST_DIR}/with-secret-service.sh)
set(KAVEL_RUN_UNDER_X ${CMAKE_CURRENT_LIST_DIR}/run-under-x.sh)

function(kavel_add_secret_service_test)
  cmake_parse_arguments(ARG "NO_LOGIN_KEYRING;X_DISPLAY" "NAME" "COMMAND" ${ARGN})
  set(runner ${KAVEL_WITH_SECRET_SERVICE})
  if(ARG_NO_LOGIN_KEYRING)
    list(APPEND runner --no-login-keyring)
  endif()
  # The display comes first, so that the session bus, and the dialogs it starts, have it.
  if(ARG_X_DISPLAY)
    list(PREPEND runner ${KAVEL_RUN_UNDER_X})
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${runner} ${ARG_COMMAND})
endfunction()
