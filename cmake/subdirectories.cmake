# Adds every direct subfolder of the current folder that has its own CMakeLists.txt, in name
# order, so that a new component is picked up without editing its parent.
function(add_component_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Gives `target` an include root of its own in the build tree, `layers/<target>/`, that holds one
# symbolic link for each of the folders given (relative to the current source folder), named by
# the folder's path from the project's root: `layers/kavel_framework/framework` is the framework's
# folder. `#include "framework/window.h"` keeps its spelling, but it builds only in a target that
# has the framework's root: the target itself, or one that links it. An include that reaches up a
# layer or across to a capability the target does not link finds no file.
function(kavel_include_folders target scope)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(folder IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE source)
    string(REGEX REPLACE "/$" "" source "${source}")
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    set(link ${root}/${relative})
    # A link left by an earlier layout of the folders is made again.
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} linked)
      if(NOT linked STREQUAL source)
        file(REMOVE ${link})
      endif()
    endif()
    if(NOT IS_SYMLINK ${link})
      cmake_path(GET link PARENT_PATH parent)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${source} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# One static library per folder from every .cpp below it, so that files can be added without
# editing the list. Files named main.cpp are programs, not library code, and are left out.
# A folder with no sources yet gives an interface library, so dependants can already link it.
# The library sees its own folders and those of the libraries it links (kavel_include_folders),
# so it must name everything it uses.
function(add_folder_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(kind PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(kind INTERFACE)
  endif()
  kavel_include_folders(${name} ${kind} ${ARG_FOLDERS})
  set(${name}_KIND ${kind} PARENT_SCOPE)
endfunction()
