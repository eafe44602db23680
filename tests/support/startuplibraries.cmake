# Counts the shared libraries the player loads when it starts headless,
# shows the first card of a project and quits, and fails when they are more
# than LIMIT. The loader tells each library it maps (LD_DEBUG=files); the
# count takes every one, those opened with dlopen too.
#
#   cmake -DPLAYER=<player> -DPROJECT=<project> -DFOLDER=<scratch folder> -DLIMIT=<n> -P startuplibraries.cmake
#
# The run has a cache folder of its own, started once before it is counted
# (the first start ever asks fontconfig, whose answers are kept), and no
# session bus (with one, the player's bus library is opened on the first
# pass of the event loop, to serve other players). It opens a copy of the
# project (the player writes a project it opens) and keeps its temporary
# folder in the scratch folder.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/cache" "${FOLDER}/config" "${FOLDER}/project" "${FOLDER}/temporary")
get_filename_component(name "${PROJECT}" NAME)
get_filename_component(from "${PROJECT}" DIRECTORY)
file(COPY_FILE "${PROJECT}" "${FOLDER}/project/${name}")
if(EXISTS "${from}/._${name}")
  file(COPY_FILE "${from}/._${name}" "${FOLDER}/project/._${name}")
endif()
set(PROJECT "${FOLDER}/project/${name}")
set(run ${CMAKE_COMMAND} -E env --unset=DBUS_SESSION_BUS_ADDRESS --unset=VELMORA_TEST --unset=XDG_RUNTIME_DIR
  XDG_CACHE_HOME=${FOLDER}/cache XDG_CONFIG_HOME=${FOLDER}/config TMPDIR=${FOLDER}/temporary)

execute_process(COMMAND ${run} "${PLAYER}" --headless --quit "${PROJECT}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the player ended with ${status}")
endif()

execute_process(COMMAND ${run} LD_DEBUG=files "${PLAYER}" --headless --quit "${PROJECT}"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the player ended with ${status}")
endif()
# (A semicolon would split CMake's list.)
string(REPLACE ";" "," said "${said}")
string(REGEX MATCHALL "file=[^ \n]+ \\[[0-9]+\\],  generating link map" maps "${said}")
set(names "")
# The sanitizers' runtimes of a sanitizer build are not the player's.
foreach(map IN LISTS maps)
  string(REGEX REPLACE "^file=([^ ]+) .*" "\\1" name "${map}")
  if(NOT name MATCHES "^lib(a|ub|l|t)san\\.so")
    list(APPEND names "${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${FOLDER}")
list(LENGTH names count)
list(JOIN names " " shown)
message(STATUS "${count} libraries loaded at start-up: ${shown}")
if(count GREATER LIMIT)
  message(FATAL_ERROR "${count} libraries loaded at start-up, more than ${LIMIT}: ${shown}")
endif()
