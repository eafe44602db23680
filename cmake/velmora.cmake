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
  velmora_precompiled(${target})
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
  velmora_test_unity(test_${name})
  target_link_libraries(test_${name} PRIVATE velmora_all velmora_testsupport velmora_testmain GTest::gtest GTest::gmock)
  velmora_test_options(test_${name})
  velmora_precompiled(test_${name})
  add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1)
  # A test binary under the sanitizers on a small, busy machine runs several times as long as the plain one.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VELMORA_TEST=1;VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORA_BINARY_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp" TIMEOUT 1200)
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

# velmora_test_unity(target): with VELMORA_UNITY, the target's *_test.cpp files
# are compiled in batches of at most VELMORA_UNITY_BATCH, each batch one
# source that cmake/unitysource.cmake writes (every file in a namespace of its
# own, so that their helpers never clash). The tests' own code is most of the
# build, and most of a test file's time goes into what every file repeats:
# the headers and the test framework's templates. Other sources (fixtures,
# stand-ins), files that include a .cpp, files with extern declarations, files
# that include a header after a #define and files that include a header of
# VELMORA_UNITY_APART (headers that cannot share a source with others) compile
# alone.
function(velmora_test_unity target)
  if(NOT VELMORA_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(members "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "_test\\.cpp$")
      continue()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*(include[ \t]*[<\"][^>\"]+[>\"]|define[ \t])")
    # A file with extern "C" blocks may include C headers inside them, which
    # the batch would read again outside, with C++ linkage; and an extern
    # declaration of its own (environ) would name something of the file's
    # namespace in the batch, which nothing defines.
    file(STRINGS ${source} externc REGEX "^[ \t]*extern[ \t]")
    set(alone OFF)
    if(externc)
      set(alone ON)
    endif()
    # A header included after a #define may depend on it: the batch reads
    # every header before the file's own lines.
    set(defined OFF)
    foreach(line IN LISTS includes)
      if(line MATCHES "^[ \t]*#[ \t]*define")
        set(defined ON)
        continue()
      endif()
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      if(defined OR header MATCHES "\\.cpp$" OR header IN_LIST VELMORA_UNITY_APART)
        set(alone ON)
      endif()
    endforeach()
    if(NOT alone)
      list(APPEND members ${source})
    endif()
  endforeach()
  list(SORT members)
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  # Batches of even size, in the files' order.
  math(EXPR batches "(${count} + ${VELMORA_UNITY_BATCH} - 1) / ${VELMORA_UNITY_BATCH}")
  set(index 0)
  set(outputs "")
  foreach(batch RANGE 1 ${batches})
    math(EXPR end "${count} * ${batch} / ${batches}")
    set(batchfiles "")
    while(index LESS end)
      list(GET members ${index} source)
      list(APPEND batchfiles ${source})
      math(EXPR index "${index} + 1")
    endwhile()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${batch}.cpp)
    string(REPLACE ";" "|" joined "${batchfiles}")
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DSOURCES=${joined} -P ${CMAKE_SOURCE_DIR}/cmake/unitysource.cmake
      DEPENDS ${batchfiles} ${CMAKE_SOURCE_DIR}/cmake/unitysource.cmake
      COMMENT "Writing the test batch ${target}_${batch}"
      VERBATIM)
    list(APPEND outputs ${output})
    target_sources(${target} PRIVATE ${output})
    set_source_files_properties(${batchfiles} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  # Written by a target of their own, which waits for nothing (inside the
  # test target they would wait for all the libraries it links).
  add_custom_target(${target}_batches DEPENDS ${outputs})
  add_dependencies(${target} ${target}_batches)
  # A file inside a batch is not the compiler's main file, so gcc would
  # report the fixtures that use types of the file's anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# velmora_pch_holder(holder headers...): an object library that only
# precompiles the headers, for the targets of one set of compiler flags to
# share (velmora_precompiled). The caller links it as those targets link, so
# that the header is compiled with their flags; a compiler given a header
# made with other flags reads the headers as text instead.
function(velmora_pch_holder holder)
  if(NOT VELMORA_PCH)
    return()
  endif()
  # The holder's only source is written into the build folder, empty.
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers' own source: no code.\n")
  add_library(${holder} OBJECT ${source})
  target_precompile_headers(${holder} PRIVATE ${ARGN})
endfunction()

# velmora_precompiled(target): the target's C++ sources start with the
# precompiled standard headers of its kind: the tests' (velmora_pch_tests,
# with the test framework) for test code, the player's otherwise.
function(velmora_precompiled target)
  if(NOT VELMORA_PCH)
    return()
  endif()
  get_target_property(test ${target} VELMORA_TEST_CODE)
  if(test)
    target_precompile_headers(${target} REUSE_FROM velmora_pch_tests)
  else()
    target_precompile_headers(${target} REUSE_FROM velmora_pch_player)
  endif()
endfunction()
