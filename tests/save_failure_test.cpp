// A save that fails: the save box says why, and lets the user try another
// name (in another folder too) or go on with the drawing left in its
// recovery copy, never trapped in the dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#include "drawing_scenario.h"
#include "file_ops.h"

namespace fs = std::filesystem;

namespace {

const std::vector<int> NO_KEY_COMES = {SCRIPT_NO_KEY};

// The save box's rows 6-10, where a failure is told, on the screen.
constexpr int MESSAGE_ROW = 13, REASON_ROW = 14, HINT_ROW = 15, QUESTION_ROW = 16, PATH_ROW = 17;
constexpr int BOX_TEXT_COLUMN = 32;

class SaveFailure : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    here = fs::canonical(folder).string();
    for (const char* name : {"HOME", "TMPDIR", "BAZGR_AUTOSAVE"}) {
      const char* value = std::getenv(name);
      saved_environment[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    unsetenv("BAZGR_AUTOSAVE");
    fs::create_directory("dom");
    fs::create_directory("tmp");
    setenv("HOME", (here + "/dom").c_str(), 1);
    setenv("TMPDIR", (here + "/tmp").c_str(), 1);
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(99)));
    refusal = EACCES;
    refused_everywhere = false;
    // The current folder takes no new file, as a read-only one would not;
    // or no folder but ok does.
    file_ops.openat = [](int folder_fd, const char* name, int flags, mode_t mode) {
      std::string in = path_of_descriptor(folder_fd);
      if ((flags & O_CREAT) && refusal && (refused_everywhere ? in != here + "/ok" : in == here)) {
        errno = refusal;
        return -1;
      }
      return ::openat(folder_fd, name, flags, mode);
    };
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    InTemporaryFolder::TearDown();
  }
  // Past the start-up prompt into a new drawing, a cell painted, to the save
  // dialog with the name typed, then the keys.
  ScriptRun save_as(const std::string& name, const std::vector<int>& keys) {
    face = std::make_unique<ScriptFace>(keys_of(" 1") + RIGHT + ESC + keys_of("t" + name + "\r") + keys);
    editor = std::make_unique<EditorRun>();
    return run_script(*face, [this] { return run_editor(*editor); });
  }
  std::vector<unsigned char> drawing_bytes() const {
    return picture_bytes(picture_of_document(editor->state.document));
  }
  static std::vector<unsigned char> painted(std::initializer_list<std::pair<int, int>> cells) {
    Picture p = cleared_picture();
    for (auto [column, row] : cells) p.at(column, row) = {15, 177};
    return picture_bytes(p);
  }
  static std::string row_text(int row) { return screen_text(BOX_TEXT_COLUMN - 1, row, 40); }
  static std::string padded(const std::string& text) {
    return " " + text + std::string(39 - text.size(), ' ');
  }

  static inline std::string here;
  static inline int refusal = 0;
  static inline bool refused_everywhere = false;
  std::map<std::string, std::optional<std::string>> saved_environment;
  std::unique_ptr<ScriptFace> face;
  std::unique_ptr<EditorRun> editor;
};

