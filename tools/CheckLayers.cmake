# Fails when a folder includes a folder above it. Run as: cmake -DROOT=<source dir> -P CheckLayers.cmake
#
# The program's folders are layers; each includes only itself and the layers below it:
#     app > ui > job > COMMON > script > model > settings > platform
# (COMMON uses the script writers, so script sits just below it.) core/ stands apart: the
# program and the conversion core meet through files and the vcore.exe command line, so neither
# includes the other. Tests are the one exception to that: a test (*_test.cpp) may include the
# other side to run one through the other, and test support (*_test_support.*) of a lower layer.
if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(LAYERS platform settings model script COMMON job ui app)
set(problems "")

foreach(folder IN LISTS LAYERS ITEMS core)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(FIND LAYERS "${folder}" rank)
  foreach(source IN LISTS sources)
    string(REGEX MATCH "_test\\.cpp$" isTest "${source}")
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      string(REGEX REPLACE "/.*$" "" top "${included}")
      list(FIND LAYERS "${top}" topRank)
      if(folder STREQUAL "core")
        if(topRank GREATER -1 AND NOT isTest)
          list(APPEND problems "${source}: the conversion core includes the program's ${included}")
        endif()
      elseif(top STREQUAL "core")
        if(NOT isTest)
          list(APPEND problems "${source}: the program includes the conversion core's ${included}")
        endif()
      elseif(topRank GREATER rank)
        list(APPEND problems "${source}: ${folder} includes ${included} from the higher layer ${top}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}\n${count} include(s) run against the layers")
endif()
message(STATUS "every include runs down the layers")
