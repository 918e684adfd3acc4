/*
 * Hands the command line to bazgrd_main and exits with its result.
 */
#include "server.h"

int main(int argc, char* argv[]) { return bazgrd_main(argc, argv); }
