# What each folder of the product may include, read from the code map
# (docs/CODE-MAP.md) and checked on every file in it:
#   cmake -DSOURCE=<project folder> -P RoomIncludes.cmake
# Each row of the map's table names a folder (first column) and, in its last
# column, the paths its files may include: "folder/*" for any file directly
# in a folder, or one file. A folder of the product without a row is a
# failure too, so that no new folder escapes the check.
cmake_minimum_required(VERSION 3.25)

set(TopFolders engine core cli ui app)
file(STRINGS "${SOURCE}/docs/CODE-MAP.md" Rows REGEX "^\\| `[^`]+/` \\|")
set(Folders "")
foreach(Row ${Rows})
  string(REGEX REPLACE "^\\| `([^`]+)/` \\|.*" "\\1" Folder "${Row}")
  string(REGEX REPLACE ".*\\| ([^|]*) \\|$" "\\1" Allowed "${Row}")
  string(REGEX MATCHALL "`[^`]+`" Patterns "${Allowed}")
  string(REPLACE "`" "" Patterns "${Patterns}")
  list(APPEND Folders "${Folder}")
  set(Allowed_${Folder} ${Patterns})
endforeach()
if(NOT Folders)
  message(FATAL_ERROR "No rows in ${SOURCE}/docs/CODE-MAP.md")
endif()

# Where an include names a file: a path from the project's top folder, a
# file beside the one that includes it, or a file of one of the folders (a
# header made at build time from its ".in").
function(resolve Header From Result)
  foreach(Candidate "${Header}" "${From}/${Header}")
    if(EXISTS "${SOURCE}/${Candidate}" OR EXISTS "${SOURCE}/${Candidate}.in")
      set(${Result} "${Candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  foreach(Folder ${Folders})
    if(EXISTS "${SOURCE}/${Folder}/${Header}" OR EXISTS "${SOURCE}/${Folder}/${Header}.in")
      set(${Result} "${Folder}/${Header}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${Result} "" PARENT_SCOPE)
endfunction()

set(Problems "")
# Every folder of the product that holds code has a row.
foreach(Top ${TopFolders})
  file(GLOB_RECURSE Code RELATIVE "${SOURCE}" "${SOURCE}/${Top}/*.h" "${SOURCE}/${Top}/*.cpp"
       "${SOURCE}/${Top}/*.inl")
  foreach(File ${Code})
    get_filename_component(Folder "${File}" DIRECTORY)
    if(NOT Folder IN_LIST Folders)
      list(APPEND Problems "${Folder}/ has no row in the code map")
      list(APPEND Folders "${Folder}")
    endif()
  endforeach()
endforeach()

foreach(Folder ${Folders})
  file(GLOB Files "${SOURCE}/${Folder}/*.h" "${SOURCE}/${Folder}/*.cpp" "${SOURCE}/${Folder}/*.inl"
       "${SOURCE}/${Folder}/*.in")
  foreach(File ${Files})
    get_filename_component(Name "${File}" NAME)
    file(STRINGS "${File}" Lines REGEX "^#include \"")
    foreach(Line ${Lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" Header "${Line}")
      resolve("${Header}" "${Folder}" Path)
      if(Path STREQUAL "")
        list(APPEND Problems "${Folder}/${Name} includes ${Header}, found nowhere")
        continue()
      endif()
      get_filename_component(PathFolder "${Path}" DIRECTORY)
      set(Fits FALSE)
      foreach(Rule ${Allowed_${Folder}})
        if(Rule STREQUAL "${PathFolder}/*" OR Rule STREQUAL "${Path}")
          set(Fits TRUE)
        endif()
      endforeach()
      if(NOT Fits)
        list(APPEND Problems "${Folder}/${Name} includes ${Path}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(Problems)
  list(JOIN Problems "\n  " Text)
  message(FATAL_ERROR "Includes the code map does not allow (docs/CODE-MAP.md):\n  ${Text}")
endif()
list(LENGTH Folders Count)
message(STATUS "Every file of the ${Count} folders of the code map includes only what it may")
