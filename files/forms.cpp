#include "files/forms.h"

#include "platform/memory.h"

void disposeformpart(formpart* level) {
    if (level->name) DisposeHandle(level->name);
    level->name = Handle();
}

void disposeform(form* destination) {
    for (formpart* level : {&destination->card, &destination->back, &destination->wind, &destination->proj})
        disposeformpart(level);
}

void disposetray(tray* location) {
    disposeformpart(&location->menu);
    disposeformpart(&location->proj);
}
