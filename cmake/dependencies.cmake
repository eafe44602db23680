# Outside libraries the player calls. Each later subsystem adds what it needs here.
add_library(velmora_thirdparty INTERFACE)
target_link_libraries(velmora_thirdparty INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

# Fonts and text: fontconfig finds the faces, FreeType rasterises them.
pkg_check_modules(VELMORA_FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
# Image files behind pictures: PNG, JPEG, TIFF and GIF.
pkg_check_modules(VELMORA_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4 libgif)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_FONTS PkgConfig::VELMORA_IMAGES)
# The host's real window: SDL2, compiled against and opened at run time when
# a window is wanted (host/sdlcalls.h), so that it is not linked.
pkg_check_modules(VELMORA_SDL REQUIRED sdl2)
target_include_directories(velmora_thirdparty SYSTEM INTERFACE ${VELMORA_SDL_INCLUDE_DIRS})
target_compile_options(velmora_thirdparty INTERFACE ${VELMORA_SDL_CFLAGS_OTHER})
# JPEG 2000 members of icon families.
pkg_check_modules(VELMORA_JPEG2000 REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_JPEG2000)
# Date and time texts in the forms of the user's locale.
pkg_check_modules(VELMORA_ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_ICU)
# Speech: espeak-ng speaks into the mixer, pocketsphinx listens for phrases.
pkg_check_modules(VELMORA_SPEECH REQUIRED IMPORTED_TARGET espeak-ng pocketsphinx)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_SPEECH)
# Movies: FFmpeg reads and writes them; swscale and swresample fit pictures
# and sound to the player's.
pkg_check_modules(VELMORA_MOVIES REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_MOVIES)

# The session bus carries inter-application events between players.
pkg_check_modules(VELMORA_DBUS REQUIRED IMPORTED_TARGET dbus-1)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_DBUS)

# Spelling in the text-services plug-ins: hunspell and the system's dictionaries.
pkg_check_modules(VELMORA_SPELLING REQUIRED IMPORTED_TARGET hunspell)
# Document conversions in the plug-ins: HTML through libxml2, PDF text through
# poppler, Word XML (zipped) through libzip, web archives through libplist.
pkg_check_modules(VELMORA_CONVERSIONS REQUIRED IMPORTED_TARGET libxml-2.0 poppler-cpp libzip libplist-2.0)
# Printing: cairo makes the PDF pages, CUPS lists the printers and takes the jobs.
pkg_check_modules(VELMORA_PRINTING REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft)
find_library(VELMORA_CUPS_LIBRARY cups REQUIRED)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_PRINTING ${VELMORA_CUPS_LIBRARY})
