/*
 * Passes the arguments to bazgrconv_main and returns its exit code.
 */
#include "converter.h"

int main(int argc, char* argv[]) { return bazgrconv_main(argc, argv); }
