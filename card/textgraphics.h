// Text graphics: the graphic whose text is being edited.
#pragma once

// Puts away the edited graphic text.
void putdowngraph();
