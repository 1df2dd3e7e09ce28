// Linked into the executables of sanitized builds only. Libraries that are
// unloaded before the leak check at exit (the GL driver loads and unloads its
// back end) leave leak reports with no module name, which no suppression can
// name. Keeping every loaded library mapped until the process ends lets the
// reports name the library, so the suppression file can list it; nothing in
// our own code unloads libraries.
extern "C" int dlclose(void*) { return 0; }
