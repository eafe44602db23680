# velmora_subsystem(folder): builds every .cpp under the folder into the static
# library velmora_<folder> and adds it to VELMORA_LIBRARIES. Folders without
# sources yet are skipped.
function(velmora_subsystem folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(NOT sources)
    return()
  endif()
  set(target velmora_${folder})
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC velmora_options velmora_thirdparty)
  set(VELMORA_LIBRARIES ${VELMORA_LIBRARIES} ${target} PARENT_SCOPE)
endfunction()

# velmora_test_folder(folder): one GoogleTest executable per folder of tests/,
# registered with CTest as test_<folder>.
function(velmora_test_folder folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE velmora_all velmora_testsupport velmora_testmain GTest::gtest GTest::gmock)
  velmora_test_options(test_${name})
  add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VELMORA_TEST=1;VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORA_BINARY_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp" TIMEOUT 600)
endfunction()

# Test code compares fields of packed records with GoogleTest macros, which
# bind references; the sanitizer's alignment check stays on for the player's
# own code and is off for test code. A test program exports the player's
# temporary folder as the player does, so that the text-services plug-ins
# make their packages where the player reads and deletes them.
function(velmora_test_options target)
  set_target_properties(${target} PROPERTIES VELMORA_TEST_CODE ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=vltemporaryfolder)
  endif()
endfunction()
