// Folder listings: which entry a name resolves to, and when a kept listing
// may answer for its folder.

#include "platform/FolderListing.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileStamp.h"
#include "platform/FolderListingCache.h"
#include "support/FolderTimes.h"
#include "support/ManyFiles.h"
#include "support/TempFolder.h"
#include "support/Utf8Text.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SameTime;
using testsupport::SetModifiedTime;
using testsupport::StatOf;

std::string ResolvedOrNone(const plat::cFolderListing& listing, std::string_view name) {
  const std::string* entry = listing.Resolve(name);
  return entry == nullptr ? "(none)" : *entry;
}

TEST(FolderListingTest, ResolvesTheExactNameElseTheSmallestMatchButForAsciiCase) {
  std::vector<std::string> names = {"README.TXT", "Readme.txt",       "readme.txt.bak",  "read",
                                    "Zeta",       "alpha",            "ALPHA_",          Utf8(u8"café.txt"),
                                    Utf8(u8"Ａ.txt"), Utf8(u8"表.bmp"), "Character1.bmp", "b"};
  struct Case {
    std::string name;
    std::string entry;
  };
  const Case cases[] = {
      // The exact name wins over a smaller spelling; otherwise the smallest answers.
      {"Readme.txt", "Readme.txt"},
      {"readme.txt", "README.TXT"},
      {"README.txt", "README.TXT"},
      // Names that share a beginning are told apart.
      {"readme.tx", "(none)"},
      {"READ", "read"},
      {"README.TXT.BAK", "readme.txt.bak"},
      // '_' sorts between the upper and the lower case letters.
      {"alpha_", "ALPHA_"},
      {"ALPHA", "alpha"},
      {"zeta", "Zeta"},
      // Only A-Z fold: accented and full-width letters keep their case.
      {Utf8(u8"CAFé.TXT"), Utf8(u8"café.txt")},
      {Utf8(u8"CAFÉ.TXT"), "(none)"},
      {Utf8(u8"Ａ.TXT"), Utf8(u8"Ａ.txt")},
      {Utf8(u8"ａ.txt"), "(none)"},
      {Utf8(u8"表.BMP"), Utf8(u8"表.bmp")},
      {"character2.bmp", "(none)"},
      {"", "(none)"},
  };
  // The answers must not depend on the order the folder listed its entries in.
  for (int order = 0; order < 2; ++order) {
    const plat::cFolderListing listing(names);
    for (const Case& c : cases) EXPECT_EQ(ResolvedOrNone(listing, c.name), c.entry) << c.name << " order " << order;
    std::reverse(names.begin(), names.end());
  }
  EXPECT_EQ(ResolvedOrNone(plat::cFolderListing({}), "a"), "(none)");
}

TEST(FolderListingTest, ReadsEveryKindOfEntryAndOnlyFolders) {
  testsupport::cTempFolder root("kestrova_listing");
  const fs::path folder = root.Path() / "bmp";
  fs::create_directories(folder / "Effect");
  std::ofstream(folder / "Character1.bmp") << "x";
  fs::create_symlink("Nowhere.bmp", folder / "Dangling.bmp");

  const auto listing = plat::cFolderListing::Read(folder.string());
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(ResolvedOrNone(*listing, "CHARACTER1.BMP"), "Character1.bmp");
  EXPECT_EQ(ResolvedOrNone(*listing, "effect"), "Effect");
  EXPECT_EQ(ResolvedOrNone(*listing, "dangling.bmp"), "Dangling.bmp");
  EXPECT_EQ(ResolvedOrNone(*listing, "."), "(none)");
  EXPECT_EQ(ResolvedOrNone(*listing, ".."), "(none)");

  plat::cFolderListingCache cache;
  for (const fs::path& notAFolder : {folder / "Missing", folder / "Character1.bmp"}) {
    EXPECT_EQ(plat::cFolderListing::Read(notAFolder.string()), nullptr) << notAFolder;
    EXPECT_EQ(cache.Listing(notAFolder.string()), nullptr) << notAFolder;
  }
}

void MakeFiles(const fs::path& folder, const std::string& prefix, std::size_t count, std::size_t length) {
  testsupport::MakeEmptyFiles(folder, prefix, count, length);
}

