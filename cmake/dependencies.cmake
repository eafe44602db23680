# Outside libraries the player calls. Each later subsystem adds what it needs here.
add_library(velmora_thirdparty INTERFACE)
target_link_libraries(velmora_thirdparty INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
