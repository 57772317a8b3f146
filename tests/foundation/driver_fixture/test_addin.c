/* Stands in for a driver add-in module: a loadable module with an entry point by ordinal. */
int vqr_ordinal_1(void) { return 1; }
