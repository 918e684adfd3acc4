/*
 * Reads the password file into a hash for each room plus an optional one for the rest, picks the
 * hash that applies to a room, and makes and checks hashes through libsodium. A failure to read or
 * hash is thrown as PasswordFileError.
 */
#include "passwords.h"

#include <sodium.h>

#include <fstream>
#include <sstream>

namespace {

// sodium_init may be called again: it returns 1 when already started, and only a negative result
// is a failure.
void start_sodium() {
  if (sodium_init() < 0) throw PasswordFileError("libsodium does not start");
}

}  // namespace

PasswordHashes read_password_file(const std::string& file) {
  start_sodium();
  std::ifstream in(file);
  if (!in) throw PasswordFileError(file + ": cannot be read");
  PasswordHashes hashes;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string room, hash, more;
    words >> room >> hash;
    // A line without a hash fails here too, as the empty text lacks the prefix. The first bad line
    // ends the reading; of two lines for one room the later wins.
    if (hash.rfind("$argon2", 0) != 0 || (words >> more))
      throw PasswordFileError(file + ":" + std::to_string(number) + ": not 'ROOM HASH' (bazgrd --hash-password makes one)");
    if (room == "*")
      hashes.server_wide = hash;
    else
      hashes.rooms[room] = hash;
  }
  return hashes;
}

std::optional<std::string> hash_for_room(const PasswordHashes& hashes, const std::string& room) {
  auto own = hashes.rooms.find(room);
  if (own != hashes.rooms.end()) return own->second;
  return hashes.server_wide;
}

std::string hash_password(const std::string& password) {
  start_sodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw PasswordFileError("out of memory hashing the password");
  return hash;
}

bool password_matches(const std::string& hash, const std::string& password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}
