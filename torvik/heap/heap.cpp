// The heap of the programs that move vault data: jemalloc, set up here for the whole
// process. A backup's stages allocate an item's records in one task and free them in
// another, hundreds of thousands of times a second; the C library's heap serialises
// those frees on the owning task's arena, and hands each large blob buffer back to the
// system, to be faulted in and zeroed again for the next blob. jemalloc keeps freed
// pages for a moment and returns them from a thread of its own, which keeps the peak
// memory where it was while the buffers are reused.
#ifdef QUARN_JEMALLOC
extern "C" {
// Read by jemalloc when the process starts; MALLOC_CONF in the environment can still
// override each setting.
extern const char* const malloc_conf;
const char* const malloc_conf = "background_thread:true,narenas:8,dirty_decay_ms:200,muzzy_decay_ms:0";
}
#endif
