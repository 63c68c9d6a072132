// The heap of the programs that move vault data: jemalloc, set up here for the whole
// process. A backup's stages allocate an item's records in one task and free them in
// another, hundreds of thousands of times a second; the C library's heap serialises
// those frees on the owning task's arena, and hands each large blob buffer back to the
// system, to be faulted in and zeroed again for the next blob. jemalloc keeps freed
// pages for a while and returns them from a thread of its own, which keeps the peak
// memory where it was while the buffers are reused. Two seconds: returned after 200 ms,
// the pages of a restore's blobs went back to the system and were faulted in again all
// the time (a 2,000 MiB restore from a remote vault spent half of its 57 CPU-s on it,
// and took 13 s instead of 9), while the unchanged re-backup of 400,000 files peaks at
// about 150 MB either way.
#ifdef QUARN_JEMALLOC
extern "C" {
// Read by jemalloc when the process starts; MALLOC_CONF in the environment can still
// override each setting.
extern const char* const malloc_conf;
const char* const malloc_conf = "background_thread:true,narenas:8,dirty_decay_ms:2000,muzzy_decay_ms:0";
}
#endif
