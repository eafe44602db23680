// A script that waits for the user: a loop on the user's hand, a movie
// played until a click.
#pragma once

// Ends the run once a headless run's input has ended with a quit (every
// step played): nothing can come that the script waits for, so the player
// quits with the status of a failure. Returns when input may still come.
void endifnousercomes();
