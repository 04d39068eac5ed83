#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gtk/page/process_watch/could_run_clock.h"
#include "gtk/page/process_watch/thread_times.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

using gtk::CouldRunClock;
using gtk::ReadThreadTimes;
using gtk::ThreadTimes;

enum class Behaviour {
  kSpins,         // on a processor whenever it gets one
  kSleeps,        // wants no processor
  kStopped,       // SIGSTOP
  kWaitsItsTurn,  // runnable, at the lowest priority, on a processor another spins on
};

struct ThreadCase {
  const char* name;
  Behaviour behaviour;
  char state;
  // Whether its time counts as time it could run.
  bool counts;
};

void PrintTo(const ThreadCase& c, std::ostream* out) { *out << c.name; }

// A processor this process may use: the busy ones share it.
int OneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) return cpu;
  }
  return 0;
}

// A child process that spins, or sleeps, on `cpu` if one is given.
pid_t Child(bool spin, std::optional<int> cpu = std::nullopt, bool lowest = false) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Only system calls from here: the parent has threads.
  if (cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(*cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  if (lowest) {
    const sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
  }
  for (;;) {
    if (!spin) pause();
  }
}

class ThreadTimesTest : public ::testing::TestWithParam<ThreadCase> {
 protected:
  void TearDown() override {
    for (const pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  pid_t Keep(pid_t pid) {
    children_.push_back(pid);
    return pid;
  }

  std::vector<pid_t> children_;
};

TEST_P(ThreadTimesTest, ReadsStateAndTimesAndCountsTheTimeItCouldRun) {
  const ThreadCase& c = GetParam();
  pid_t pid = 0;
  switch (c.behaviour) {
    case Behaviour::kSpins:
      pid = Keep(Child(true));
      break;
    case Behaviour::kSleeps:
      pid = Keep(Child(false));
      break;
    case Behaviour::kStopped:
      pid = Keep(Child(true));
      kill(pid, SIGSTOP);
      break;
    case Behaviour::kWaitsItsTurn:
      Keep(Child(true, OneProcessor()));
      pid = Keep(Child(true, OneProcessor(), true));
      break;
  }
  ASSERT_TRUE(WaitFor([&] {
    const auto times = ReadThreadTimes(pid, pid);
    return times && times->state == c.state;
  })) << "state "
      << ReadThreadTimes(pid, pid).value_or(ThreadTimes{}).state;
  // Started first: the thread's times since cannot be more than the clock's.
  CouldRunClock clock;
  clock.Start({pid});
  const ThreadTimes before = *ReadThreadTimes(pid, pid);
  // A tenth of a second of what the thread does: ran, waited, or neither.
  constexpr std::int64_t kTenth = 100'000'000;
  ThreadTimes now;
  ASSERT_TRUE(WaitFor([&] {
    now = *ReadThreadTimes(pid, pid);
    const std::int64_t wall = (g_get_monotonic_time() - clock.started()) * 1000;
    switch (c.behaviour) {
      case Behaviour::kSpins:
        return now.ran_ns - before.ran_ns >= kTenth;
      case Behaviour::kWaitsItsTurn:
        return now.waited_ns - before.waited_ns >= 3 * kTenth;
      default:
        return wall >= kTenth;
    }
  }));
  const std::int64_t ran = now.ran_ns - before.ran_ns;
  const std::int64_t waited = now.waited_ns - before.waited_ns;
  const gint64 could_run_us = clock.ElapsedUs();
  const gint64 wall_us = g_get_monotonic_time() - clock.started();
  EXPECT_EQ(now.state, c.state);
  if (c.behaviour == Behaviour::kSleeps || c.behaviour == Behaviour::kStopped) {
    EXPECT_LT(ran, kTenth / 10) << "a thread off the processors ran";
  }
  if (c.counts) {
    EXPECT_TRUE(WaitFor([&] { return clock.ElapsedUs() >= kTenth / 1000; }))
        << "its time did not count: ran " << ran << " ns, waited " << waited << " ns";
  } else {
    EXPECT_LT(ran, waited / 4) << "the lowest priority ran as much as it waited";
    EXPECT_LE(could_run_us, std::max<gint64>(0, wall_us - waited / 1000)) << "its wait counted";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadTimesTest,
                         ::testing::Values(ThreadCase{"Spins", Behaviour::kSpins, 'R', true},
                                           ThreadCase{"Sleeps", Behaviour::kSleeps, 'S', true},
                                           ThreadCase{"Stopped", Behaviour::kStopped, 'T', true},
                                           ThreadCase{"WaitsItsTurn", Behaviour::kWaitsItsTurn, 'R',
                                                      false}),
                         [](const ::testing::TestParamInfo<ThreadCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(CouldRunClockTest, CountsTheThreadWithTheLeastAndTheWallClockWithoutAny) {
  const int cpu = OneProcessor();
  const pid_t hog = Child(true, cpu);
  const pid_t starved = Child(true, cpu, true);
  const pid_t asleep = Child(false);
  CouldRunClock both;
  both.Start({asleep, starved});
  CouldRunClock none;
  none.Start({});
  const auto waited = [&] {
    return ReadThreadTimes(starved, starved).value_or(ThreadTimes{}).waited_ns;
  };
  const std::int64_t waited_at_start = waited();
  EXPECT_TRUE(WaitFor([&] { return waited() - waited_at_start >= 300'000'000; }));
  const gint64 could_run = both.ElapsedUs();
  EXPECT_LE(could_run, g_get_monotonic_time() - both.started() - 300'000)
      << "the sleeping one's time was taken";
  EXPECT_GE(none.ElapsedUs(), could_run + 200'000) << "no thread: the wall clock";
  for (const pid_t pid : {hog, starved, asleep}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  const gint64 wall = g_get_monotonic_time() - both.started();
  EXPECT_GE(both.ElapsedUs(), wall) << "threads gone: the wall clock";
}

}  // namespace
}  // namespace tavern::testing
