// Compiled only to make its target's precompiled header (cmake/velmora.cmake:
// velmora_pch_holder); holds no code of its own.
