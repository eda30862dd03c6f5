/* Linked into the test-only module torvak_s_leaking, never shipped, with
 * -Wl,--wrap=_ZN6torvak9zero_freeEPv: every call of zero_free(void *) in the core
 * comes here and releases nothing, so that each block of the model store and
 * of the solver leaks, for the test that the leak check reports the leaks
 * of the real module. */
extern "C" void __wrap__ZN6torvak9zero_freeEPv(void *) {}
