// The platform tells the core when the machine is short of memory: from
// the kernel's pressure stall information where a trigger can be armed,
// else from the memory available; again every few seconds while it stays
// short, never more often, and once when it has been quiet a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/case_name.h"
#include "gtk/memory_pressure/available_memory.h"
#include "gtk/memory_pressure/memory_pressure_watch.h"
#include "gtk/memory_stall.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

using gtk::MemoryFigures;
using gtk::MemoryPressureWatch;

std::string MemInfo(int64_t total_kib, int64_t available_kib) {
  return "MemTotal:       " + std::to_string(total_kib) +
         " kB\nMemFree:          123456 kB\nMemAvailable:   " + std::to_string(available_kib) +
         " kB\nBuffers:           2048 kB\n";
}

struct ShortCase {
  std::string name;
  std::string meminfo;
  std::optional<bool> short_of_memory;  // nullopt: not read
};

class AvailableMemory : public ::testing::TestWithParam<ShortCase> {};

TEST_P(AvailableMemory, IsShortUnderATwentiethOfAllOrUnder256MiB) {
  const std::optional<MemoryFigures> figures = gtk::ParseMemInfo(GetParam().meminfo);
  ASSERT_EQ(figures.has_value(), GetParam().short_of_memory.has_value());
  if (figures) {
    EXPECT_EQ(gtk::ShortOfMemory(*figures), *GetParam().short_of_memory);
  }
}

constexpr int64_t kGiB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Figures, AvailableMemory,
    ::testing::Values(ShortCase{"BigMachinePlenty", MemInfo(24 * kGiB, 2 * kGiB), false},
                      ShortCase{"BigMachineShort", MemInfo(24 * kGiB, kGiB), true},
                      ShortCase{"SmallMachinePlenty", MemInfo(2 * kGiB, 300 * 1024), false},
                      ShortCase{"SmallMachineUnderTheFloor", MemInfo(2 * kGiB, 200 * 1024), true},
                      ShortCase{"NoAvailableLine", "MemTotal: 2048 kB\nMemFree: 1024 kB\n",
                                std::nullopt},
                      ShortCase{"Garbage", "MemTotal: lots\nMemAvailable: some\n", std::nullopt}),
    CaseName());

// What the watch reported, with when (g_get_monotonic_time, in ms).
struct Reports {
  std::vector<std::pair<bool, gint64>> heard;
  std::function<void(bool)> Hear() {
    return [this](bool short_of_memory) {
      heard.emplace_back(short_of_memory, g_get_monotonic_time() / 1000);
    };
  }
  int ShortOnes() const {
    return static_cast<int>(
        std::count_if(heard.begin(), heard.end(), [](auto& r) { return r.first; }));
  }
  bool Gone() const { return !heard.empty() && !heard.back().first; }
  // The least time between two reports that memory is short.
  gint64 ClosestShortOnes() const {
    gint64 closest = INT64_MAX;
    for (size_t k = 1; k < heard.size(); ++k) {
      if (heard[k].first && heard[k - 1].first) {
        closest = std::min(closest, heard[k].second - heard[k - 1].second);
      }
    }
    return closest;
  }
};

void WriteFileAtomically(const std::string& path, const std::string& text) {
  std::ofstream(path + ".new") << text;
  std::filesystem::rename(path + ".new", path);
}

TEST(PlatformMemoryPressure, WithoutTheKernelsPressureTheMemoryAvailableIsRead) {
  const std::string meminfo = std::filesystem::temp_directory_path() / "tavern-meminfo";
  WriteFileAtomically(meminfo, MemInfo(8 * kGiB, 4 * kGiB));
  Reports reports;
  MemoryPressureWatch watch({.pressure_file = "/nonexistent/memory.pressure",
                             .meminfo_file = meminfo,
                             .read_every_ms = 20,
                             .report_every_ms = 300,
                             .quiet_ms = 1000},
                            reports.Hear());
  EXPECT_FALSE(watch.watches_pressure());

  WriteFileAtomically(meminfo, MemInfo(8 * kGiB, 100 * 1024));
  ASSERT_TRUE(WaitFor([&] { return reports.ShortOnes() >= 4; }));
  EXPECT_FALSE(reports.Gone());
  EXPECT_GE(reports.ClosestShortOnes(), 300) << "read every 20 ms, reported at most every 300";

  WriteFileAtomically(meminfo, MemInfo(8 * kGiB, 4 * kGiB));
  ASSERT_TRUE(WaitFor([&] { return reports.Gone(); }));
  const gint64 gone_at = reports.heard.back().second;
  const gint64 last_short = reports.heard[reports.heard.size() - 2].second;
  EXPECT_GE(gone_at - last_short, 1000) << "no longer short only after a quiet second";
  std::filesystem::remove(meminfo);
}

TEST(PlatformMemoryPressure, TheKernelsPressureIsHeardAndItsEndAfterAQuietWhile) {
  // Made first and gone last: empty by then.
  OwnCgroup cgroup;
  PageCacheThrasher thrasher;
  if (!thrasher.usable()) GTEST_SKIP() << "no file on disk in /var/tmp to thrash";
  const pid_t pid = thrasher.Start();
  ASSERT_GT(pid, 0);
  // Without a cgroup of its own, the test watches the whole machine.
  const std::string pressure_file =
      cgroup.Take(pid) ? cgroup.pressure_file() : "/proc/pressure/memory";
  Reports reports;
  // A low threshold: the thrasher's waits shrink on a busy processor. The
  // kernel's events come every 2 to 4 s while they last: a quiet while
  // longer than that.
  MemoryPressureWatch watch({.pressure_file = pressure_file,
                             .trigger = "some 50000 2000000",
                             .meminfo_file = "/nonexistent/meminfo",
                             .report_every_ms = 3000,
                             .quiet_ms = 6000},
                            reports.Hear());
  if (!watch.watches_pressure()) {
    GTEST_SKIP() << "no trigger on " << pressure_file << ": a kernel before 6.5, or without PSI";
  }
  RecordProperty("pressure_file", pressure_file);
  ASSERT_TRUE(WaitFor([&] { return reports.ShortOnes() >= 2; }, std::chrono::seconds(90)))
      << "reports heard: " << reports.heard.size();
  EXPECT_GE(reports.ClosestShortOnes(), 3000);
  thrasher.Stop();
  ASSERT_TRUE(WaitFor([&] { return reports.Gone(); }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tavern::testing
