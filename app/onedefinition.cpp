// Build-time check only: see app/CMakeLists.txt.
int main() { return 0; }
