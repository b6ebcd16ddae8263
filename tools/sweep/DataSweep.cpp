// kestrova4-sweep: plays the sample game with one 32-bit word of one data
// file changed at a time, and reports every run the sanitizers stop and
// every run that hangs.
//
// Each data file the player reads (the working folder's data/ copy of the
// sample, the story slot a game of the sample saves) is played through a key
// script that reaches it: the title, the world map and a stage, or a stage
// test-played up to its restart. Every aligned word of the file is set in
// turn to 0x7fffffff, 0x80000000 and 0xffffffff.
//
// Run it whole, under the ASan+UBSan build, with one command:
//   tools/sweep/run-sweep -j 6
// which builds build-asan's kestrova4-sweep and runs it on build-asan/game;
// options after the script's own go to the program:
//   --only A,B      only the files whose path holds one of these texts
//                   (--only System.dat,stg4/c01)
//   --stride N      every Nth word only (a quick look; the default is 1)
//   --first N --count M   words N.. N+M-1 of each file only
//   --frame-limit S a frame, or the load before the first one, taking more
//                   than S seconds is a hang (default 20; a frame takes ms)
//   --out DIR       the work folders and the findings (default /tmp/kestrova-sweep)
//   --cases FILE    only the runs FILE names ("data/System.dat 484 0x7fffffff"
//                   a line): tools/sweep/found.txt holds every run that found
//                   something, the regression table the tests run
//   --list          print the files, their words and key scripts, run nothing
// The summary at the end gives the files, words and runs, the time, and each
// finding once (keyed by its sanitizer report's location, or for a hang the
// innermost project frame), with the first run that showed it and how many
// did; findings.txt in the out folder holds their full reports. The exit
// status is 1 when anything was found.
//
// Speed: the program forks one worker per -j, each with its own copy of the
// game folder; a worker forks a child per run, so a run pays no exec, no
// dynamic linking and no sanitizer start-up. The worker writes the changed
// file before the fork and puts back the file and whatever the run wrote
// (saves, reports) after it. The workers never run the player themselves: a
// run leaves threads running, and a child forked from such a process could
// inherit a lock another thread held. A worker waits while its child runs,
// so -j N keeps about N cores busy.

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

// <chrono> cannot be built with the project's execution character set.
double NowSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// How a data file is reached: the key script, the frames it needs and the
// stage test-played (empty: the player starts on its title).
struct sRoute {
  const char* keys;
  std::int64_t frames;
  const char* stage;
};

constexpr sRoute kStoryRoute{"story.keys", 250, ""};
constexpr sRoute kContinueRoute{"continue.keys", 250, ""};
constexpr sRoute kFirstStageRoute{"stage.keys", 130, "data\\stg4\\c01-1.stg4_781"};

struct sTarget {
  std::string file;  // relative to the game folder, with '/'
  sRoute route;
  std::string stage;  // the stage test-played; empty: the player starts on its title
  std::size_t words = 0;
};

constexpr std::uint32_t kValues[] = {0x7fffffffu, 0x80000000u, 0xffffffffu};
constexpr int kValueCount = 3;

struct sOptions {
  std::string game;  // the built game folder (build-asan/game)
  std::string keysDir;
  std::string saveKeys;  // the sample's whole game, which saves a story slot on the way
  std::string out = "/tmp/kestrova-sweep";
  std::string only;
  std::string cases;  // --cases: only the runs this file names
  int jobs = 1;
  std::size_t stride = 1;
  std::size_t first = 0;
  std::size_t count = SIZE_MAX;
  int frameLimit = 20;
  bool list = false;
};

// What one run left behind.
struct sFinding {
  std::string key;     // where: the sanitizer's location or the hang's frame
  std::string file;
  std::size_t offset = 0;
  std::uint32_t value = 0;
  std::string report;  // the run's report, trimmed
};

bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------
// The run in the child.

std::atomic<std::int64_t> g_ChildFrame{-1};
int g_FrameLimit = 20;

void OnHang(int) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "SWEEP-HANG: no progress for %d s at frame %lld\n", g_FrameLimit,
                              static_cast<long long>(g_ChildFrame.load()));
  if (n > 0) (void)!::write(2, line, static_cast<std::size_t>(n));
  // Where it hangs; not safe in a signal handler in general, but the run is
  // thrown away either way.
  __sanitizer_print_stack_trace();
  ::_exit(124);
}

