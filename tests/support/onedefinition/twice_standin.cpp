// Stand-in: a fixture of the one-definition check; twice is defined again, with
// another parameter type, in twice.cpp.
void twice(short) {}
