// Stand-in: the application shell replaces these services.
#include "shell/shellstandin.h"

bool IsMetalWindow(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && IsValidWindowPtr(window) && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowMetalAttribute);
}