[[noreturn]] void RunChild(const fs::path& folder, const sRoute& route, const std::string& stage,
                           const std::string& keys, const fs::path& log) {
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ::dup2(fd, 2);
    ::dup2(fd, 1);
    ::close(fd);
  }
  ::signal(SIGALRM, OnHang);
  ::alarm(static_cast<unsigned>(g_FrameLimit));
  runner::sRunOptions options;
  options.dir = folder.string();
  options.stage = stage;
  options.keys = keys;
  options.frames = route.frames;
  options.onFrame = [](std::int64_t frame) {
    g_ChildFrame.store(frame);
    ::alarm(static_cast<unsigned>(g_FrameLimit));
  };
  std::string error;
  const int result = runner::RunHeadless(options, error);
  ::alarm(0);
  // A file the player refuses stops the run with its reason: that is the
  // sound behaviour, not a finding.
  std::fprintf(stderr, "SWEEP-END: result %d at frame %lld %s\n", result,
               static_cast<long long>(g_ChildFrame.load()), error.c_str());
  std::fflush(nullptr);
  ::_exit(0);
}

// ---------------------------------------------------------------------------
// A report's key: UBSan's "file:line:col: runtime error: what", ASan's first
// frame in the project's own code, a hang's innermost project frame.

std::string ShortPath(const std::string& text) {
  for (const char* root : {"/src/", "/tools/", "/tests/"}) {
    const std::size_t at = text.find(root);
    if (at != std::string::npos) return text.substr(at + 1);
  }
  return text;
}

std::string FirstProjectFrame(const std::vector<std::string>& lines, std::size_t from) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find("    #") != 0 || line.find("/src/") == std::string::npos ||
        line.find("libsanitizer") != std::string::npos) {
      continue;
    }
    const std::size_t in = line.find(" in ");
    std::string where = ShortPath(line.substr(line.find("/src/")));
    std::string function = in == std::string::npos ? "" : line.substr(in + 4, line.find("/src/") - in - 5);
    const std::size_t paren = function.find('(');
    if (paren != std::string::npos) function.resize(paren);
    return where + " " + function;
  }
  return "(no project frame)";
}

bool KeyOf(const std::string& log, std::string& key) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t ub = line.find(": runtime error: ");
    if (ub != std::string::npos) {
      std::string what = line.substr(ub + 17);
      // The values differ from run to run; the kind of fault does not.
      std::size_t end = what.size();
      for (const char* cut : {" of ", " cannot ", " is outside", " by ", ": "}) {
        const std::size_t at = what.find(cut);
        if (at != std::string::npos && at > 0) end = std::min(end, at);
      }
      what.resize(end);
      key = ShortPath(line.substr(0, ub)) + " " + what;
      return true;
    }
    if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
        line.find("ERROR: LeakSanitizer") != std::string::npos) {
      std::string what = line.substr(line.find("ERROR: ") + 7);
      const std::size_t on = what.find(" on ");
      if (on != std::string::npos) what.resize(on);
      key = FirstProjectFrame(lines, i + 1) + " " + what;
      return true;
    }
    if (line.rfind("SWEEP-HANG", 0) == 0) {
      key = FirstProjectFrame(lines, i + 1) + " hang";
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// The worker: its own game folder, runs taken from a counter shared by all.

struct sShared {
  std::atomic<std::uint64_t> next;
  std::atomic<std::uint64_t> done;
};

// The folder's files with their sizes and times, to put back what a run
// wrote.
using tManifest = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

tManifest TakeManifest(const fs::path& root) {
  tManifest manifest;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    manifest[fs::relative(entry.path(), root).string()] = {entry.file_size(), entry.last_write_time()};
  }
  return manifest;
}

void PutBack(const fs::path& root, const fs::path& pristine, const tManifest& manifest) {
  std::vector<fs::path> extra;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), root).string();
    const auto it = manifest.find(name);
    if (it == manifest.end()) {
      extra.push_back(entry.path());
    } else if (it->second.first != entry.file_size() || it->second.second != entry.last_write_time()) {
      fs::copy_file(pristine / name, entry.path(), fs::copy_options::overwrite_existing);
      fs::last_write_time(entry.path(), it->second.second);
    }
  }
  for (const fs::path& path : extra) fs::remove(path);
}

struct sJob {
  std::size_t target;
  std::size_t word;
  int value;
};

