/*
 * Checks how pictures are saved to and loaded from files: the byte layout, the error numbers, and
 * what is left on disk when something goes wrong part way. The tests work with short names inside
 * the fixture's temporary folder and mostly pass their data through one global picture. Failures
 * and races are staged by replacing single calls in the global file_ops table, which the save and
 * load code goes through; system_file_ops() gives the real ones back. Tests that need another user
 * or a resource limit run the save in a forked child, so the test process itself stays as it was.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <ctime>
#include <functional>

#include "file_ops.h"
#include "picture_codec.h"
#include "run_time_error.h"
#include "safe_file.h"
#include "scenario.h"
#include "special_files.h"

namespace fs = std::filesystem;

namespace {

class PictureFile : public InTemporaryFolder {
 protected:
  // Files in the folder, temporary ones included.
  std::vector<std::string> entries() {
    // A directory is listed in no fixed order, so the names are sorted. Comparing the whole list
    // is how the tests notice a temporary file left behind.
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The records the file routines read into and write from.
Picture picture;

// Gives load_picture the shape exit_of takes, one argument and no captures.
void load_into_picture(const std::string& path) { load_picture(path, picture); }

// Turns the exception that ends the program into a value to check. Code 0 stands for an action
// that returned normally.
ProgramExit exit_of(void (*action)(const std::string&), const std::string& argument) {
  try {
    action(argument);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return ProgramExit(0);
}

Picture every_word_picture() {
  // Words the editor never writes too: the high bytes and the control codes.
  Picture p;
  // There are 53 * 22 = 1166 cells, so n ends at 1165 and n * 56 at 65240. The first word runs
  // from 1 to 65241 and the second from 65535 down to 295, which covers nearly the whole 16-bit
  // range without overflow.
  int n = 0;
  for (auto& column : p.cells)
    for (Cell& cell : column) {
      cell = {static_cast<std::uint16_t>(n * 56 + 1), static_cast<std::uint16_t>(65535 - n * 56)};
      ++n;
    }
  return p;
}

TEST_F(PictureFile, SaveWritesRecordsRowByRowLittleEndian) {
  picture = Picture{};
  // The four bytes all differ, so a swap of the two words or of the bytes within a word would be
  // seen: the file must start 02 01 04 03.
  picture.at(1, 1) = {0x0102, 0x0304};
  picture.at(53, 1) = {15, 219};
  picture.at(1, 2) = {9, 176};
  picture.at(53, 22) = {0xFFFF, 0x8000};
  ASSERT_EQ(save_picture("kot", picture), 0);
  std::vector<unsigned char> bytes = read_bytes("kot.rsn");
  // 53 columns by 22 rows at 4 bytes a record, with no header or trailer.
  ASSERT_EQ(bytes.size(), 4664u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
            (std::vector<unsigned char>{0x02, 0x01, 0x04, 0x03}));
  // Record 52 is the last of the first row and record 53 the first of the second. Written column
  // by column, these values would land elsewhere.
  EXPECT_EQ(bytes[52 * 4], 15);
  EXPECT_EQ(bytes[52 * 4 + 2], 219);
  EXPECT_EQ(bytes[53 * 4], 9);
  EXPECT_EQ(bytes[53 * 4 + 2], 176);
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 4, bytes.end()),
            (std::vector<unsigned char>{0xFF, 0xFF, 0x00, 0x80}));
}

TEST_F(PictureFile, EveryWordSurvivesSaveAndLoad) {
  Picture original = every_word_picture();
  picture = original;
  ASSERT_EQ(save_picture("round", picture), 0);
  // Emptied first, so that the comparison can succeed just through what the file gives back.
  picture = Picture{};
  load_picture("round.rsn", picture);
  EXPECT_TRUE(picture == original);
}

TEST_F(PictureFile, BytesAfterTheLastRecordAreNeverRead) {
  Picture original = patterned_picture(1);
  std::vector<unsigned char> bytes = picture_bytes(original);
  bytes.push_back(0xAA);
  write_bytes("long.rsn", bytes);
  picture = Picture{};
  load_picture("long.rsn", picture);
  EXPECT_TRUE(picture == original);
}

TEST_F(PictureFile, ShortFileStopsWithError100KeepingTheRecordsRead) {
  Picture original = patterned_picture(2);
  std::vector<unsigned char> bytes = picture_bytes(original);
  // Leaves 4663 bytes, which is 1165 whole records and three bytes of the last one.
  bytes.pop_back();
  write_bytes("short.rsn", bytes);
  picture = Picture{};
  ProgramExit exit = exit_of(load_into_picture, "short.rsn");
  EXPECT_EQ(exit.code, 100);
  EXPECT_EQ(exit.message, "Runtime error 100 at load_picture(short.rsn).");
  // The last whole record has arrived, while the cut one keeps the blank it had before the load
  // and is not filled in part.
  EXPECT_TRUE(picture.at(52, 22) == original.at(52, 22));
  EXPECT_TRUE(picture.at(53, 22) == Cell{});
}

TEST_F(PictureFile, OpenFailuresGiveTheirErrorNumbers) {
  fs::create_directory("folder.rsn");
  struct Case {
    const char* path;
    int code;
  };
  // 2 is a missing file in a folder that exists, 3 a missing folder, and 5 a name that is there
  // but can't be read as a file.
  for (Case c : {Case{"missing.rsn", 2}, Case{"nowhere/missing.rsn", 3}, Case{"folder.rsn", 5}}) {
    ProgramExit exit = exit_of(load_into_picture, c.path);
    EXPECT_EQ(exit.code, c.code) << c.path;
    char expected[80];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at load_picture(%s).", c.code, c.path);
    EXPECT_EQ(exit.message, expected);
  }
}

TEST_F(PictureFile, ReadOnlyPictureLoads) {
  Picture original = patterned_picture(3);
  write_bytes("locked.rsn", picture_bytes(original));
  // A load that asked to open the file for writing as well would be refused here.
  fs::permissions("locked.rsn", fs::perms::owner_read);
  picture = Picture{};
  load_picture("locked.rsn", picture);
  EXPECT_TRUE(picture == original);
}

TEST_F(PictureFile, ErrorPlaceShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ(error_place("load_picture", "\x1b]2;x\x07.rsn"), "load_picture(?]2;x?.rsn)");
}

// An 8-bit terminal takes 0x9B as CSI, and a UTF-8 one takes U+009B so.
TEST(ShownName, ControlCharactersAndBytesThatAreNotUtf8ShowAsQuestionMarks) {
  struct Case {
    const char* name;
    const char* shown;
  };
  // The literals are split after a hex escape because the escape would otherwise take in the
  // digits that follow it. A character cut short gives one mark for each of its bytes, as e2 82
  // does, while a complete but forbidden form, such as c0 af or the surrogate ed a0 80, gives a
  // single one. U+00A0 is just past the control characters and is kept.
  for (Case c : {Case{"kot.rsn", "kot.rsn"}, Case{"\x1b[2J\x7f.rsn", "?[2J?.rsn"},
                 Case{"a\x9b" "31mb", "a?31mb"}, Case{"\x80\x9f", "??"},
                 Case{"a\xc2\x9b" "31m", "a?31m"}, Case{"\xc2\x80\xc2\x9f\xc2\xa0", "??\xc2\xa0"},
                 Case{"\xff\xfe", "??"}, Case{"\xc5", "?"}, Case{"\xe2\x82", "??"},
                 Case{"\xc0\xaf", "?"}, Case{"\xed\xa0\x80", "?"},
                 Case{"\xc5\xba" "d\xc5\xba" "b\xc5\x82o \xe2\x99\xa5 \xf0\x9f\x8e\xa8",
                      "\xc5\xba" "d\xc5\xba" "b\xc5\x82o \xe2\x99\xa5 \xf0\x9f\x8e\xa8"}})
    EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
  EXPECT_EQ(error_place("load_picture", "\xc2\x9b" "2J\x9b.rsn"), "load_picture(?2J?.rsn)");
}

// The decoder works on any run of bytes and returns how many records it filled; a short or long
// input is no error at this level.
TEST(PictureCodec, EncodesRowByRowAndDecodesOnlyWholeRecords) {
  Picture p = every_word_picture();
  PictureBytes bytes = encode_picture(p);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), picture_bytes(p));
  Picture back{};
  EXPECT_EQ(decode_picture(bytes, back), static_cast<std::size_t>(PICTURE_RECORDS));
  EXPECT_TRUE(back == p);

  Picture partial = patterned_picture(20);
  // 11 bytes hold two records and three spare bytes. The third cell and those after it must keep
  // what they had.
  EXPECT_EQ(decode_picture(std::span(bytes).first(11), partial), 2u);
  EXPECT_TRUE(partial.at(1, 1) == p.at(1, 1));
  EXPECT_TRUE(partial.at(2, 1) == p.at(2, 1));
  EXPECT_TRUE(partial.at(3, 1) == patterned_picture(20).at(3, 1));
  EXPECT_TRUE(partial.at(53, 22) == patterned_picture(20).at(53, 22));

  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  // Nine more bytes would be enough for two further records, which must be neither counted nor
  // written past the end of the picture.
  longer.resize(longer.size() + 9, 0xAA);
  Picture whole{};
  EXPECT_EQ(decode_picture(longer, whole), static_cast<std::size_t>(PICTURE_RECORDS));
  EXPECT_TRUE(whole == p);
  EXPECT_EQ(decode_picture({}, whole), 0u);
}

// A FIFO, a device and a folder are no picture files: they neither block nor
// read as pictures, and saving over them is refused.
TEST_F(PictureFile, FilesThatAreNotRegularFilesNeverLoadOrAreWrittenOver) {
  // The FIFO is given the bytes of a proper picture, so a refusal can come from the kind of file
  // alone and not from its contents.
  Picture original = patterned_picture(21);
  FedFifo fifo("rura.rsn", picture_bytes(original));
  // A device that never runs out of zeros: without a check of the kind of file it would load as a
  // blank picture.
  fs::create_symlink("/dev/zero", "zera.rsn");
  fs::create_directory("folder.rsn");
  for (const char* name : {"rura.rsn", "zera.rsn", "folder.rsn"}) {
    // A recognisable picture goes in, so that a refused load which had already cleared or changed
    // it would be caught.
    picture = patterned_picture(22);
    ProgramExit exit = exit_of(load_into_picture, name);
    EXPECT_EQ(exit.code, 5) << name;
    EXPECT_EQ(exit.message, std::string("Runtime error 005 at load_picture(") + name + ").");
    EXPECT_EQ(exit.notice, std::string(name) + " nie jest zwyk\u0142ym plikiem");
    // The same refusal without the exception: this way of loading reports failure by its result.
    EXPECT_FALSE(try_load_picture(name, picture)) << name;
    EXPECT_TRUE(picture == patterned_picture(22)) << name;
    EXPECT_TRUE(name_exists(name)) << name;
    EXPECT_EQ(write_picture_file(name, picture), 5) << name;
  }
  // A save that went by way of a rename could have put a regular file in the place of these names.
  EXPECT_TRUE(fs::is_fifo("rura.rsn"));
  EXPECT_TRUE(fs::is_symlink("zera.rsn"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"folder.rsn", "rura.rsn", "zera.rsn"}));
  EXPECT_TRUE(fs::is_empty("folder.rsn"));
}

TEST_F(PictureFile, EveryKindOfNameExists) {
  write_bytes("kot.rsn", picture_bytes(patterned_picture(23)));
  // Existence must not depend on being able to read the file.
  fs::permissions("kot.rsn", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  // The link itself counts as a name although its target is missing, and the target's own name
  // does not exist.
  fs::create_symlink("nic.rsn", "dangling.rsn");
  ASSERT_EQ(mkfifo("rura.rsn", 0644), 0);
  for (const char* name : {"kot.rsn", "dangling.rsn", "rura.rsn"}) EXPECT_TRUE(name_exists(name)) << name;
  EXPECT_FALSE(name_exists("nic.rsn"));
  EXPECT_FALSE(name_exists("brak/kot.rsn"));
}

TEST(ErrorNumbers, SystemErrorsTranslateToTheProgramsNumbers) {
  struct Case {
    int system_errno;
    const char* path;
    int number;
  };
  // ENOENT alone can't tell a missing file from a missing folder, so the path is looked at too:
  // the folder of here.rsn exists and gives 2, the other one does not and gives 3.
  for (Case c : {Case{ENOENT, "here.rsn", 2}, Case{ENOENT, "/no/such/folder/x.rsn", 3},
                 Case{ENOTDIR, "a/b", 3}, Case{ENAMETOOLONG, "x", 3}, Case{EMFILE, "x", 4},
                 Case{ENFILE, "x", 4}, Case{EACCES, "x", 5}, Case{EPERM, "x", 5},
                 Case{EROFS, "x", 5}, Case{EISDIR, "x", 5}, Case{ETXTBSY, "x", 5},
                 Case{EIO, "x", 5}})
    EXPECT_EQ(error_number(c.system_errno, c.path), c.number) << c.system_errno << " " << c.path;
}

TEST_F(PictureFile, SaveReplacesAnOldFileKeepingItsPermissionBits) {
  write_bytes("old.rsn", picture_bytes(patterned_picture(4)));
  fs::permissions("old.rsn", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  picture = patterned_picture(5);
  EXPECT_EQ(write_picture_file("old.rsn", picture), 0);
  EXPECT_EQ(read_bytes("old.rsn"), picture_bytes(patterned_picture(5)));
  // The new contents arrive in a new file, so the old bits, 0640 here, have to be carried over to
  // it.
  EXPECT_EQ(fs::status("old.rsn").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), std::vector<std::string>{"old.rsn"});
}

TEST_F(PictureFile, SaveThroughALinkReplacesTheFileItPointsTo) {
  write_bytes("target.rsn", picture_bytes(patterned_picture(6)));
  fs::create_symlink("target.rsn", "link.rsn");
  picture = patterned_picture(7);
  EXPECT_EQ(write_picture_file("link.rsn", picture), 0);
  // Renaming over the link's own name would turn it into a regular file and leave the target with
  // the old picture.
  EXPECT_TRUE(fs::is_symlink("link.rsn"));
  EXPECT_EQ(read_bytes("target.rsn"), picture_bytes(patterned_picture(7)));
}

TEST_F(PictureFile, SaveRefusesAReadOnlyFileEvenForRoot) {
  write_bytes("locked.rsn", picture_bytes(patterned_picture(8)));
  fs::permissions("locked.rsn", fs::perms::owner_read);
  picture = patterned_picture(9);
  // A rename asks for rights on the folder, not on the file it replaces, so the save has to look
  // at the file's own permission before it starts.
  EXPECT_EQ(write_picture_file("locked.rsn", picture), 5);
  EXPECT_EQ(read_bytes("locked.rsn"), picture_bytes(patterned_picture(8)));
  EXPECT_EQ(entries(), std::vector<std::string>{"locked.rsn"});
}

TEST_F(PictureFile, SaveIntoAMissingFolderIsError3AndIntoAFolderError5) {
  fs::create_directory("dir.rsn");
  picture = patterned_picture(10);
  EXPECT_EQ(write_picture_file("nowhere/x.rsn", picture), 3);
  // save_picture adds .rsn to the name and so meets the folder made above.
  EXPECT_EQ(save_picture("dir", picture), 5);
}

// Each step of a save failing in turn: the old file stays, nothing is left
// behind, and errno tells the cause.
TEST_F(PictureFile, FailingStepsOfASaveLeaveTheOldFileAndNoTemporary) {
  struct Case {
    const char* step;
    FileOps ops;
    int number;
    int cause;
  };
  FileOps full_disk = system_file_ops();
  // Claims 1000 bytes at a time and then fails. Of 4664 bytes four calls take 4000, and the fifth,
  // asked for 664, reports a full disk. The save must therefore both go on after a short write and
  // notice the failure that follows.
  full_disk.write = [](int, const void*, size_t count) -> ssize_t {
    errno = ENOSPC;
    return count > 1000 ? 1000 : -1;
  };
  FileOps failing_sync = system_file_ops();
  failing_sync.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  FileOps failing_rename = system_file_ops();
  failing_rename.renameat = [](int, const char*, int, const char*) {
    errno = EACCES;
    return -1;
  };
  FileOps failing_create = system_file_ops();  // neither a new file nor the old one opens
  failing_create.openat = [](int, const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  FileOps failing_folder = system_file_ops();
  failing_folder.open = [](const char*, int, mode_t) {
    errno = EMFILE;
    return -1;
  };
  FileOps failing_chmod = system_file_ops();
  failing_chmod.fchmod = [](int, mode_t) {
    errno = EPERM;
    return -1;
  };
  FileOps failing_close = system_file_ops();  // the file's close, where a late write error shows
  // Just the close of a regular file fails; the folder's descriptor closes as usual. The
  // descriptor is really closed before the error is reported, and errno is set after that, since
  // the real close could change it.
  failing_close.close = [](int fd) {
    struct stat info;
    bool file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!file) return 0;
    errno = EDQUOT;
    return -1;
  };
  FileOps failing_access = system_file_ops();
  // The errno set here is not passed on: the save reports EACCES for a file it may not write,
  // whatever the check itself said.
  failing_access.faccessat = [](int, const char*, int, int) {
    errno = EROFS;
    return -1;
  };
  // Failures once the file is being written give 101, while those of reaching, making or renaming
  // it give the number of their errno.
  for (const Case& c : {Case{"write", full_disk, 101, ENOSPC}, Case{"fsync", failing_sync, 101, EIO},
                        Case{"rename", failing_rename, 5, EACCES}, Case{"create", failing_create, 5, EACCES},
                        Case{"open the folder", failing_folder, 4, EMFILE}, Case{"fchmod", failing_chmod, 101, EPERM},
                        Case{"close", failing_close, 101, EDQUOT}, Case{"access", failing_access, 5, EACCES}}) {
    write_bytes("old.rsn", picture_bytes(patterned_picture(11)));
    picture = patterned_picture(12);
    file_ops = c.ops;
    // Cleared so that a cause left over from the previous step can't pass for this one's.
    errno = 0;
    EXPECT_EQ(write_picture_file("old.rsn", picture), c.number) << c.step;
    EXPECT_EQ(errno, c.cause) << c.step;
    file_ops = system_file_ops();
    // The old picture must still be whole, which holds as long as nothing touches it before the
    // final rename.
    EXPECT_EQ(read_bytes("old.rsn"), picture_bytes(patterned_picture(11))) << c.step;
    EXPECT_EQ(entries(), std::vector<std::string>{"old.rsn"}) << c.step;
  }
}

// Names that are no regular file tell so by errno, as the save dialog says it.
TEST_F(PictureFile, ASaveRefusedTellsItsCause) {
  fs::create_directory("folder.rsn");
  ASSERT_EQ(mkfifo("rura.rsn", 0644), 0);
  write_bytes("odzysk.rsn", picture_bytes(patterned_picture(17)));
  struct Case {
    const char* path;
    WriteMode mode;
    int number;
    int cause;
  };
  // A folder and a FIFO share the number 5, and errno is what tells them apart.
  for (const Case& c : {Case{"folder.rsn", WriteMode::REPLACE, 5, EISDIR}, Case{"rura.rsn", WriteMode::REPLACE, 5, EINVAL},
                        Case{"brak/kot.rsn", WriteMode::REPLACE, 3, ENOENT},
                        Case{"odzysk.rsn", WriteMode::NEW_ONLY, ERROR_FILE_EXISTS, EEXIST}}) {
    errno = 0;
    EXPECT_EQ(write_picture_file(c.path, picture, c.mode), c.number) << c.path;
    EXPECT_EQ(errno, c.cause) << c.path;
  }
}

// Between the look at the folder and the rename, its name is made a link to
// another folder: the picture still goes where the name led when the save
// began, and nothing goes through the link.
TEST_F(PictureFile, AFolderSwappedForALinkDuringASaveTakesNothingThroughTheLink) {
  // Once with an old picture to replace and once with a new name, since the two may end in
  // different steps.
  for (bool replacing : {true, false}) {
    fs::create_directory("a");
    fs::create_directory("b");
    if (replacing) write_bytes("a/kot.rsn", picture_bytes(patterned_picture(30)));
    // The replaced calls are lambdas without captures, so they share state with the test through
    // statics. A static is initialised once, hence the separate assignment for the second pass.
    static bool swapped;
    swapped = false;
    // By the first write the temporary file is already open in the folder, so this is the moment
    // when a later step that used the path "a" again would go through the link.
    file_ops.write = [](int fd, const void* buffer, size_t count) {
      if (!swapped) {
        fs::rename("a", "a.old");
        fs::create_directory_symlink("b", "a");
        swapped = true;
      }
      return ::write(fd, buffer, count);
    };
    picture = patterned_picture(31);
    EXPECT_EQ(write_picture_file("a/kot.rsn", picture), 0) << replacing;
    file_ops = system_file_ops();
    EXPECT_TRUE(swapped);
    // The picture followed the folder under its new name, which works when the save holds the
    // folder open and names files relative to that descriptor.
    EXPECT_EQ(read_bytes("a.old/kot.rsn"), picture_bytes(patterned_picture(31))) << replacing;
    // One entry means that the temporary file became the picture and none stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("a.old"), fs::directory_iterator()), 1) << replacing;
    EXPECT_TRUE(fs::is_empty("b")) << replacing;
    for (const char* name : {"a", "a.old", "b"}) fs::remove_all(name);
  }
}

// Written in place (the folder takes no new file), the picture is found
// swapped for a link to another file: that file is never written.
TEST_F(PictureFile, APictureSwappedForALinkIsNeverWrittenThrough) {
  const std::vector<unsigned char> VICTIM = picture_bytes(patterned_picture(32));
  write_bytes("ofiara.rsn", VICTIM);
  write_bytes("kot.rsn", picture_bytes(patterned_picture(33)));
  file_ops.openat = [](int folder_fd, const char* name, int flags, mode_t mode) {
    // The attempt to make a temporary file is the last step before writing in place, so the swap
    // is done there, and the EACCES pushes the save on to that path.
    if (flags & O_CREAT) {
      fs::rename("kot.rsn", "kot.old");
      fs::create_symlink("ofiara.rsn", "kot.rsn");
      errno = EACCES;
      return -1;
    }
    // Opening the existing name goes to the real call, so it is the save's own flags and checks
    // that must notice the link.
    return ::openat(folder_fd, name, flags, mode);
  };
  picture = patterned_picture(34);
  errno = 0;
  EXPECT_EQ(write_picture_file("kot.rsn", picture), 5);
  EXPECT_EQ(errno, EINVAL);
  file_ops = system_file_ops();
  EXPECT_EQ(read_bytes("ofiara.rsn"), VICTIM);
  EXPECT_TRUE(fs::is_symlink("kot.rsn"));
}

// Sets a file's times to seconds ago.
void age(const char* name, int seconds) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  // The flag makes a link's own times change instead of those of the file it points to, so kot.rsn
  // and the link are aged separately.
  ASSERT_EQ(utimensat(AT_FDCWD, name, times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

// What a save killed part way leaves goes when the editor starts: only our
// own temporary files, a minute old, that no save under way holds.
TEST_F(PictureFile, StaleTemporaryFilesAreRemovedAndNothingElse) {
  const std::vector<unsigned char> BYTES = {1, 2, 3};
  // A temporary name is .bazgr-, six letters or digits, and .tmp. The name abc is too short,
  // a_c123 holds another character, and the one ending in .rsn goes on past .tmp.
  for (const char* name : {".bazgr-AbC123.tmp", ".bazgr-zz9Q0x.tmp", ".bazgr-Held00.tmp", ".bazgr-fresh0.tmp",
                           ".bazgr-abc.tmp", ".bazgr-AbC123.tmp.rsn", "kot.rsn", ".bazgr-a_c123.tmp"})
    write_bytes(name, BYTES);
  // This name and the next have the right form but belong to a folder and a link, so the kind of
  // file has to be checked as well.
  fs::create_directory(".bazgr-Dir000.tmp");
  fs::create_symlink("kot.rsn", ".bazgr-Link00.tmp");
  for (const char* name : {".bazgr-AbC123.tmp", ".bazgr-zz9Q0x.tmp", ".bazgr-Held00.tmp", ".bazgr-abc.tmp",
                           ".bazgr-AbC123.tmp.rsn", "kot.rsn", ".bazgr-a_c123.tmp", ".bazgr-Dir000.tmp",
                           ".bazgr-Link00.tmp"})
    age(name, 61);
  // Still under the minute, so it may belong to a save that is running.
  age(".bazgr-fresh0.tmp", 50);
  int held = open(".bazgr-Held00.tmp", O_RDONLY | O_CLOEXEC);
  // flock belongs to the open file, not to the process, so the lock stops the clean-up even though
  // both run in this same test.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // Of the names of the right form just AbC123 and zz9Q0x are old, regular and not held.
  EXPECT_EQ(remove_stale_temporary_files("."), 2);
  close(held);
  EXPECT_EQ(entries(), (std::vector<std::string>{".bazgr-AbC123.tmp.rsn", ".bazgr-Dir000.tmp", ".bazgr-Held00.tmp",
                                                 ".bazgr-Link00.tmp", ".bazgr-a_c123.tmp", ".bazgr-abc.tmp",
                                                 ".bazgr-fresh0.tmp", "kot.rsn"}));
  // A folder that can't be opened counts as one with nothing to remove, not as an error.
  EXPECT_EQ(remove_stale_temporary_files("nowhere"), 0);
}

// While a save writes, its temporary file is held: no tidying up can take it.
TEST_F(PictureFile, ASaveHoldsItsTemporaryFileWhileItWrites) {
  static int held_when_written;
  // -1 means that no write took place, 0 that the file was free and 1 that it was held, so a save
  // that skips the call can't pass by accident.
  held_when_written = -1;
  file_ops.write = [](int fd, const void* buffer, size_t count) {
    // Opened anew, not duplicated: a copy of the descriptor would share the save's lock, and the
    // attempt below would succeed.
    int other = ::open(path_of_descriptor(fd).c_str(), O_RDONLY | O_CLOEXEC);
    held_when_written = flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(other);
    return ::write(fd, buffer, count);
  };
  picture = patterned_picture(35);
  EXPECT_EQ(write_picture_file("kot.rsn", picture), 0);
  EXPECT_EQ(held_when_written, 1);
}

// Runs a step in a child process; returns its exit code, or 128 + the signal
// that ended it.
int in_child(const std::function<int()>& step) {
  // The child gets a copy of the memory, so changes to globals there don't come back, and a failed
  // expectation would be lost. The exit code is the one thing returned, and it must fit in 0 to
  // 255.
  pid_t child = fork();
  // _exit leaves out the exit handlers and the flushing of buffers copied from the parent, which
  // would otherwise run or print twice.
  if (child == 0) _exit(step());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The temporary file can't be made beside the picture: it is written over in
// place, whole, flushed, never cut short first.
TEST_F(PictureFile, SaveWritesInPlaceWhenNoFileCanBeMadeBesideIt) {
  static int syncs;
  FileOps no_new_file = system_file_ops();
  no_new_file.openat = [](int folder_fd, const char* name, int flags, mode_t mode) {
    // Just the creation of files is refused; opening the old picture still works, which is what
    // leaves writing in place as the way out.
    if (flags & O_CREAT) {
      errno = EACCES;
      return -1;
    }
    return ::openat(folder_fd, name, flags, mode);
  };
  no_new_file.fsync = [](int fd) {
    ++syncs;
    return ::fsync(fd);
  };
  write_bytes("old.rsn", picture_bytes(patterned_picture(24)));
  fs::permissions("old.rsn", fs::perms::owner_read | fs::perms::owner_write);
  struct stat before;
  ASSERT_EQ(stat("old.rsn", &before), 0);
  syncs = 0;
  file_ops = no_new_file;
  picture = patterned_picture(25);
  EXPECT_EQ(write_picture_file("old.rsn", picture), 0);
  EXPECT_EQ(read_bytes("old.rsn"), picture_bytes(patterned_picture(25)));
  struct stat after;
  ASSERT_EQ(stat("old.rsn", &after), 0);
  // The same inode shows that the file was written over and not replaced by another one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_GE(syncs, 1);
  EXPECT_EQ(entries(), std::vector<std::string>{"old.rsn"});

  // A write failing part way: the file keeps its size; a new name is not made at all.
  no_new_file.write = [](int fd, const void* buffer, size_t count) -> ssize_t {
    // The first call, asked for all 4664 bytes, really writes 1000. The next is asked for the 3664
    // that remain and fails.
    if (count < static_cast<size_t>(PICTURE_FILE_BYTES)) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, buffer, 1000);
  };
  file_ops = no_new_file;
  EXPECT_EQ(write_picture_file("old.rsn", picture), 101);
  // Had the file been emptied before writing, 1000 bytes would be left. So its length stays right,
  // though its contents are part new and part old.
  EXPECT_EQ(fs::file_size("old.rsn"), static_cast<std::uintmax_t>(PICTURE_FILE_BYTES));
  // With no old file to write over there is no way round the refused creation, so its own error
  // comes back.
  EXPECT_EQ(write_picture_file("new.rsn", picture), 5);
  EXPECT_EQ(entries(), std::vector<std::string>{"old.rsn"});
}

// The real folder that takes no new file; root passes its permission check,
// so the save runs as another user.
TEST_F(PictureFile, SaveIntoAFolderThatTakesNoNewFileWritesInPlace) {
  constexpr uid_t NOBODY = 65534;
  bool as_root = geteuid() == 0;
  fs::create_directory("shut");
  write_bytes("shut/p.rsn", picture_bytes(patterned_picture(26)));
  fs::permissions("shut/p.rsn", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
  // Root has to hand the files over first, since the save is to run as their owner.
  if (as_root) {
    ASSERT_EQ(chown(".", NOBODY, NOBODY), 0);
    ASSERT_EQ(chown("shut", NOBODY, NOBODY), 0);
    ASSERT_EQ(chown("shut/p.rsn", NOBODY, NOBODY), 0);
  }
  // Read and search but no writing, even for the owner: the picture can be opened and written, but
  // no new name can be made beside it.
  fs::permissions("shut", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  picture = patterned_picture(27);
  std::string path = (folder / "shut/p.rsn").string();
  constexpr int UNREACHABLE = 98;
  int result = in_child([&] {
    // The order matters: once setuid has given up root, the groups can no longer be changed. 99
    // marks a failure of this setup and can't be taken for a save's result.
    if (as_root && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) return 99;
    // A folder higher up may be closed to this user. That says nothing about saving, so the test
    // is skipped instead of failed.
    if (access(path.c_str(), W_OK) != 0) return UNREACHABLE;
    return write_picture_file(path, picture);
  });
  if (result == UNREACHABLE) GTEST_SKIP() << "another user can't reach " << folder;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_bytes("shut/p.rsn"), picture_bytes(patterned_picture(27)));
  EXPECT_EQ(std::distance(fs::directory_iterator("shut"), fs::directory_iterator()), 1);
}

// Under a file-size limit, with SIGXFSZ ignored as the programs do, the write
// fails with EFBIG: the save fails, the old file stays, nothing is left.
TEST_F(PictureFile, FileSizeLimitFailsTheSaveAndLeavesTheOldFile) {
  write_bytes("old.rsn", picture_bytes(patterned_picture(28)));
  picture = patterned_picture(29);
  int result = in_child([] {
    // By default this signal ends the process, and the result would then be 128 and its number
    // instead of the save's 101.
    std::signal(SIGXFSZ, SIG_IGN);
    // 1000 bytes is less than the 4664 of a picture. The limit is set in the child because a
    // lowered hard limit can't be raised again without privilege.
    struct rlimit limit = {1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
    return write_picture_file("old.rsn", picture);
  });
  EXPECT_EQ(result, 101);
  EXPECT_EQ(read_bytes("old.rsn"), picture_bytes(patterned_picture(28)));
  EXPECT_EQ(entries(), std::vector<std::string>{"old.rsn"});
}

}  // namespace

namespace {

// Counts the descriptor that lists the folder too. That one is there in each count, so two counts
// can be compared, but a single one is too high.
std::size_t open_descriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// Each step of a load failing in turn: the error it reports, and no file left open.
TEST_F(PictureFile, FailingStepsOfALoadReportTheirErrorAndHoldNothingOpen) {
  write_bytes("kot.rsn", picture_bytes(patterned_picture(13)));
  struct Case {
    const char* step;
    FileOps ops;
    int number;
  };
  FileOps refused = system_file_ops();
  refused.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  FileOps too_many = system_file_ops();
  too_many.open = [](const char*, int, mode_t) {
    errno = EMFILE;
    return -1;
  };
  FileOps dribbling = system_file_ops();  // a read gives what it can, a few bytes at a time
  // Seven is not a multiple of the 4 bytes of a record, so the pieces break inside records and
  // have to be joined properly.
  dribbling.read = [](int fd, void* buffer, size_t count) { return ::read(fd, buffer, count < 7 ? count : 7); };
  FileOps cut_short = system_file_ops();
  cut_short.read = [](int fd, void* buffer, size_t count) -> ssize_t {
    static bool first = true;
    // The flag flips before use: the first call reads up to 1000 bytes and the second reports the
    // end of the file. That gives 250 records and error 100.
    first = !first;
    return first ? 0 : ::read(fd, buffer, count < 1000 ? count : 1000);
  };
  FileOps failing_read = system_file_ops();
  failing_read.read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  std::size_t before = open_descriptors();
  // An error while reading gives the same 100 as a file that ends too soon; the errno of a read
  // does not choose the number as that of an open does.
  for (const Case& c : {Case{"open refused", refused, 5}, Case{"too many files", too_many, 4},
                        Case{"reads of a few bytes", dribbling, 0}, Case{"end after 1000 bytes", cut_short, 100},
                        Case{"read error", failing_read, 100}}) {
    file_ops = c.ops;
    picture = Picture{};
    ProgramExit exit = exit_of(load_into_picture, "kot.rsn");
    file_ops = system_file_ops();
    EXPECT_EQ(exit.code, c.number) << c.step;
    if (c.number == 0) {
      EXPECT_TRUE(picture == patterned_picture(13)) << c.step;
    }
    EXPECT_EQ(open_descriptors(), before) << c.step;
  }
  // A descriptor lost in a successful save or load would add up to 20 or more here, where a single
  // one might be put down to chance.
  for (int i = 0; i < 20; ++i) {
    write_bytes("stary.rsn", picture_bytes(patterned_picture(14)));
    EXPECT_EQ(write_picture_file("stary.rsn", picture), 0);
    EXPECT_TRUE(try_load_picture("stary.rsn", picture));
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(PictureFile, NewOnlyNeverTakesThePlaceOfAFile) {
  write_bytes("odzysk.rsn", picture_bytes(patterned_picture(15)));
  picture = patterned_picture(16);
  // The name is taken before the save begins, so this is the refusal from the early look.
  EXPECT_EQ(write_picture_file("odzysk.rsn", picture, WriteMode::NEW_ONLY), ERROR_FILE_EXISTS);
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(patterned_picture(15)));
  // Made by someone else between the look and the rename: still not replaced.
  file_ops.renameat_new = [](int from_folder, const char* from, int to_folder, const char* to) {
    // The other file appears at the last moment, when the look at the name has already found it
    // free.
    write_bytes(fs::path(path_of_descriptor(to_folder)) / to, {1, 2, 3});
    // RENAME_NOREPLACE makes the system check and rename in one step, so it fails with EEXIST
    // where a plain rename would have replaced the file just made.
    return renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
  };
  EXPECT_EQ(write_picture_file("inny.rsn", picture, WriteMode::NEW_ONLY), ERROR_FILE_EXISTS);
  EXPECT_EQ(read_bytes("inny.rsn"), (std::vector<unsigned char>{1, 2, 3}));
  // Both refusals must also clean up: a temporary file left from either save would show in this
  // list.
  EXPECT_EQ(entries(), (std::vector<std::string>{"inny.rsn", "odzysk.rsn"}));
}

}  // namespace
