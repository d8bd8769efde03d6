// Fontconfig keeps its caches until the process ends (Qt's font database never frees them), and
// the UI tests' application object lives as long as the program; neither is a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
