/* A speech library that holds none of the synthesizer's calls: the player
   opens it in place of the system's and takes speech to be missing, as on a
   machine without it. */
int velmora_speechless(void) { return 0; }