TEST_F(SaveFailure, AFolderThatTakesNoFileSaysWhyAndAnotherFolderTakesThePicture) {
  ScriptRun result = save_as("kot", {});
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(row_text(MESSAGE_ROW), padded("Nie mo\xBEna zapisa\x86 pliku!"));
  EXPECT_EQ(attr_at(BOX_TEXT_COLUMN, MESSAGE_ROW), 12);
  EXPECT_EQ(row_text(REASON_ROW), padded("Brak prawa zapisu w tym miejscu."));
  EXPECT_EQ(row_text(HINT_ROW), padded("Nazwa mo\xBE" "e mie\x86 folder, np. /tmp/kot"));
  EXPECT_EQ(row_text(QUESTION_ROW), padded("Spr\xA2" "bowa\x86 innej nazwy? (t)ak / (n)ie"));
  EXPECT_FALSE(fs::exists("kot.rsn"));

  // Another name, in a folder that takes it: saved there, the box as after
  // any save, and no copy left behind.
  result = save_as("kot", keys_of("tdom/kot\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(read_bytes("dom/kot.rsn"), painted({{4, 3}}));
  EXPECT_EQ(screen_text(36, 14, 31), "Plik zapisano jako: dom/kot.rsn");
  for (int row : {MESSAGE_ROW, HINT_ROW, QUESTION_ROW, PATH_ROW}) EXPECT_EQ(row_text(row), std::string(40, ' ')) << row;
  EXPECT_EQ(screen_text(43, 12, 9), "\x1A dom/kot");
  EXPECT_TRUE(fs::is_empty("tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator("dom"), fs::directory_iterator()), 1);
}

// No, or Esc, at the question: the drawing is written to its recovery copy,
// whose name the box shows, and the editor goes on to its end question. The
// copy stays, and the next drawing's copy takes a name of its own.
TEST_F(SaveFailure, LeavingTheDialogLeavesTheDrawingInItsRecoveryCopy) {
  std::string copy = here + "/dom/odzysk.rsn";
  std::string shown = copy.size() <= 39 ? copy : "..." + copy.substr(copy.size() - 36);
  for (int answer : {int{'n'}, 27}) {
    ScriptRun result = save_as("kot", {answer});
    ASSERT_TRUE(result.ran_out_of_keys) << answer;
    EXPECT_EQ(row_text(QUESTION_ROW), padded("Rysunek zosta\x88 w pliku odzysku:")) << answer;
    EXPECT_EQ(row_text(PATH_ROW), padded(shown)) << answer;
    EXPECT_EQ(read_bytes(copy), painted({{4, 3}})) << answer;
    fs::remove(copy);

    result = save_as("kot", {answer, ' ', 't'});
    EXPECT_EQ(result.exit.code, 0) << answer;
    EXPECT_EQ(read_bytes(copy), painted({{4, 3}})) << answer;
    fs::remove(copy);

    result = save_as("kot", std::vector<int>{answer, ' ', 'n', '1'} + RIGHT + RIGHT + NO_KEY_COMES);
    ASSERT_TRUE(result.ran_out_of_keys) << answer;
    EXPECT_EQ(read_bytes(copy), painted({{4, 3}})) << answer;
    EXPECT_EQ(read_bytes(here + "/dom/odzysk1.rsn"), drawing_bytes()) << answer;
    EXPECT_NE(drawing_bytes(), painted({{4, 3}})) << answer;
    for (const char* name : {"dom/odzysk.rsn", "dom/odzysk1.rsn"}) fs::remove(name);
  }
}

// Where no folder takes the copy either, the box says so and asks for a
// name again: leaving would lose the drawing.
TEST_F(SaveFailure, WithNowhereToKeepTheDrawingTheNameIsAskedAgain) {
  fs::create_directory("ok");
  refused_everywhere = true;
  ScriptRun result = save_as("kot", keys_of("n"));
  ASSERT_TRUE(result.ran_out_of_keys) << result.exit.code << result.exit.message;
  EXPECT_EQ(row_text(QUESTION_ROW), padded("Nie ma gdzie zachowa\x86 rysunku!"));
  result = save_as("kot", keys_of("n "));
  ASSERT_TRUE(result.ran_out_of_keys) << result.exit.code << result.exit.message;
  for (int row : {MESSAGE_ROW, REASON_ROW, HINT_ROW, QUESTION_ROW, PATH_ROW})
    EXPECT_EQ(row_text(row), std::string(40, ' ')) << row;
  EXPECT_EQ(code_at(43, 12), 26);
  result = save_as("kot", keys_of("n ") + keys_of("ok/kot\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(read_bytes("ok/kot.rsn"), painted({{4, 3}}));
}

TEST_F(SaveFailure, TheReasonToldIsTheFailuresCause) {
  fs::create_directory("folder.rsn");
  ASSERT_EQ(mkfifo("rura.rsn", 0644), 0);
  static int write_failure;
  file_ops.write = [](int fd, const void* buffer, size_t count) -> ssize_t {
    if (write_failure) {
      errno = write_failure;
      return -1;
    }
    return ::write(fd, buffer, count);
  };
  struct Case {
    const char* name;  // typed, and t where the name is there
    int refusal;       // of a new file in the folder
    int write_failure;
    const char* reason;
  };
  for (const Case& c : {Case{"kot\r", EROFS, 0, "Dysk jest tylko do odczytu."},
                        Case{"kot\r", ENOSPC, 0, "Brak miejsca na dysku."},
                        Case{"kot\r", 0, ENOSPC, "Brak miejsca na dysku."},
                        Case{"kot\r", 0, EFBIG, "Plik by\x88" "by za du\xBEy."},
                        Case{"kot\r", 0, EIO, "B\x88\xA5" "d zapisu na dysku."},
                        Case{"brak/kot\r", 0, 0, "Nie ma takiego folderu."},
                        Case{"folder\rt", 0, 0, "Pod t\xA5 nazw\xA5 jest folder."},
                        Case{"rura\rt", 0, 0, "To nie jest zwyk\x88y plik."}}) {
    refusal = c.refusal;
    write_failure = c.write_failure;
    ScriptRun result = save_as(c.name, {});
    ASSERT_TRUE(result.ran_out_of_keys) << c.name;
    EXPECT_EQ(row_text(REASON_ROW), padded(c.reason)) << c.name << " " << c.refusal << " " << c.write_failure;
  }
}

}  // namespace
