// The converter in the test's own process, where its system calls can be
// made to fail through the file-operations table.
#include <cerrno>
#include <filesystem>

#include "converter.h"
#include "file_ops.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

// Calls the converter's main function directly, in a folder of the test's own, and keeps its exit
// code and its messages for checking.
class ConverterFiles : public InTemporaryFolder {
 protected:
  // Runs bazgrconv with the arguments; its standard error in err.
  int convert(std::vector<std::string> arguments) {
    std::vector<char*> argv{const_cast<char*>("bazgrconv")};
    // The pointers lead into the strings of the by-value parameter, which outlive the call below.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // Ends the list with a null pointer as main's argv does; the count passed on leaves it out,
    // hence size() - 1.
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    int code = bazgrconv_main(static_cast<int>(argv.size() - 1), argv.data());
    err = testing::internal::GetCapturedStderr();
    return code;
  }
  std::string err;
};

TEST_F(ConverterFiles, AnInputThatFailsToOpenOrToReadIsOneLineAndNoOutput) {
  write_bytes("kot.rsn", picture_bytes(patterned_picture(1)));
  struct Case {
    const char* what;
    FileOps ops;
    const char* message;
  };
  // A copy of the real table with one entry replaced, so the other calls still work and the
  // failure comes from that entry alone.
  FileOps no_descriptor = system_file_ops();
  no_descriptor.open = [](const char*, int, mode_t) {
    errno = EMFILE;
    return -1;
  };
  FileOps failing_read = system_file_ops();
  failing_read.read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  const Case cases[] = {{"open", no_descriptor, "bazgrconv: kot.rsn: Too many open files\n"},
                        {"read", failing_read, "bazgrconv: kot.rsn: Input/output error\n"}};
  for (const Case& c : cases) {
    file_ops = c.ops;
    EXPECT_EQ(convert({"kot.rsn", "kot.ans"}), 1) << c.what;
    EXPECT_EQ(err, c.message) << c.what;
    EXPECT_FALSE(fs::exists("kot.ans")) << c.what;
  }
  // With the real table back, the same command must succeed, which shows that the failures above
  // came from the replaced calls and not from the picture.
  file_ops = system_file_ops();
  EXPECT_EQ(convert({"kot.rsn", "kot.ans"}), 0);
  EXPECT_TRUE(fs::exists("kot.ans"));
}

TEST_F(ConverterFiles, AFailedWriteSaysWhyAndLeavesNothing) {
  write_bytes("kot.rsn", picture_bytes(patterned_picture(1)));
  struct Case {
    int error;
    const char* message;
  };
  const Case cases[] = {{ENOSPC, "bazgrconv: kot.ans: could not be written whole: No space left on device\n"},
                        {EFBIG, "bazgrconv: kot.ans: could not be written whole: File too large\n"}};
  for (const Case& c : cases) {
    // Static, so the lambda can read it without a capture. It is set in a statement of its own
    // because an initialiser would run once and leave ENOSPC in place for the second case.
    static int error;
    error = c.error;
    file_ops = system_file_ops();
    file_ops.write = [](int, const void*, size_t) -> ssize_t {
      errno = error;
      return -1;
    };
    // A failed write ends with 3, unlike the 1 of an input that cannot be opened or read.
    EXPECT_EQ(convert({"kot.rsn", "kot.ans"}), 3);
    EXPECT_EQ(err, c.message);
    // Counts whatever the folder holds, so a partly written file under any name would be noticed
    // too.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "only kot.rsn is left";
  }
}

// A long name stops short of the panel's frame on the viewer's screen.
TEST_F(ConverterFiles, ALongNameStaysInsideThePanel) {
  const Screen shown = viewer_screen(patterned_picture(1), "/some/folder/Ala ma kota.rsn");
  // The name starts in column 8, so its first 16 characters reach column 23, the blank takes 24,
  // and the frame in 25 keeps its code 186.
  const int name_row = 4, panel_right = 24, frame = 25;
  EXPECT_EQ(shown.cell(frame, name_row).code, 186);
  EXPECT_EQ(shown.cell(panel_right - 1, name_row).code, 'a');  // "/some/folder/Ala" and a blank
  EXPECT_EQ(shown.cell(8, name_row).code, '/');
}

}  // namespace
