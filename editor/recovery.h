// The recovery copy of a drawing that no file holds yet: one file of the
// run's own, written every so often while the drawing lasts and on any way
// out the editor sees, and removed once the drawing is saved or given up.
#pragma once
#include <functional>
#include <string>

constexpr int DEFAULT_AUTOSAVE_S = 30;
constexpr long LONGEST_AUTOSAVE_S = 86'400;

// The seconds between timed copies that BAZGR_AUTOSAVE's value asks for
// (null where it is not set): 0 for never; anything but a whole number of
// seconds up to a day gives the default.
int autosave_interval_s(const char* setting);

// A new run has no copy of its own yet, whatever an earlier one left.
void forget_recovery_copy();

// Writes the picture to the run's copy and returns its whole path, or ""
// when none could be written. The first time, and whenever the run's file is
// gone or is no longer the one it wrote, the copy takes the first free name
// of odzysk.rsn, odzysk1.rsn, odzysk2.rsn, ... in the current folder, else in
// $HOME, else in $TMPDIR or /tmp; after that it replaces only its own file.
std::string save_recovery_copy();
// The whole path of the run's copy, "" while it has none.
std::string recovery_copy_path();

// While a drawing lasts: every BAZGR_AUTOSAVE seconds of waiting for keys,
// the copy is written when at_risk() tells that the picture holds changes no
// file has and the copy does not hold them yet.
void start_timed_recovery(std::function<bool()> at_risk);
void stop_timed_recovery();

// The drawing is safe or given up: the run's copy goes, if it is still the
// file the run wrote.
void remove_recovery_copy();
