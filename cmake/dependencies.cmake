# Outside libraries the player calls. Each later subsystem adds what it needs here.
add_library(velmora_thirdparty INTERFACE)
target_link_libraries(velmora_thirdparty INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

# Fonts and text: fontconfig finds the faces, FreeType rasterises them.
pkg_check_modules(VELMORA_FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
# Image files behind pictures: PNG, JPEG, TIFF and GIF.
pkg_check_modules(VELMORA_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4 libgif)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_FONTS PkgConfig::VELMORA_IMAGES)
# JPEG 2000 members of icon families.
pkg_check_modules(VELMORA_JPEG2000 REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_JPEG2000)
# The host's real window: SDL2.
pkg_check_modules(VELMORA_SDL REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(velmora_thirdparty INTERFACE PkgConfig::VELMORA_SDL)
