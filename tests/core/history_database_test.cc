// The history's file: rows kept from run to run, private, written on the
// database's thread; a file that cannot be read set aside; and the program
// finding the pages of its last run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/history_on_disk.h"
#include "core/program_fixture.h"
#include "storage/history_database.h"

namespace tavern {
namespace {

// Opens the file as a new database and calls Flush before TakeRows, whose optional value()
// unwraps. Rows are sorted by address because the tests check contents, not the order the database
// gives.
std::vector<HistoryRow> RowsOf(const std::string& path) {
  HistoryDatabase database(path);
  database.Flush();
  std::vector<HistoryRow> rows = database.TakeRows().value();
  std::sort(rows.begin(), rows.end(),
            [](const HistoryRow& a, const HistoryRow& b) { return a.address < b.address; });
  return rows;
}

// Gives -1 when stat fails, so a missing file fails the mode checks; only the permission bits are
// kept.
int ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

class HistoryDatabaseTest : public ::testing::Test {
 protected:
  HistoryDatabaseTest() {
    // mkdtemp fills in the XXXXXX in place; the history path lies two folders down that do not
    // exist yet, so the database must make them.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavern-history-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    path_ = folder_ + "/data/tavern-browser/history.sqlite";
  }
  ~HistoryDatabaseTest() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  std::string path_;
};

TEST_F(HistoryDatabaseTest, RowsPutAreReadAtTheNextStartPrivately) {
  {
    HistoryDatabase database(path_);
    database.Put({"http://guild.example.org/", "公会", 1, 100});
    database.Put({"http://guild.example.org/wiki", "Wiki", 3, 200});
    // The later row of an address replaces the one before.
    database.Put({"http://guild.example.org/", "公会首页", 2, 300});
  }
  // One row per address: the later put's title, third field and time win.
  EXPECT_EQ(RowsOf(path_),
            (std::vector<HistoryRow>{{"http://guild.example.org/", "公会首页", 2, 300},
                                     {"http://guild.example.org/wiki", "Wiki", 3, 200}}));
  EXPECT_EQ(ModeOf(path_), 0600);
  // The folder the database made is private to the owner too.
  EXPECT_EQ(ModeOf(folder_ + "/data/tavern-browser"), 0700);
}

TEST_F(HistoryDatabaseTest, ThePagesLeastRecentlyVisitedBeyondTheMostGoAtTheStart) {
  {
    HistoryDatabase database(path_);
    // Visited in turn, the first oldest; two more than the history keeps.
    for (int k = 0; k < HistoryDatabase::kMostPages + 2; ++k) {
      database.Put({"http://guild.example.org/" + std::to_string(k), "", 1, 1000 + k});
    }
  }
  const std::vector<HistoryRow> rows = RowsOf(path_);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(HistoryDatabase::kMostPages));
  for (const HistoryRow& row : rows) {
    EXPECT_GE(row.last_visit, 1002) << row.address << " was among the oldest";
  }
  // The file itself holds no more than it gave.
  EXPECT_EQ(RowsOf(path_).size(), static_cast<std::size_t>(HistoryDatabase::kMostPages));
}

TEST_F(HistoryDatabaseTest, AFileThatIsNoHistoryIsSetAsideAndANewOneStarts) {
  struct Broken {
    std::string name;
    std::string bytes;
  };
  // The second case begins with SQLite's 16-byte header, followed by bytes that are no database.
  for (const Broken& broken :
       {Broken{"text", "not a database at all\n"},
        Broken{"header only", std::string("SQLite format 3\0", 16) + std::string(200, '\xff')}}) {
    // Starting each pass from an empty data folder keeps the last pass's ".broken" file out of
    // this one.
    std::filesystem::remove_all(folder_ + "/data");
    std::filesystem::create_directories(folder_ + "/data/tavern-browser");
    std::ofstream(path_, std::ios::binary) << broken.bytes;
    {
      HistoryDatabase database(path_);
      database.Flush();
      // A file that is no history gives no rows, and the Put after it goes into a new file.
      EXPECT_EQ(database.TakeRows()->size(), 0u) << broken.name;
      database.Put({"http://guild.example.org/", "公会", 1, 100});
    }
    std::ifstream aside(path_ + ".broken", std::ios::binary);
    // The original bytes are kept unchanged beside the new file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), broken.bytes) << broken.name;
    EXPECT_EQ(RowsOf(path_).size(), 1u) << broken.name;
  }
}

TEST_F(HistoryDatabaseTest, APageDamagedInsideIsFoundAtTheStart) {
  {
    HistoryDatabase database(path_);
    // 2000 rows make the file big enough that its middle lies far from the header.
    for (int i = 0; i < 2000; ++i) {
      database.Put({"http://guild.example.org/thread/" + std::to_string(i), "帖子", 1, i});
    }
  }
  // The middle of the file overwritten: the header still reads as SQLite's.
  {
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path_) / 2));
    file << std::string(8192, '\x5a');
  }
  // The damaged file gives no rows and is set aside like the ones above.
  EXPECT_EQ(RowsOf(path_).size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(path_ + ".broken"));
}

using HistoryAcrossRunsTest = ProgramTest;

TEST_F(HistoryAcrossRunsTest, TheNextRunOffersThePagesOfThisOne) {
  // Set before Start so this run's history goes under the run directory.
  platform_.user_data_directory = run_directory() + "/data";
  Start();
  OpenTyped("http://guild.example.org/forum");
  platform_.RaiseLoadCommitted(boxes().at(boxes().size()), "http://guild.example.org/forum");
  platform_.RaiseTitle(boxes().at(boxes().size()), "公会论坛");
  // The exit routines write what waits.
  ASSERT_EQ(ExitCodeOf([&] { platform_.Exit(0); }), 0);
  const std::string path = platform_.user_data_directory + "/" + kHistoryFileName;
  EXPECT_EQ(ModeOf(path), 0600);

  fake::FakePlatform next_platform(run_directory());
  // The next program reads the same data folder.
  next_platform.user_data_directory = platform_.user_data_directory;
  Program next(next_platform);
  next.Start();
  // The history is read on its own thread: the list shows once it is in.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Retypes the same text until suggestions show or 30 seconds pass; clearing first keeps the box
  // from holding the text twice.
  while (!next_platform.AddressBox().SuggestionsShown() &&
         std::chrono::steady_clock::now() < deadline) {
    next_platform.AddressBox().text_.clear();
    next_platform.TypeText(next_platform.main_window(), kAddressBoxName, "论坛");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(next_platform.AddressBox().SuggestionsShown());
  // One suggestion, title first then address, taken from the first run's committed load and title.
  EXPECT_EQ(next_platform.AddressBox().suggestions,
            (std::vector<Suggestion>{{"公会论坛", "http://guild.example.org/forum"}}));
}

}  // namespace
}  // namespace tavern
