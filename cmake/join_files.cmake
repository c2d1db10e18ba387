# Writes the files of INPUTS one after another into OUTPUT (run at build time), with a line feed
# after any file that does not end in one, so that no file's last line runs into the next file's
# first.
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}")
  if(NOT part STREQUAL "" AND NOT part MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
