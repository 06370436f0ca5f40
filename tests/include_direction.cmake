# The game's folders depend one way: a file may include its own folder and the folders below it, never
# one above it or beside it, and no folder includes the files at the top of src/ (registerGame), which
# see everything. Run with -DSRC=<repo>/src.
#
#   core <- player <- weapons <- ai <- world <- frontend <- src/*.cpp
set(levels core 0 player 1 weapons 2 ai 3 world 4 frontend 5)

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "SRC must name the game's source folder")
endif()

set(i 0)
list(LENGTH levels n)
while(i LESS n)
  list(GET levels ${i} name)
  math(EXPR j "${i} + 1")
  list(GET levels ${j} level)
  set(level_${name} ${level})
  math(EXPR i "${i} + 2")
endwhile()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.hpp" "${SRC}/*.cpp")
set(problems "")
foreach(file IN LISTS files)
  if(NOT file MATCHES "/")
    continue()   # the top of src/ may include anything
  endif()
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED level_${folder})
    string(APPEND problems "\n  ${file}: folder '${folder}' has no level in tests/include_direction.cmake")
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(NOT included MATCHES "/")
      # Found beside the including file first, else at the top of src/.
      get_filename_component(dir "${SRC}/${file}" DIRECTORY)
      if(NOT EXISTS "${dir}/${included}" AND EXISTS "${SRC}/${included}")
        string(APPEND problems "\n  ${file}: includes \"${included}\" from the top of src/")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(target STREQUAL folder OR NOT DEFINED level_${target})
      continue()   # its own folder, or engine/ and other libraries
    endif()
    if(NOT level_${target} LESS level_${folder})
      string(APPEND problems "\n  ${file}: includes \"${included}\" (${folder} may not include ${target})")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes against the direction of the game's folders:${problems}")
endif()
list(LENGTH files count)
message(STATUS "include direction holds in ${count} files")
