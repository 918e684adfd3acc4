#include "editor.h"
#include "terminal_console.h"

int main() { return run_on_terminal("bazgr", bazgr_main); }