// The runs a --cases file names, one a line: the file (as the summary names
// it, data/System.dat), the byte offset and the value in hex; '#' starts a
// comment. A line naming a file that is not swept or a word past its end is
// refused.
bool ReadCases(const std::vector<sTarget>& targets, const std::string& path, std::vector<sJob>& jobs) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "kestrova4-sweep: cannot read %s\n", path.c_str());
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string file, value;
    std::size_t offset = 0;
    if (!(fields >> file)) continue;
    fields >> offset >> value;
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const sTarget& t) { return t.file == file; });
    const std::uint32_t bits = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
    const auto known = std::find(std::begin(kValues), std::end(kValues), bits);
    if (target == targets.end() || offset % 4 != 0 || offset / 4 >= target->words || known == std::end(kValues)) {
      std::fprintf(stderr, "kestrova4-sweep: %s line %d: no such file, word or value\n", path.c_str(), number);
      return false;
    }
    jobs.push_back({static_cast<std::size_t>(target - targets.begin()), offset / 4,
                    static_cast<int>(known - std::begin(kValues))});
  }
  return true;
}

std::vector<sJob> MakeJobs(const std::vector<sTarget>& targets, const sOptions& options) {
  std::vector<sJob> jobs;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const std::size_t end = options.count == SIZE_MAX ? targets[t].words
                                                      : std::min(targets[t].words, options.first + options.count);
    for (std::size_t w = options.first; w < end; w += options.stride) {
      for (int v = 0; v < kValueCount; ++v) jobs.push_back({t, w, v});
    }
  }
  return jobs;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

// One run; true with the finding when the sanitizers or the watchdog stopped it.
bool RunOne(const fs::path& folder, const sTarget& target, const std::string& original, const sJob& job,
            const sOptions& options, sFinding& finding) {
  std::string bytes = original;
  const std::uint32_t value = kValues[job.value];
  std::memcpy(&bytes[job.word * 4], &value, 4);
  const fs::path file = folder / target.file;
  WriteFile(file, bytes);
  const fs::path log = folder.parent_path() / (folder.filename().string() + ".log");
  const std::string keys = (fs::path(options.keysDir) / target.route.keys).string();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) RunChild(folder, target.route, target.stage, keys, log);
  int status = 0;
  ::waitpid(child, &status, 0);
  WriteFile(file, original);
  std::string text;
  ReadFile(log, text);
  std::string key;
  bool found = KeyOf(text, key);
  if (!found && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    // Stopped some other way (a signal the sanitizers did not catch).
    found = true;
    key = "(run ended by status " + std::to_string(status) + ")";
  }
  if (!found) return false;
  finding.key = key;
  finding.file = target.file;
  finding.offset = job.word * 4;
  finding.value = value;
  finding.report = text.substr(0, 6000);
  return true;
}

void Work(int index, const std::vector<sTarget>& targets, const std::vector<sJob>& jobs, sShared* shared,
          const fs::path& base, const sOptions& options) {
  const fs::path folder = fs::path(options.out) / ("w" + std::to_string(index));
  fs::remove_all(folder);
  fs::copy(base, folder, fs::copy_options::recursive);
  const tManifest manifest = TakeManifest(folder);
  std::vector<std::string> originals(targets.size());
  for (std::size_t t = 0; t < targets.size(); ++t) ReadFile(base / targets[t].file, originals[t]);
  std::FILE* results = std::fopen((fs::path(options.out) / ("w" + std::to_string(index) + ".found")).c_str(), "wb");
  for (;;) {
    const std::uint64_t next = shared->next.fetch_add(1);
    if (next >= jobs.size()) break;
    const sJob& job = jobs[next];
    sFinding finding;
    if (RunOne(folder, targets[job.target], originals[job.target], job, options, finding)) {
      std::fprintf(results, "KEY %s\nFILE %s\nOFFSET %zu\nVALUE %s\nREPORT\n%s\nEND\n", finding.key.c_str(),
                   finding.file.c_str(), finding.offset, Hex(finding.value).c_str(), finding.report.c_str());
      std::fflush(results);
    }
    PutBack(folder, base, manifest);
    shared->done.fetch_add(1);
  }
  std::fclose(results);
}

// ---------------------------------------------------------------------------
// The base folder: the built game with data/ made by a first start and a
// story slot saved by a game played up to the map menu's save.

bool PlayInChild(const fs::path& folder, const std::string& keys, std::int64_t frames, const fs::path& log) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    RunChild(folder, sRoute{"", frames, ""}, "", keys, log);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --only's comma-separated texts; a file is chosen when its path holds one.
bool Chosen(const std::string& file, const std::string& only) {
  if (only.empty()) return true;
  std::istringstream in(only);
  for (std::string text; std::getline(in, text, ',');) {
    if (!text.empty() && file.find(text) != std::string::npos) return true;
  }
  return false;
}

