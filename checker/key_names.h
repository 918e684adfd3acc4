// The names of keys as a key tester shows them, from the codes read_key
// gives: one code, or 0 and a scan code.
#pragma once
#include <string>
#include <vector>

// In code page 852: "Ctrl+→", "Alt+F4", "Enter", "ą"; "?" for a scan code
// no key gives.
std::string key_name(const std::vector<int>& codes);
// Alt with a letter of the PC's keyboard: A to Z.
bool is_alt_letter(const std::vector<int>& codes);
