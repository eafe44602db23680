# Counts the include lines that point upward in the layer order of the
# top-level folders, per pair of folders, and holds each count where it is.
#
#   cmake -DSOURCE=<top> -P tools/layers.cmake              check
#   cmake -DSOURCE=<top> -DREPORT=ON -P tools/layers.cmake  also print every count
#   cmake -DSOURCE=<top> -DUPDATE=ON -P tools/layers.cmake  lower the recorded counts
#   cmake -DSOURCE=<top> -DRECORD=ON -P tools/layers.cmake  record the counts as they are
#   -DLIST=<file> names another list (the check's own tests use a small tree)
#
# tools/layers.txt names the folders from the bottom layer to the top one
# ("layer NAME" lines) and records, for each pair of folders where a lower
# folder includes a header of a higher one, how many include lines do so
# ("upward FROM -> TO COUNT" lines). An include line under a/ of a header
# under b/ points upward when b stands above a in the order. The check fails
# when a pair counts more lines than recorded, or a pair that is not recorded
# appears (naming the pair, the count and the files that make it); when a
# count went down it fails too, and says to lower the record with UPDATE, so
# that the record follows every upward include that goes away. UPDATE writes
# the counts of the tree but never raises one: a count that grew is fixed in
# the code, or raised by hand in the list as a decision seen in review.
# RECORD writes every count as it is, for a change of the order itself.
# tests/, bench/ and fuzz/ are clients of everything and are not looked at;
# every other folder that holds sources must have its place in the order.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE)
  set(SOURCE "${CMAKE_CURRENT_LIST_DIR}/..")
endif()
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
set(listfile "${SOURCE}/tools/layers.txt")
if(LIST)
  set(listfile "${LIST}")
endif()
set(clients tests bench fuzz)

if(NOT EXISTS "${listfile}")
  message(FATAL_ERROR "layers: ${listfile} is missing")
endif()
file(STRINGS "${listfile}" listlines)
set(order "")
set(recorded "")
foreach(line IN LISTS listlines)
  if(line MATCHES "^layer ([^ ]+)$")
    list(APPEND order "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^upward ([^ ]+) -> ([^ ]+) ([0-9]+)$")
    set(pair "${CMAKE_MATCH_1} -> ${CMAKE_MATCH_2}")
    list(APPEND recorded "${pair}")
    set("recorded_${CMAKE_MATCH_1}_${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}")
  elseif(NOT line MATCHES "^(#.*)?$")
    message(FATAL_ERROR "layers: ${listfile}: cannot read the line \"${line}\"")
  endif()
endforeach()

# The top-level folders that hold sources, each with its place in the order.
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
set(folders "")
set(unplaced "")
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY "${SOURCE}/${entry}" OR entry MATCHES "^(\\.|build)" OR entry IN_LIST clients)
    continue()
  endif()
  file(GLOB_RECURSE sources "${SOURCE}/${entry}/*.cpp" "${SOURCE}/${entry}/*.h" "${SOURCE}/${entry}/*.c")
  if(NOT sources)
    continue()
  endif()
  list(APPEND folders "${entry}")
  if(NOT entry IN_LIST order)
    string(APPEND unplaced "the folder ${entry}/ has no layer: add a line \"layer ${entry}\" at its place in ${listfile}\n")
  endif()
endforeach()
if(unplaced)
  message(NOTICE "${unplaced}")
  message(FATAL_ERROR "layers: every folder needs its layer")
endif()
set(failures "")

# Every include line of a header under another folder, counted per pair when
# it points upward.
set(pairs "")
set(total 0)
foreach(folder IN LISTS folders)
  list(FIND order "${folder}" from)
  file(GLOB_RECURSE files "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.c")
  list(SORT files)
  foreach(path IN LISTS files)
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
      if(target STREQUAL folder OR NOT target IN_LIST folders)
        continue()
      endif()
      list(FIND order "${target}" to)
      if(from LESS 0 OR to LESS 0 OR to LESS from)
        continue()
      endif()
      set(key "${folder}_${target}")
      if(NOT DEFINED "count_${key}")
        set("count_${key}" 0)
        set("files_${key}" "")
        list(APPEND pairs "${folder} -> ${target}")
      endif()
      math(EXPR "count_${key}" "${count_${key}} + 1")
      math(EXPR total "${total} + 1")
      file(RELATIVE_PATH relative "${SOURCE}" "${path}")
      if(NOT relative IN_LIST "files_${key}")
        list(APPEND "files_${key}" "${relative}")
      endif()
    endforeach()
  endforeach()