// The names of `folder` and their bytes.
std::pair<std::size_t, std::size_t> NamesOf(const fs::path& folder) {
  std::size_t names = 0, bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++names;
    bytes += entry.path().filename().string().size();
  }
  return {names, bytes};
}

// A folder is read whole, however many names it holds: one of more than
// 32768 names, and one of more than 1 MB of names, answer a name in another
// case.
TEST(FolderListingTest, AFolderIsReadWholeHoweverManyNamesItHolds) {
  for (const testsupport::sCrowdedFolder& crowd : testsupport::kCrowdedFolders) {
    SCOPED_TRACE(crowd.name);
    testsupport::cTempFolder root("kestrova_listing");
    const fs::path folder = root.Path() / "bmp";
    testsupport::MakeCrowdedFolder(folder, crowd);
    std::ofstream(folder / "Character1.bmp") << "x";
    const auto listing = plat::cFolderListing::Read(folder.string());
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(std::make_pair(listing->Size(), listing->NameBytes()), NamesOf(folder));
    EXPECT_EQ(ResolvedOrNone(*listing, "CHARACTER1.BMP"), "Character1.bmp");
  }
}

// Under a bound, a reading stops as soon as the bound refuses what it has
// read, a name past what it allowed at most, and answers nothing. Both
// sides: all the names, or all their bytes, read the folder whole; one less
// stops it. The bound may be asked again with no more than it allowed
// before.
TEST(FolderListingTest, AReadingUnderABoundStopsAsSoonAsTheBoundRefuses) {
  testsupport::cTempFolder root("kestrova_listing");
  const fs::path folder = root.Path() / "bmp";
  MakeFiles(folder, "p", 100, 0);
  std::ofstream(folder / "Character1.bmp") << "x";
  const auto [names, bytes] = NamesOf(folder);
  constexpr std::size_t kAny = ~std::size_t{0};
  struct sCase {
    const char* name;
    std::size_t names, bytes;  // allowed
    bool whole;
  };
  const sCase cases[] = {
      {"all the names", names, kAny, true},
      {"one name fewer", names - 1, kAny, false},
      {"all the bytes", kAny, bytes, true},
      {"one byte fewer", kAny, bytes - 1, false},
      {"nothing", 0, 0, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t mostAsked = 0;
    const plat::sBoundReading reading =
        plat::cFolderListing::ReadWhile(folder.string(), [&](std::size_t entries, std::size_t nameBytes) {
          mostAsked = std::max(mostAsked, entries);
          return entries <= c.names && nameBytes <= c.bytes;
        });
    EXPECT_EQ(reading.stopped, !c.whole);
    EXPECT_EQ(reading.listing != nullptr, c.whole);
    EXPECT_LE(mostAsked, std::min(c.names, names - 1) + 1);
    if (c.whole) {
      EXPECT_EQ(ResolvedOrNone(*reading.listing, "CHARACTER1.BMP"), "Character1.bmp");
    }
  }
  // A folder that cannot be listed is not stopped.
  const plat::sBoundReading missing =
      plat::cFolderListing::ReadWhile((folder / "Missing").string(), [](std::size_t, std::size_t) { return true; });
  EXPECT_EQ(missing.listing, nullptr);
  EXPECT_FALSE(missing.stopped);
}

constexpr std::int64_t kHourNs = std::int64_t{3600} * 1000 * 1000 * 1000;

// A clock an hour ahead, so that a folder made by the test counts as
// settled without the test waiting for it.
std::int64_t AnHourLater() { return plat::RealTimeNs() + kHourNs; }

// The file system stamps changes with a coarse clock: a change made within
// the same tick as the folder's last one could leave its times as they were.
// A settled stamp rules that out in the player, since it is two seconds old;
// a test that only pretends the time has passed must let the tick pass.
void WaitForTheFileClockToPass(const fs::path& folder) {
  const timespec last = StatOf(folder).st_ctim;
  const fs::path probe = folder.parent_path() / "clock_probe";
  for (;;) {
    std::ofstream(probe) << "x";
    const timespec now = StatOf(probe).st_ctim;
    if (now.tv_sec > last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec > last.tv_nsec)) break;
  }
  fs::remove(probe);
}

class FolderListingCacheTest : public testing::Test {
 protected:
  fs::path MakeFolder(const std::string& name, const std::vector<std::string>& files) {
    const fs::path folder = m_Root.Path() / name;
    fs::create_directories(folder);
    for (const std::string& file : files) std::ofstream(folder / file) << "x";
    return folder;
  }

