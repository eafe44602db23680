# No test writes the build's demo project (the player writes a project it
# opens: a test opens a copy). Before the tests its digest is noted, after
# them it is compared.
#
#   cmake -DPROJECT=<project> -DNOTE=<file> -DSTEP=note|compare -P demokept.cmake
cmake_minimum_required(VERSION 3.25)

file(SHA256 "${PROJECT}" digest)
if(STEP STREQUAL "note")
  file(WRITE "${NOTE}" "${digest}")
  return()
endif()
if(NOT EXISTS "${NOTE}")
  message(FATAL_ERROR "no digest of ${PROJECT} was noted before the tests")
endif()
file(READ "${NOTE}" noted)
file(REMOVE "${NOTE}")
if(NOT noted STREQUAL digest)
  message(FATAL_ERROR "a test wrote ${PROJECT}: it must open a copy")
endif()