constexpr const char* kStorySlot = "user_data/story/Story01.dat";

// The sample's whole game has saved its story slot by this frame.
constexpr std::int64_t kSaveFrames = 2075;

bool MakeBase(const sOptions& options, fs::path& base) {
  base = fs::path(options.out) / "base";
  fs::remove_all(base);
  fs::create_directories(base);
  for (const auto& entry : fs::directory_iterator(options.game)) {
    if (entry.path().filename() == "data" || entry.path().filename() == "user_data") continue;
    if (entry.is_regular_file() && entry.path().extension() != ".bmp" && entry.path().extension() != ".ini") continue;
    fs::copy(entry.path(), base / entry.path().filename(), fs::copy_options::recursive);
  }
  const fs::path log = fs::path(options.out) / "base.log";
  // The first start copies default/ to data/ (its question answered yes);
  // the sample's whole game, up to just after the map menu's save, writes
  // the first story slot when it is swept.
  if (!PlayInChild(base, "", 2, log)) return false;
  if (!Chosen(kStorySlot, options.only)) return true;
  if (!PlayInChild(base, options.saveKeys, kSaveFrames, log)) return false;
  if (!fs::exists(base / kStorySlot)) {
    std::fprintf(stderr, "kestrova4-sweep: the sample game saved no story slot\n");
    return false;
  }
  for (const char* left : {"Report_Game.txt", "EC_Game.txt"}) fs::remove(base / left);
  return true;
}


std::vector<sTarget> Targets(const fs::path& base, const sOptions& options) {
  std::vector<sTarget> targets;
  auto add = [&](const std::string& file, const sRoute& route) {
    if (!Chosen(file, options.only)) return;
    sTarget target{file, route, route.stage, fs::file_size(base / file) / 4};
    targets.push_back(target);
  };
  add("data/System.dat", kStoryRoute);
  add("data/WorldMap.dat", kStoryRoute);
  add("data/CommonPalette.cplt4", kFirstStageRoute);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(base / "data" / "database")) {
    if (entry.is_regular_file()) names.push_back("data/database/" + entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) add(name, kFirstStageRoute);
  add(kStorySlot, kContinueRoute);
  names.clear();
  for (const auto& entry : fs::directory_iterator(base / "data" / "stg4")) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::size_t before = targets.size();
    add("data/stg4/" + name, kFirstStageRoute);
    if (targets.size() == before) continue;
    targets.back().stage = "data\\stg4\\" + name;
  }
  return targets;
}

bool ParseOptions(int argc, char** argv, sOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--list") {
      options.list = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (name == "--game") options.game = value;
    else if (name == "--keys-dir") options.keysDir = value;
    else if (name == "--save-keys") options.saveKeys = value;
    else if (name == "--out") options.out = value;
    else if (name == "--only") options.only = value;
    else if (name == "--cases") options.cases = value;
    else if (name == "-j") options.jobs = std::max(1, std::atoi(value.c_str()));
    else if (name == "--stride") options.stride = std::max(1, std::atoi(value.c_str()));
    else if (name == "--first") options.first = std::strtoull(value.c_str(), nullptr, 10);
    else if (name == "--count") options.count = std::strtoull(value.c_str(), nullptr, 10);
    else if (name == "--frame-limit") options.frameLimit = std::max(1, std::atoi(value.c_str()));
    else return false;
  }
  return !options.game.empty() && !options.keysDir.empty() && !options.saveKeys.empty();
}

std::vector<sFinding> ReadFindings(const fs::path& path) {
  std::vector<sFinding> findings;
  std::ifstream in(path);
  sFinding finding;
  bool report = false;
  for (std::string line; std::getline(in, line);) {
    if (report) {
      if (line == "END") {
        findings.push_back(finding);
        finding = sFinding{};
        report = false;
      } else {
        finding.report += line + "\n";
      }
    } else if (line.rfind("KEY ", 0) == 0) finding.key = line.substr(4);
    else if (line.rfind("FILE ", 0) == 0) finding.file = line.substr(5);
    else if (line.rfind("OFFSET ", 0) == 0) finding.offset = std::strtoull(line.c_str() + 7, nullptr, 10);
    else if (line.rfind("VALUE ", 0) == 0) finding.value = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 6, nullptr, 16));
    else if (line == "REPORT") report = true;
  }
  return findings;
}

