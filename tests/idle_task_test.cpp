// The console's idle task: run by the waits for a key, on the scripted
// face's virtual clock.
#include "scenario.h"

namespace {

struct IdleRuns {
  std::vector<std::int64_t> at_us;  // the clock at each run
  std::function<void()> task(ScriptFace& face) {
    return [this, &face] { at_us.push_back(face.clock_us); };
  }
};

TEST(IdleTask, RunsWhenAWaitForAKeyReachesItsTimeThenEveryIntervalAfter) {
  ScriptFace face({SCRIPT_NO_KEY, 'x', SCRIPT_NO_KEY, SCRIPT_NO_KEY, 'y'});
  IdleRuns runs;
  std::vector<int> keys;
  ScriptRun run = run_script(face, [&] {
    set_idle_task(30'000'000, runs.task(face));
    keys.push_back(read_key());
    keys.push_back(read_key());
    return 0;
  });
  EXPECT_FALSE(run.ran_out_of_keys);
  EXPECT_EQ(keys, (std::vector<int>{'x', 'y'}));
  EXPECT_EQ(runs.at_us, (std::vector<std::int64_t>{30'000'000, 60'000'000, 90'000'000}));
}

TEST(IdleTask, CountsFromWhenItWasSetAndDelaysNeverRunIt) {
  ScriptFace face(keys_of("ab"));
  IdleRuns runs;
  std::vector<std::int64_t> after_delays;
  ScriptRun run = run_script(face, [&] {
    set_idle_task(1'000'000, runs.task(face));
    delay_ms(600);
    read_key();  // a key before the time: no run
    delay_ms(600);
    after_delays = runs.at_us;
    read_key();  // the time has passed: the wait for the key runs it at once
    return 0;
  });
  EXPECT_FALSE(run.ran_out_of_keys);
  EXPECT_TRUE(after_delays.empty());
  EXPECT_EQ(runs.at_us, std::vector<std::int64_t>{1'200'000});
}

TEST(IdleTask, LineEditingAndPollingForKeysRunItToo) {
  ScriptFace face(keys_of("ab") + std::vector<int>{SCRIPT_NO_KEY} + keys_of("c\r") +
                  std::vector<int>{SCRIPT_NO_KEY, SCRIPT_NO_KEY, SCRIPT_NO_KEY, 'q'});
  IdleRuns runs;
  std::string line;
  std::int64_t polled_from = 0;
  ScriptRun run = run_script(face, [&] {
    set_idle_task(5'000'000, runs.task(face));
    line = read_line();
    // Polling sleeps 20 ms a time after the first look.
    polled_from = face.clock_us;
    set_idle_task(40'000, runs.task(face));
    while (!key_pressed()) {
    }
    return 0;
  });
  EXPECT_FALSE(run.ran_out_of_keys);
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(runs.at_us, (std::vector<std::int64_t>{5'000'000, polled_from + 40'000}));
}

TEST(IdleTask, TakenAwayItNoLongerEndsWaits) {
  struct Case {
    const char* what;
    std::int64_t interval_us;
    bool empty_task;
    bool itself;  // the task takes itself away
  };
  for (const Case& c : {Case{"interval 0", 0, false, false}, Case{"negative interval", -5, false, false},
                        Case{"empty task", 1000, true, false}, Case{"by itself", 1000, false, true}}) {
    ScriptFace face({SCRIPT_NO_KEY, SCRIPT_NO_KEY, 'x'});
    int count = 0;
    ScriptRun run = run_script(face, [&] {
      std::function<void()> task = [&] {
        ++count;
        if (c.itself) set_idle_task(0, {});
      };
      set_idle_task(1000, task);
      set_idle_task(c.interval_us, c.empty_task ? std::function<void()>() : task);
      read_key();
      return 0;
    });
    EXPECT_FALSE(run.ran_out_of_keys) << c.what;
    // A script's no-key with no time to wait for is passed over.
    EXPECT_EQ(count, c.itself ? 1 : 0) << c.what;
    EXPECT_EQ(face.clock_us, c.itself ? 1000 : 0) << c.what;
  }
}

TEST(IdleTask, EachProgramStartsWithout) {
  ScriptFace first({});
  run_script(first, [] {
    set_idle_task(1000, [] {});
    return 0;
  });
  ScriptFace second({SCRIPT_NO_KEY, 'x'});
  run_script(second, [] { return read_key(); });
  EXPECT_EQ(second.clock_us, 0);
}

}  // namespace
