// The front and back scripts installed by the start using command.
#pragma once

// Called once per loop pass: resolves again the slots whose cached script was dropped.
void checkusings();
