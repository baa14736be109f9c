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
//
// quarantine_size_mb=32: a freed block waits in the quarantine, poisoned,
// until 32 MB of later frees have pushed it out, where the default waits for
// 256. A use after free is still caught across a whole load or save of a
// project; the default's larger pool kept handing out memory not touched
// since it went back to the system, and the kernel's page faults made the
// save stories take two fifths more processor time, the sanitizer tests as
// a whole a tenth.
//
// malloc_context_size=10: a report names the ten innermost calls of where a
// block was allocated and freed, not thirty; recording the stack at every
// allocation was a twentieth of the save stories' time.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0:quarantine_size_mb=32:malloc_context_size=10";
}
