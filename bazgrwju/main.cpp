#include "terminal_console.h"
#include "viewer.h"

int main() { return run_on_terminal("bazgrwju", bazgrwju_main); }
