# Checks the include edges between the top-level folders of the player.
#
#   cmake -DSOURCE=<top> -P tools/folderedges.cmake            check
#   cmake -DSOURCE=<top> -DUPDATE=ON -P tools/folderedges.cmake rewrite the list
#   -DLIST=<file> names another list (the check's own test uses a small tree)
#
# An edge "a -> b" means a file under a/ includes a header under b/. The
# allowed edges are listed in tools/folderedges.txt; the list may only
# shrink. The check fails when a file makes an edge that is not listed
# (naming the edge and the file), and when a listed edge is no longer made
# (so that the list follows every edge that goes away). tests/, bench/ and
# fuzz/ are clients of everything and are not looked at.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE)
  get_filename_component(SOURCE "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
set(listfile "${SOURCE}/tools/folderedges.txt")
if(LIST)
  set(listfile "${LIST}")
endif()
set(clients tests bench fuzz)

# The top-level folders: every folder of the tree that holds sources.
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE}/${entry}" AND NOT entry MATCHES "^(\\.|build)")
    list(APPEND folders "${entry}")
  endif()
endforeach()

set(edges "")
foreach(folder IN LISTS folders)
  if(folder IN_LIST clients)
    continue()
  endif()
  file(GLOB_RECURSE files "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.c")
  foreach(path IN LISTS files)
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
      if(target STREQUAL folder OR NOT target IN_LIST folders)
        continue()
      endif()
      set(edge "${folder} -> ${target}")
      if(NOT edge IN_LIST edges)
        list(APPEND edges "${edge}")
        file(RELATIVE_PATH relative "${SOURCE}" "${path}")
        string(STRIP "${line}" shown)
        set("first_${folder}_${target}" "${relative}: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(SORT edges)

if(UPDATE)
  set(text "# The include edges between top-level folders (a -> b: a file under a/\n")
  string(APPEND text "# includes a header under b/). tools/folderedges.cmake checks them, run by\n")
  string(APPEND text "# ctest as \"folderedges\". This list may only shrink: a new edge fails the check.\n")
  foreach(edge IN LISTS edges)
    string(APPEND text "${edge}\n")
  endforeach()
  file(WRITE "${listfile}" "${text}")
  list(LENGTH edges count)
  message(STATUS "folderedges: ${count} edges written to ${listfile}")
  return()
endif()

if(NOT EXISTS "${listfile}")
  message(FATAL_ERROR "folderedges: ${listfile} is missing")
endif()
file(STRINGS "${listfile}" listed REGEX "^[^#].* -> ")
set(failures "")
foreach(edge IN LISTS edges)
  if(NOT edge IN_LIST listed)
    string(REPLACE " -> " ";" ends "${edge}")
    list(GET ends 0 from)
    list(GET ends 1 to)
    string(APPEND failures "new include edge ${edge}: ${first_${from}_${to}}\n")
  endif()
endforeach()
foreach(edge IN LISTS listed)
  if(NOT edge IN_LIST edges)
    string(APPEND failures "the edge ${edge} is gone: remove it from ${listfile}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "folderedges: the include edges between folders differ from ${listfile}\n${failures}"
    "A new edge is a new dependency between subsystems: include through a folder already depended on, "
    "or move the code. The list only shrinks.")
endif()
list(LENGTH edges count)
message(STATUS "folderedges: ${count} edges, all listed")
