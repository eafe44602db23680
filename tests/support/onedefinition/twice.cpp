// A fixture of the one-definition check: the real twice beside its stand-in
// (twice_standin.cpp), and a name of another namespace, which is no clash.
void twice(int) {}

namespace other {
void twice(short) {}
} // namespace other
