# Checks that the player exports each of NAMES to the external code it loads:
# a defined symbol of its dynamic symbol table (the names demangled, so a C++
# function is named without its parameters).
#
#   cmake -DPLAYER=<player> -DNM=<nm> -DNAMES=<name,name,...> -P playerexports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${NM}" -D -C --defined-only "${PLAYER}" RESULT_VARIABLE status
  OUTPUT_VARIABLE table ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ended with ${status}: ${said}")
endif()
# One entry a line: "address type name".
string(REPLACE ";" "," table "${table}")
string(REPLACE "\n" ";" table "${table}")
string(REPLACE "," ";" NAMES "${NAMES}")
set(missing)
foreach(name IN LISTS NAMES)
  set(found FALSE)
  foreach(line IN LISTS table)
    if(line MATCHES "^[0-9a-f]+ [A-Za-z] ${name}(\\(|$)")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the player does not export: ${missing}")
endif()
