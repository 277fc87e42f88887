/* The floor of any run: a statically linked program that does nothing. */
int main(void) { return 0; }
