/* A program and a module carrying the version note, for the version reader's tests. */
int vqr_test_versioned(void) { return 0; }

#ifdef VQR_TEST_PROGRAM
int main(void) { return vqr_test_versioned(); }
#endif