  testsupport::cTempFolder m_Root{"kestrova_listings"};
};

TEST_F(FolderListingCacheTest, KeepsAListingOnlyWhenItsFolderWasLeftAlone) {
  const fs::path folder = MakeFolder("bmp", {"Character1.bmp"});
  plat::cFolderListingCache fresh;
  EXPECT_NE(fresh.Listing(folder.string()), fresh.Listing(folder.string()));
  EXPECT_EQ(fresh.Count(), 0u);

  // A modification time set back does not make a folder settled: its
  // status-change time is still now.
  SetModifiedTime(folder, {::time(nullptr) - 3600, 0});
  EXPECT_NE(fresh.Listing(folder.string()), fresh.Listing(folder.string()));

  plat::cFolderListingCache settled(plat::cFolderListingCache::kDefaultMaxFolders, AnHourLater);
  const auto first = settled.Listing(folder.string());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(settled.Listing(folder.string()), first);
  EXPECT_EQ(settled.Count(), 1u);
}

// Each change is made after the folder was listed under a settled stamp, and
// made again with the folder's modification time put back as it was.
TEST_F(FolderListingCacheTest, SeesEveryChangeToAKeptFolder) {
  struct Case {
    const char* change;
    std::function<void(const fs::path&)> make;
    std::string name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"create", [](const fs::path& f) { std::ofstream(f / "Character2.bmp") << "x"; }, "CHARACTER2.BMP", "(none)",
       "Character2.bmp"},
      {"remove", [](const fs::path& f) { fs::remove(f / "Character1.bmp"); }, "character1.bmp", "Character1.bmp",
       "(none)"},
      {"rename", [](const fs::path& f) { fs::rename(f / "Character1.bmp", f / "Character2.bmp"); },
       "character2.bmp", "(none)", "Character2.bmp"},
      {"rename to another case",
       [](const fs::path& f) { fs::rename(f / "Character1.bmp", f / "CHARACTER1.BMP"); }, "character1.bmp",
       "Character1.bmp", "CHARACTER1.BMP"},
      {"another folder in its place",
       [](const fs::path& f) {
         fs::rename(f, f.string() + ".old");
         fs::create_directories(f);
         std::ofstream(f / "character1.BMP") << "x";
       },
       "character1.bmp", "Character1.bmp", "character1.BMP"},
  };
  int made = 0;
  for (const Case& c : cases) {
    for (const bool putTimeBack : {false, true}) {
      const fs::path folder = MakeFolder("bmp" + std::to_string(made++), {"Character1.bmp", "Title.bmp"});
      const timespec modified = StatOf(folder).st_mtim;
      WaitForTheFileClockToPass(folder);
      plat::cFolderListingCache cache(plat::cFolderListingCache::kDefaultMaxFolders, AnHourLater);
      const auto before = cache.Listing(folder.string());
      ASSERT_NE(before, nullptr);
      ASSERT_EQ(cache.Listing(folder.string()), before) << "the listing was not kept";
      EXPECT_EQ(ResolvedOrNone(*before, c.name), c.before) << c.change;

      c.make(folder);
      if (putTimeBack) {
        SetModifiedTime(folder, modified);
        ASSERT_TRUE(SameTime(StatOf(folder).st_mtim, modified));
      }
      const auto after = cache.Listing(folder.string());
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(ResolvedOrNone(*after, c.name), c.after) << c.change << (putTimeBack ? ", time put back" : "");
    }
  }
}