int Summarise(const std::vector<sTarget>& targets, std::size_t runs, std::size_t done, double seconds,
              const sOptions& options) {
  std::vector<sFinding> all;
  for (int w = 0; w < options.jobs; ++w) {
    std::vector<sFinding> found = ReadFindings(fs::path(options.out) / ("w" + std::to_string(w) + ".found"));
    all.insert(all.end(), found.begin(), found.end());
  }
  std::sort(all.begin(), all.end(), [](const sFinding& a, const sFinding& b) {
    return std::tie(a.key, a.file, a.offset, a.value) < std::tie(b.key, b.file, b.offset, b.value);
  });
  // The words changed: all of each file, or the share --first, --count and
  // --stride chose.
  const std::size_t words = runs / kValueCount;
  std::ofstream full(fs::path(options.out) / "findings.txt");
  std::printf("\n=== kestrova4-sweep summary ===\n");
  std::printf("files %zu, words %zu, runs %zu, -j %d, %.0f s (%.1f runs/s)\n", targets.size(), words, runs,
              options.jobs, seconds, seconds > 0 ? runs / seconds : 0.0);
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i;
    std::string where;
    while (j < all.size() && all[j].key == all[i].key) {
      full << "=== " << all[j].key << "\n" << all[j].file << " @" << all[j].offset << " = " << Hex(all[j].value)
           << "\n" << all[j].report << "\n";
      if (where.size() < 400) {
        where += " " + all[j].file.substr(all[j].file.rfind('/') + 1) + "@" + std::to_string(all[j].offset) + "=" +
                 Hex(all[j].value);
      }
      ++j;
    }
    ++distinct;
    std::printf("FINDING %s\n  %zu run(s):%s\n", all[i].key.c_str(), j - i, where.c_str());
    i = j;
  }
  std::printf("%zu distinct finding(s) in %zu run(s); reports in %s\n", distinct, all.size(),
              (fs::path(options.out) / "findings.txt").c_str());
  if (done != runs) std::printf("INCOMPLETE: %zu of %zu runs made (a worker stopped)\n", done, runs);
  return all.empty() && done == runs ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  sOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: kestrova4-sweep --game DIR --keys-dir DIR --save-keys FILE [-j N] [--only TEXT] [--stride N]\n"
               "                       [--first N] [--count M] [--cases FILE] [--frame-limit S] [--out DIR] [--list]\n"
               "(see the comment at the top of tools/sweep/DataSweep.cpp)\n",
               stderr);
    return 2;
  }
  options.game = fs::absolute(options.game).string();
  options.keysDir = fs::absolute(options.keysDir).string();
  options.saveKeys = fs::absolute(options.saveKeys).string();
  options.out = fs::absolute(options.out).string();
  g_FrameLimit = options.frameLimit;
  fs::create_directories(options.out);
  fs::path base;
  if (!MakeBase(options, base)) {
    std::fprintf(stderr, "kestrova4-sweep: the unchanged game did not play through; see %s/base.log\n",
                 options.out.c_str());
    return 2;
  }
  const std::vector<sTarget> targets = Targets(base, options);
  std::vector<sJob> jobs;
  if (options.cases.empty()) {
    jobs = MakeJobs(targets, options);
  } else if (!ReadCases(targets, options.cases, jobs)) {
    return 2;
  }
  for (const sTarget& target : targets) {
    std::printf("%-34s %6zu words  %s %s %lld frames\n", target.file.c_str(), target.words, target.route.keys,
                target.stage.c_str(), static_cast<long long>(target.route.frames));
  }
  std::printf("%zu runs\n", jobs.size());
  if (options.list) return 0;

  auto* shared = static_cast<sShared*>(
      ::mmap(nullptr, sizeof(sShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (shared) sShared{};
  const double start = NowSeconds();
  std::vector<pid_t> workers;
  std::fflush(nullptr);
  for (int w = 0; w < options.jobs; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      Work(w, targets, jobs, shared, base, options);
      std::fflush(nullptr);
      ::_exit(0);
    }
    workers.push_back(pid);
  }
  std::size_t running = workers.size();
  auto lastNote = start;
  while (running > 0) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, WNOHANG);
    if (ended > 0) {
      --running;
      continue;
    }
    ::usleep(200000);
    const double now = NowSeconds();
    if (now - lastNote > 30) {
      lastNote = now;
      const double seconds = now - start;
      const std::uint64_t done = shared->done.load();
      std::fprintf(stderr, "kestrova4-sweep: %llu of %zu runs, %.0f s\n", static_cast<unsigned long long>(done),
                   jobs.size(), seconds);
    }
  }
  const double seconds = NowSeconds() - start;
  return Summarise(targets, jobs.size(), shared->done.load(), seconds, options);
}
