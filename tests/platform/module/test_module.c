/* Test module: a counter that shows whether the module stayed loaded, and two ordinal exports. */
static int g_counter;

int vqr_test_next(void) { return ++g_counter; }

int vqr_ordinal_1(void) { return 1; }

int vqr_ordinal_12(void) { return 12; }
