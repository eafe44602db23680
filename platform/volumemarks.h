// Marks of the changes that can make a file unwritable: of the mount table
// by the system (noted once FSDeliverVolumeEvents watches it) and by every
// test table set, and of a file's lock by FSSetCatInfo. A fact learned about
// a volume or a file's write access holds at most while the count stands.
#pragma once

// How many such changes have been marked.
unsigned FSVolumeMarks();
// Marks one.
void fsmarkvolumechange();
