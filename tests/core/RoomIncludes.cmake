# What each room of core/ may include, checked on every file in it:
#   cmake -DSOURCE=<project folder> -P RoomIncludes.cmake
# format/  the format's facts and the length attribute: itself, the
#          system-call seam (the attribute is read and written through it),
#          the engine's wipe and its block layout.
# pieces/  the cipher over descriptors: itself, format/, the system-call
#          seam and the engine. It never sees a name.
# replace/ the safe replacement: itself, format/, the seam and the engine's
#          signal block. It knows nothing of the cipher, the pieces or the
#          user's texts: its steps say what failed (StepFailure.h) and core/
#          words it.
# core/ itself may include every room.
cmake_minimum_required(VERSION 3.25)

set(Allowed_format "format/*" "core/FileSystemCalls.h" "engine/SecureWipe.h" "engine/TextLayout.h")
set(Allowed_pieces "pieces/*" "format/*" "core/FileSystemCalls.h" "engine/*")
set(Allowed_replace "replace/*" "format/*" "core/FileSystemCalls.h" "engine/StopSignals.h")
set(Crossings "")

set(Problems "")
foreach(Room format pieces replace)
  file(GLOB Files "${SOURCE}/core/${Room}/*.h" "${SOURCE}/core/${Room}/*.cpp")
  foreach(File ${Files})
    get_filename_component(Name "${File}" NAME)
    file(STRINGS "${File}" Lines REGEX "^#include \"")
    foreach(Line ${Lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" Header "${Line}")
      set(Where "")
      foreach(Folder ${Room} format pieces replace)
        if(Where STREQUAL "" AND EXISTS "${SOURCE}/core/${Folder}/${Header}")
          set(Where "${Folder}")
        endif()
      endforeach()
      if(Where STREQUAL "" AND EXISTS "${SOURCE}/core/${Header}")
        set(Where "core")
      elseif(Where STREQUAL "" AND EXISTS "${SOURCE}/engine/${Header}")
        set(Where "engine")
      endif()
      if(Where STREQUAL "")
        list(APPEND Problems "core/${Room}/${Name} includes ${Header}, found nowhere")
        continue()
      endif()
      set(Fits FALSE)
      foreach(Rule ${Allowed_${Room}})
        if(Rule STREQUAL "${Where}/*" OR Rule STREQUAL "${Where}/${Header}")
          set(Fits TRUE)
        endif()
      endforeach()
      if("${Room}/${Name}:${Where}/${Header}" IN_LIST Crossings)
        set(Fits TRUE)
      endif()
      if(NOT Fits)
        list(APPEND Problems "core/${Room}/${Name} includes ${Where}/${Header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(Problems)
  list(JOIN Problems "\n  " Text)
  message(FATAL_ERROR "Includes that cross a room's bounds:\n  ${Text}")
endif()
message(STATUS "Every room of core/ includes only what it may")