endforeach()

# The pairs in the order of their lower folder, then of their upper one.
set(sorted "")
foreach(low IN LISTS order)
  foreach(high IN LISTS order)
    if("${low} -> ${high}" IN_LIST pairs)
      list(APPEND sorted "${low} -> ${high}")
    endif()
  endforeach()
endforeach()

if(REPORT)
  foreach(pair IN LISTS sorted)
    string(REPLACE " -> " "_" key "${pair}")
    list(JOIN "files_${key}" ", " shown)
    message(STATUS "layers: ${pair} ${count_${key}}: ${shown}")
  endforeach()
  foreach(folder IN LISTS order)
    set(sum 0)
    foreach(pair IN LISTS sorted)
      if(pair MATCHES "^${folder} -> ")
        string(REPLACE " -> " "_" key "${pair}")
        math(EXPR sum "${sum} + ${count_${key}}")
      endif()
    endforeach()
    if(sum GREATER 0)
      message(STATUS "layers: from ${folder}/ ${sum}")
    endif()
  endforeach()
endif()

# What grew, what is new, what went down.
set(lowered "")
foreach(pair IN LISTS sorted)
  string(REPLACE " -> " "_" key "${pair}")
  list(JOIN "files_${key}" ", " shown)
  if(NOT pair IN_LIST recorded)
    string(APPEND failures "new upward includes ${pair}: ${count_${key}} (${shown})\n")
  elseif(count_${key} GREATER recorded_${key})
    string(APPEND failures "more upward includes ${pair}: ${count_${key}}, ${recorded_${key}} recorded (${shown})\n")
  elseif(count_${key} LESS recorded_${key})
    list(APPEND lowered "${pair} ${recorded_${key}} -> ${count_${key}}")
  endif()
endforeach()
foreach(pair IN LISTS recorded)
  if(NOT pair IN_LIST sorted)
    list(APPEND lowered "${pair} gone")
  endif()
endforeach()

if(UPDATE OR RECORD)
  if(failures AND NOT RECORD)
    message(NOTICE "${failures}")
    message(FATAL_ERROR "layers: the record is only lowered here; first mend what grew")
  endif()
  set(text "")
  foreach(line IN LISTS listlines)
    if(NOT line MATCHES "^upward ")
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  foreach(pair IN LISTS sorted)
    string(REPLACE " -> " "_" key "${pair}")
    string(APPEND text "upward ${pair} ${count_${key}}\n")
  endforeach()
  file(WRITE "${listfile}" "${text}")
  message(STATUS "layers: ${total} upward include lines written to ${listfile}")
  return()
endif()

set(lower "")
if(lowered)
  list(JOIN lowered "\n" shown)
  set(named "")
  if(LIST)
    set(named " -DLIST=${listfile}")
  endif()
  string(CONCAT lower "fewer upward includes than recorded:\n${shown}\n"
    "lower the record: cmake -DSOURCE=${SOURCE}${named} -DUPDATE=ON -P ${CMAKE_CURRENT_LIST_FILE}\n")
endif()
# The details go out as they are (a fatal message is wrapped to its width).
if(failures)
  message(NOTICE "${failures}${lower}"
    "An upward include makes a lower folder depend on a higher one: include through a lower folder, "
    "move the code to the folder it belongs to, or reach the higher folder through a callback slot "
    "(foundation/callbacks.def). The counts only go down.")
  message(FATAL_ERROR "layers: more upward include lines than ${listfile} records")
endif()
if(lower)
  message(NOTICE "${lower}")
  message(FATAL_ERROR "layers: ${listfile} records more upward include lines than the tree has")
endif()
message(STATUS "layers: ${total} upward include lines, none more than recorded")
