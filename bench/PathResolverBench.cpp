// The path resolver's look-up of a name missing from its folder, as every
// stage start of the sample makes it for the seven character sheets the
// sample leaves out ("bmp\Character2.bmp"), in a folder holding the names of
// the sample's bmp folder:
//   - through NativePath, answered from the folder's kept listing;
//   - the plain scan of the folder for a name that matches but for letter
//     case, as each such look-up did before listings were kept: the reference;
//   - through a listing cache whose folders never count as settled, so that
//     each look-up stamps and lists the folder: what a folder changed within
//     the last two seconds costs;
//   - through NativePath for a name that exists, for scale.
// A kept listing is only trusted once its folder has been left alone for two
// seconds, so the bench waits that long after making its folder.
//
// And a loader's look-up of a name in another case in a big folder, read
// whole as every look-up outside item work reads it, in folders of 33000,
// 100000 and 300000 names:
//   - through NativePath: a folder of more than 65536 names is never kept,
//     and is read at every look-up;
//   - through a listing cache whose folders never count as settled: the
//     reading and its sorting alone;
//   - the plain scan of the folder for the name: the reference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "platform/FileStamp.h"
#include "platform/FolderListingCache.h"
#include "platform/PathResolver.h"
#include "support/ManyFiles.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A working folder whose bmp folder holds the names of the sample's (empty
// files and folders), settled before any look-up; removed at exit.
class cSampleNames {
 public:
  cSampleNames() {
    const fs::path bmp = m_Folder.Path() / "bmp";
    fs::create_directories(bmp);
    for (const auto& entry : fs::directory_iterator(fs::path(KESTROVA_GAME_DIR) / "bmp")) {
      if (entry.is_directory()) {
        fs::create_directories(bmp / entry.path().filename());
      } else {
        std::ofstream(bmp / entry.path().filename()) << "x";
      }
    }
    plat::sFileStamp stamp;
    while (plat::StampNativeFolder(bmp.string(), plat::RealTimeNs(), stamp) && !stamp.settled) ::usleep(100 * 1000);
  }

 private:
  testsupport::cTempFolder m_Folder{"kestrova_paths_bench", testsupport::cTempFolder::kMakeWorkingFolder};
};

void EnterSampleNames() { static cSampleNames names; }

constexpr const char* kMissingSheet = "bmp\\Character2.bmp";

// The scan each look-up of a missing name made: the whole folder, for the
// smallest name that matches but for ASCII case.
std::optional<std::string> ScanIgnoringCase(const fs::path& folder, std::string_view name) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  auto matches = [&](const std::string& entry) {
    if (entry.size() != name.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i) {
      if (fold(entry[i]) != fold(name[i])) return false;
    }
    return true;
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (matches(entry) && (!found || entry < *found)) found = std::move(entry);
  }
  return found;
}

void MissingName_NativePathKept(benchmark::State& state) {
  EnterSampleNames();
  for (auto _ : state) benchmark::DoNotOptimize(plat::NativePath(kMissingSheet));
}

void MissingName_PlainScanReference(benchmark::State& state) {
  EnterSampleNames();
  const fs::path folder = "./bmp";
  for (auto _ : state) benchmark::DoNotOptimize(ScanIgnoringCase(folder, "Character2.bmp"));
}

void MissingName_ListingNeverSettled(benchmark::State& state) {
  EnterSampleNames();
  plat::cFolderListingCache cache(plat::cFolderListingCache::kDefaultMaxFolders, [] { return std::int64_t{0}; });
  for (auto _ : state) {
    const auto listing = cache.Listing("./bmp");
    benchmark::DoNotOptimize(listing->Resolve("Character2.bmp"));
  }
}

void ExistingName_NativePath(benchmark::State& state) {
  EnterSampleNames();
  for (auto _ : state) benchmark::DoNotOptimize(plat::NativePath("bmp\\Character1.bmp"));
}

// A folder "crowd" of `names` names and "Title.bmp" in the working folder,
// made once for each size, settled before any look-up.
void EnterBigFolder(std::size_t names) {
  static testsupport::cTempFolder folders{"kestrova_big_folders"};
  const fs::path folder = folders.Path() / std::to_string(names);
  if (!fs::exists(folder)) {
    testsupport::MakeEmptyFiles(folder / "crowd", "Piece", names);
    std::ofstream(folder / "crowd" / "Title.bmp") << "x";
    plat::sFileStamp stamp;
    while (plat::StampNativeFolder((folder / "crowd").string(), plat::RealTimeNs(), stamp) && !stamp.settled) {
      ::usleep(100 * 1000);
    }
  }
  fs::current_path(folder);
}

void BigFolder_NativePath(benchmark::State& state) {
  EnterBigFolder(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(plat::NativePath("crowd\\TITLE.BMP"));
}

void BigFolder_ListingNeverSettled(benchmark::State& state) {
  EnterBigFolder(static_cast<std::size_t>(state.range(0)));
  plat::cFolderListingCache cache(plat::cFolderListingCache::kDefaultMaxFolders, [] { return std::int64_t{0}; });
  for (auto _ : state) {
    const auto listing = cache.Listing("./crowd");
    benchmark::DoNotOptimize(listing->Resolve("TITLE.BMP"));
  }
}

void BigFolder_PlainScanReference(benchmark::State& state) {
  EnterBigFolder(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ScanIgnoringCase("./crowd", "TITLE.BMP"));
}

}  // namespace

BENCHMARK(MissingName_NativePathKept);
BENCHMARK(MissingName_PlainScanReference);
BENCHMARK(MissingName_ListingNeverSettled);
BENCHMARK(ExistingName_NativePath);
BENCHMARK(BigFolder_NativePath)->ArgName("names")->Arg(33000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BigFolder_ListingNeverSettled)
    ->ArgName("names")
    ->Arg(33000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BigFolder_PlainScanReference)
    ->ArgName("names")
    ->Arg(33000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
