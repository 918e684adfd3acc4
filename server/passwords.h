// Passwords only as libsodium hashes: a password file has one line
// "ROOM HASH" for each room with a password of its own and "* HASH" for
// every other room; '#' starts a comment line.
#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

class PasswordFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PasswordHashes {
  std::optional<std::string> server_wide;
  std::map<std::string, std::string> rooms;
};

PasswordHashes read_password_file(const std::string& file);
// The hash a room's joiners must match, or nothing when it has no password.
std::optional<std::string> hash_for_room(const PasswordHashes& hashes, const std::string& room);
// libsodium's own string form (Argon2id), for the password file.
std::string hash_password(const std::string& password);
// In constant time, as crypto_pwhash_str_verify compares.
bool password_matches(const std::string& hash, const std::string& password);