// Links can make one big folder many paths, each kept apart: the kept names
// are bounded in number and in bytes too, and a folder larger than the bound
// alone is not kept, drops no other, and answers each time it is read.
TEST_F(FolderListingCacheTest, KeepsNoMoreNamesThanItsBound) {
  struct sCase {
    const char* name;
    std::size_t third;  // files in each of three folders, just over a third of the bound
    std::size_t tooLarge, length;
  };
  const sCase cases[] = {
      {"names", plat::cFolderListingCache::kMaxEntries / 3 + 1, plat::cFolderListingCache::kMaxEntries + 1, 0},
      {"bytes", (plat::cFolderListingCache::kMaxNameBytes / 3 + 1) / 255 + 1,
       plat::cFolderListingCache::kMaxNameBytes / 255 + 1, 255},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> folders;
    for (const char* name : {"a", "b", "c"}) {
      folders.push_back(MakeFolder(std::string(c.name) + "/" + name, {}));
      MakeFiles(folders.back(), name, c.third, c.length);
    }
    const fs::path tooLarge = MakeFolder(std::string(c.name) + "/d", {});
    MakeFiles(tooLarge, "d", c.tooLarge, c.length);
    plat::cFolderListingCache cache(32, AnHourLater);
    const auto listedA = cache.Listing(folders[0].string());
    cache.Listing(folders[1].string());
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Listing(folders[0].string()), listedA);
    cache.Listing(folders[2].string());
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Listing(folders[0].string()), listedA);
    const auto large = cache.Listing(tooLarge.string());
    ASSERT_NE(large, nullptr);
    std::string first = "d0";
    first.resize(std::max<std::size_t>(c.length, first.size()), 'x');
    EXPECT_EQ(ResolvedOrNone(*large, "D" + first.substr(1)), first);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Listing(folders[0].string()), listedA);
    EXPECT_NE(cache.Listing(tooLarge.string()), cache.Listing(tooLarge.string()));
  }
}

// A kept listing stops under a bound as a reading of its folder does, and
// stays kept.
TEST_F(FolderListingCacheTest, AKeptListingStopsUnderABoundAsAReadingDoes) {
  const fs::path folder = MakeFolder("bmp", {"Character1.bmp"});
  MakeFiles(folder, "p", 100, 0);
  WaitForTheFileClockToPass(folder);
  plat::cFolderListingCache cache(plat::cFolderListingCache::kDefaultMaxFolders, AnHourLater);
  const auto kept = cache.Listing(folder.string());
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(cache.Listing(folder.string()), kept) << "the listing was not kept";
  for (const std::size_t allowed : {kept->Size(), kept->Size() - 1, std::size_t{0}}) {
    SCOPED_TRACE(allowed);
    const auto bound = [&](std::size_t entries, std::size_t) { return entries <= allowed; };
    const plat::sBoundReading fromKept = cache.ListingWhile(folder.string(), bound);
    const plat::sBoundReading fromFolder = plat::cFolderListing::ReadWhile(folder.string(), bound);
    EXPECT_EQ(fromKept.stopped, allowed < kept->Size());
    EXPECT_EQ(fromFolder.stopped, fromKept.stopped);
    EXPECT_EQ(fromKept.listing, fromKept.stopped ? nullptr : kept);
  }
  EXPECT_EQ(cache.Listing(folder.string()), kept);
}

TEST_F(FolderListingCacheTest, DropsTheLeastRecentlyUsedFolderPastItsBound) {
  const fs::path a = MakeFolder("a", {"a.bmp"});
  const fs::path b = MakeFolder("b", {"b.bmp"});
  const fs::path c = MakeFolder("c", {"c.bmp"});
  plat::cFolderListingCache cache(2, AnHourLater);
  const auto listedA = cache.Listing(a.string());
  const auto listedB = cache.Listing(b.string());
  EXPECT_EQ(cache.Listing(a.string()), listedA);
  cache.Listing(c.string());
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.Listing(a.string()), listedA);
  EXPECT_NE(cache.Listing(b.string()), listedB);
}

// Under the thread sanitizer this shows any look-up that is not guarded; the
// bound of two for three folders keeps the threads dropping and keeping.
TEST_F(FolderListingCacheTest, AnswersLookUpsFromSeveralThreadsAtOnce) {
  const std::vector<fs::path> folders = {MakeFolder("a", {"a.bmp"}), MakeFolder("b", {"b.bmp"}),
                                         MakeFolder("c", {"c.bmp"})};
  plat::cFolderListingCache cache(2, AnHourLater);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::size_t which = static_cast<std::size_t>(t + i) % folders.size();
        const auto listing = cache.Listing(folders[which].string());
        const std::string expected = std::string(1, static_cast<char>('a' + which)) + ".bmp";
        const std::string asked = std::string(1, static_cast<char>('A' + which)) + ".BMP";
        if (listing == nullptr || ResolvedOrNone(*listing, asked) != expected) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(cache.Count(), 2u);
}

}  // namespace
