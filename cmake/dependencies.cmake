# Outside libraries the player calls. Each later subsystem adds what it needs here.
add_library(velmora_thirdparty INTERFACE)
target_link_libraries(velmora_thirdparty INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

# velmora_lazy(prefix [library files...]): the libraries that pkg-config found
# under the prefix (and the files named) are opened by the player at their
# first use (platform/lazylibs.def), so they are compiled against and not
# linked. The soname of each goes into generated/lazysonames.h as
# VELMORA_SONAME_<id>, the id being the file's name without "lib" and ".so"
# ('-' and '.' written as '_'). The stubs that open them are written for
# x86-64; on other processors the libraries are linked as usual.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VELMORA_LAZY_LIBRARIES ON)
else()
  set(VELMORA_LAZY_LIBRARIES OFF)
endif()
set_property(GLOBAL PROPERTY VELMORA_LAZY_SONAMES "")
function(velmora_lazy prefix)
  target_include_directories(velmora_thirdparty SYSTEM INTERFACE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(velmora_thirdparty INTERFACE ${${prefix}_CFLAGS_OTHER})
  velmora_lazysonames(${prefix} ${ARGN})
endfunction()
# velmora_lazysonames(prefix [library files...]): the same for libraries
# whose headers need nothing more than the usual include folder.
function(velmora_lazysonames prefix)
  if(NOT VELMORA_LAZY_LIBRARIES)
    target_link_libraries(velmora_thirdparty INTERFACE ${${prefix}_LINK_LIBRARIES} ${ARGN})
  endif()
  foreach(file IN LISTS ${prefix}_LINK_LIBRARIES ARGN)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(NOT dump MATCHES "SONAME +([^ \n]+)")
      message(FATAL_ERROR "${file} has no soname: the player could not open it at run time")
    endif()
    set(soname ${CMAKE_MATCH_1})
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "^lib(.*)\\.so.*$" "\\1" id ${name})
    string(MAKE_C_IDENTIFIER ${id} id)
    set_property(GLOBAL APPEND_STRING PROPERTY VELMORA_LAZY_SONAMES "#define VELMORA_SONAME_${id} \"${soname}\"\n")
  endforeach()
endfunction()

# Fonts and text: FreeType rasterises the faces (every card's text needs it);
# fontconfig finds them, asked only while its kept answers do not hold.
pkg_check_modules(VELMORA_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_FREETYPE)
pkg_check_modules(VELMORA_FONTCONFIG REQUIRED fontconfig)
velmora_lazy(VELMORA_FONTCONFIG)
# Image files behind pictures: PNG, JPEG, TIFF and GIF.
pkg_check_modules(VELMORA_IMAGES REQUIRED libpng libjpeg libtiff-4 libgif)
velmora_lazy(VELMORA_IMAGES)
# The host's real window and the sound device: SDL2, opened when the first
# window or sound wants it.
pkg_check_modules(VELMORA_SDL REQUIRED sdl2)
velmora_lazy(VELMORA_SDL)
# Tunes: FluidSynth, opened at the first tune.
pkg_check_modules(VELMORA_MUSIC REQUIRED fluidsynth)
velmora_lazysonames(VELMORA_MUSIC)
# JPEG 2000 members of icon families.
pkg_check_modules(VELMORA_JPEG2000 REQUIRED libopenjp2)
velmora_lazy(VELMORA_JPEG2000)
# Date and time texts in the forms of the user's locale.
pkg_check_modules(VELMORA_ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
velmora_lazy(VELMORA_ICU)
# Speech: espeak-ng speaks into the mixer, pocketsphinx listens for phrases.
pkg_check_modules(VELMORA_SPEECH REQUIRED espeak-ng pocketsphinx)
velmora_lazy(VELMORA_SPEECH)
# Movies: FFmpeg reads and writes them; swscale and swresample fit pictures
# and sound to the player's.
pkg_check_modules(VELMORA_MOVIES REQUIRED libavformat libavcodec libavutil libswscale libswresample)
velmora_lazy(VELMORA_MOVIES)

# The session bus carries inter-application events between players.
pkg_check_modules(VELMORA_DBUS REQUIRED dbus-1)
velmora_lazy(VELMORA_DBUS)

# Spelling in the text-services plug-ins: hunspell and the system's dictionaries.
pkg_check_modules(VELMORA_SPELLING REQUIRED IMPORTED_TARGET hunspell)
# Document conversions in the plug-ins: HTML through libxml2, PDF text through
# poppler, Word XML (zipped) through libzip, web archives through libplist.
pkg_check_modules(VELMORA_CONVERSIONS REQUIRED IMPORTED_TARGET libxml-2.0 poppler-cpp libzip libplist-2.0)
# Printing: cairo makes the PDF pages, CUPS lists the printers and takes the jobs.
pkg_check_modules(VELMORA_PRINTING REQUIRED cairo cairo-pdf cairo-ft)
find_library(VELMORA_CUPS_LIBRARY cups REQUIRED)
velmora_lazy(VELMORA_PRINTING ${VELMORA_CUPS_LIBRARY})

get_property(sonames GLOBAL PROPERTY VELMORA_LAZY_SONAMES)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/lazysonames.h
  CONTENT "// The files of the libraries the player opens at their first use (cmake/dependencies.cmake).\n#pragma once\n${sonames}" @ONLY)
