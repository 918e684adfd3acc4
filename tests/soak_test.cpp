// The whole editor under a long run of random keys: menus, dialogs, drawing
// with its tools and saving all reached; every picture written is whole and is
// what was in memory when it was saved. BAZGR_SOAK_KEYS sets the number of keys.
#include <cstdlib>
#include <map>
#include <random>

#include "editor.h"
#include "file_ops.h"
#include "picture_document.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::vector<unsigned char>> saved_pictures;
// The editor's run whose drawing each save is to hold.
const EditorRun* running = nullptr;

int rename_and_remember(int from_folder, const char* from, int to_folder, const char* to) {
  int result = ::renameat(from_folder, from, to_folder, to);
  if (result == 0) saved_pictures[fs::weakly_canonical(path_of_descriptor(to_folder) + "/" + to).string()] =
      picture_bytes(picture_of_document(running->state.document));
  return result;
}

std::vector<int> random_keys(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  struct Weighted {
    int weight;
    std::vector<int> keys;
  };
  const std::vector<Weighted> TABLE = {
      {8, {0, 72}}, {8, {0, 80}}, {8, {0, 75}}, {8, {0, 77}}, {6, {'1'}}, {3, {'2'}}, {1, {'6'}},
      {2, {'5'}},   {2, {'0'}},   {2, {'9'}},   {2, {'q'}},   {2, {'w'}}, {1, {'e'}}, {1, {'r'}},
      {3, {'a'}},   {1, {'c'}},   {8, {27}},    {5, {'t'}},   {4, {'n'}}, {5, {'b'}}, {3, {'k'}},
      {5, {13}},    {2, {8}},     {1, {' '}},
      // The tools: a fill, shapes, a block with its keys, the picker, help.
      {2, {'f'}},   {2, {'l'}},   {1, {'o'}}, {1, {'O'}}, {2, {'v'}}, {1, {'y'}}, {1, {'x'}},
      {1, {'j'}},   {1, {'J'}},   {1, {'i'}}, {1, {0, 59}}};
  int total = 0;
  for (const Weighted& w : TABLE) total += w.weight;
  std::vector<int> keys;
  while (keys.size() < count) {
    if (random() % 100 == 0) {  // now and then any code at all, but names stay in the folder
      int code = random() % 256;
      if (code == '/') code = 'x';
      keys.push_back(code);
      if (code == 0) keys.push_back(random() % 256);
      continue;
    }
    int pick = random() % total;
    for (const Weighted& w : TABLE) {
      if ((pick -= w.weight) < 0) {
        keys.insert(keys.end(), w.keys.begin(), w.keys.end());
        break;
      }
    }
  }
  return keys;
}

class Soak : public InTemporaryFolder {};

TEST_F(Soak, RandomKeysLoseNoPicture) {
  const char* setting = std::getenv("BAZGR_SOAK_KEYS");
  std::size_t count = setting ? std::strtoul(setting, nullptr, 10) : 20'000;
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(1)));
  file_ops.renameat = rename_and_remember;
  saved_pictures.clear();
  std::vector<int> keys = random_keys(count, 2026);
  int runs = 0;
  for (std::size_t at = 0; at < keys.size(); ++runs) {
    ScriptFace face(std::vector<int>(keys.begin() + at, keys.end()));
    EditorRun editor;
    running = &editor;
    ScriptRun run = run_script(face, [&] { return run_editor(editor); });
    ASSERT_TRUE(run.ran_out_of_keys || run.exit.code == 0) << run.exit.code << " " << run.exit.message;
    at = keys.size() - face.keys_left();
  }
  EXPECT_GT(runs, 1);
  EXPECT_GT(saved_pictures.size(), 0u);
  std::size_t pictures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().filename();
    ASSERT_EQ(name.find(".bazgr-"), std::string::npos) << "temporary file left: " << name;
    if (entry.path().extension() != ".rsn") continue;
    ++pictures;
    std::string key = fs::weakly_canonical(entry.path()).string();
    ASSERT_EQ(fs::file_size(entry.path()), 4664u) << name;
    ASSERT_TRUE(saved_pictures.count(key)) << name;
    EXPECT_EQ(read_bytes(entry.path()), saved_pictures[key]) << name;
  }
  EXPECT_EQ(pictures, saved_pictures.size());
  for (const auto& [name, bytes] : saved_pictures) EXPECT_TRUE(fs::exists(name)) << name;
  std::printf("%d runs of the editor, %zu pictures saved\n", runs, pictures);
}

}  // namespace
