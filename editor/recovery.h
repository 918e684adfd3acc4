// The recovery copy of a drawing that no file holds yet: one file of the
// run's own, written every so often while the drawing lasts and on any way
// out the editor sees, and removed once the drawing is saved or given up.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "art.h"
#include "picture_codec.h"

constexpr int DEFAULT_AUTOSAVE_S = 30;
constexpr long LONGEST_AUTOSAVE_S = 86'400;

// What standard error is told at the end of a run that had a drawing at risk.
constexpr char KEPT_NOTICE[] = "niezapisany rysunek zachowano w pliku ";
constexpr char NOT_KEPT_NOTICE[] = "nie uda\u0142o si\u0119 zachowa\u0107 niezapisanego rysunku";

// The seconds between timed copies that BAZGR_AUTOSAVE's value asks for
// (null where it is not set): 0 for never; anything but a whole number of
// seconds up to a day gives the default.
int autosave_interval_s(const char* setting);

// The run's own copy: where it is and what it holds. A new run has none yet,
// whatever an earlier one left. A file that holds anything else is not the
// run's, whoever put it there, and is never written over or removed.
class RecoveryCopy {
 public:
  // Writes the drawing to the copy and returns its whole path, or "" when
  // none could be written. The first time, and whenever the run's file is
  // gone or is no longer the one it wrote, the copy takes the first free name
  // of odzysk.rsn, odzysk1.rsn, odzysk2.rsn, ... in the current folder, else
  // in $HOME, else in $TMPDIR or /tmp; after that it replaces only its own file.
  std::string save(const ArtPiece& drawing);
  // From now on the drawing is a piece of art, copied whole as XBin (which
  // keeps its font, palette and flags): odzysk.xb, odzysk1.xb, ... A fault
  // signal's handler leaves art alone: writing XBin takes memory, which a
  // handler may not ask for.
  void keep_as_art() { art_ = true; }
  // The whole path of the copy, "" while there is none.
  const std::string& path() const { return path_; }
  // The drawing is safe or given up: the copy goes, if it is still the file
  // the run wrote and not the file saved (the picture just written, which
  // may have been given the copy's own name).
  void remove(const std::string& saved = "");
  // The copy is left to the user, who was told of it: it stays, and the
  // run's next copy takes a name of its own.
  void keep();

 private:
  friend void write_recovery_copy_at_fault();
  bool ours() const;

  std::string path_;  // "" until the run has written one
  std::vector<std::uint8_t> bytes_;
  bool art_ = false;
  // The file the run wrote: a file put under its name later is another.
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Copies left more than a week ago, in the folders copies go to: a line
// naming them and how to remove them, "" where there are none.
std::string old_recovery_copies_notice();

// While a drawing lasts: every BAZGR_AUTOSAVE seconds of waiting for keys,
// the drawing is written to the copy when at_risk() tells that it holds
// changes no file has and the copy does not hold them yet.
// The same copy is ready, as long as the drawing lasts, for the handler of a
// fault signal (see write_recovery_copy_at_fault).
void start_timed_recovery(RecoveryCopy& copy, const ArtPiece& drawing, std::function<bool()> at_risk);
void stop_timed_recovery();

// For a program dying of a fault (a SEGV, a bus error, an abort, ...), from
// its signal handler, with only async-signal-safe calls: where a drawing
// lasts and at_risk() tells that it is at risk, writes it to the run's copy
// (its own file replaced, or a new one under the first free name) and tells
// standard error where, as the end of a run by any other signal does.
void write_recovery_copy_at_fault();
