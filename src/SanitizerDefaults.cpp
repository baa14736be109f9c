// The sanitizer runtime's options in every program of a sanitizer build;
// ASAN_OPTIONS in the environment adds to them and overrides them.
//
// intercept_tls_get_addr=0: the runtime keeps its own record of the thread
// data of libraries opened after start (the graphics driver's, its compiler's)
// and guesses where each block begins from the 16 bytes before it. A block
// that its own heap placed 16 bytes into a page has the heap's chunk header
// there, so the guess records a range starting at the allocation's thread
// and stack numbers, and the leak check at exit reads it and crashes
// ("Tracer caught signal 11") on every run whose heap falls that way. The
// leak check needs no such record: it reaches those blocks through the
// C library's own pointers to them, as any other heap block.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
