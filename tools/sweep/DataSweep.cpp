// kestrova4-sweep: plays the sample game with one field, a group of fields
// or a pair of fields of one file changed at a time, and reports every run
// the sanitizers stop, every run that hangs and every load or frame that
// takes more than a second of processor time.
//
// The files: every data file the player reads (the working folder's data/
// copy of the sample), the user files (the story slot and the challenge
// progress a game of the sample saves, the options, the key configuration,
// the window's placement, a ranking file and a replay) and System.ini. Each
// is played through a key script that reaches it: the title, the world map
// and a stage; the title's continue; the challenge's stage select with its
// ranking board; a stage test-played up to its restart; or a replay played
// back.
//
// The fields: a first, unchanged run of each key script watches the player's
// own readers (SetReadWatcher, data/DataRecord.h) and notes, for every file,
// the offset and width of every value they read (the members of each record,
// the counts of members, strings and lists, the lengths of strings, the
// values of lists) and the role of each: which member of which record class
// it fills. So each field is changed whole, at its own offset and width,
// whatever the strings before it, and the layout cannot drift from the
// readers'.
//
// Single runs change a unit to each extreme of its width: signed minimum
// and maximum, all bits set, zero; for a double not a number, both
// infinities, the largest finite values of each sign and zero; a value a
// unit already holds is skipped. The units: every field of the first record
// of each class and of the first list of each list type, alone (each element
// of an array its own); every value without a role (a version word, what a
// record reads by hand), alone; and the fields of one role (a member in
// every record of its class in the file, every element of an array, the
// values of every list of a type), as a group that changes together, since
// the other records share the first's layout.
//
// Pair runs change two fields of one record together. Each field of the
// first record of a class with each of the 8 fields after it (--window), so
// that a size reaches its count, a position its size: both signed minima,
// both maxima, the minimum with the maximum and the other way round (a
// difference of the two at its full range). Each switch (a member the data
// holds at 0 or 1 in every record of its class, IsSwitch) at 1, as code
// testing == 1 sees it, with every other field of its record, before or
// after it, at either end: a display switch reaches the boxes it shows
// however far apart they lie (two switches of a class pair once, the
// earlier on).
// What takes four members, two switches side by side and their two values
// side by side (both limits of an axis on, and both at one end), is reached
// by pairs of blocks: each two neighbouring fields with each two that start
// within the window after them, both blocks at one end or the first at 1
// and the second at an end. The values a file reads by hand (the key
// configuration, the replay's header) pair as a record of their own,
// HandReadRecords. A class's pairs are made in the first file holding it
// only (RecordsToPair says why). System.ini's fields are the values of its
// lines, one record, each set to texts of the extreme numbers; the base's
// System.ini has a line for every key the player reads.
//
// Run it whole, under the ASan+UBSan build, with one command:
//   tools/sweep/run-sweep -j 4
// which builds build-asan's kestrova4-sweep and runs it on build-asan/game;
// options after the script's own go to the program:
//   --only A,B      only the files whose path holds one of these texts
//                   (--only System.dat,stg4/c01)
//   --stride N      every Nth unit only (a quick look; the default is 1)
//   --first N --count M   units N.. N+M-1 of each file only (--list shows
//                   how many a file has), with the pairs made from them
//   --at OFFSET     only the units whose first field lies at this byte
//                   offset, with their pairs (with --only, a field of one
//                   file: --only CharaEffect.dat --at 20)
//   --no-pairs      single runs only
//   --window N      a field pairs with the N fields after it in its record
//                   (default 8; an array's elements are a field each)
//   --cold          no warming run in the workers (see Speed)
//   --slow S        a load or frame over S seconds of processor time is a
//                   finding (default 1): each limit adds the time the
//                   unchanged run took for the same load or frame
//   --frame-limit S a frame, or the load before the first one, taking more
//                   than S seconds is a hang and ends the run (default 20)
//   --out DIR       the work folders and the findings (default /tmp/kestrova-sweep)
//   --resume        go on with the sweep an earlier sitting left in --out:
//                   its finished runs are skipped and its findings kept
//                   (see Sittings); without it the out folder's records
//                   are cleared
//   --cases FILE    only the runs FILE names: tools/sweep/found.txt holds
//                   every run that found something, the regression table the
//                   tests run; a line is the file and its changes, each
//                   OFFSET WIDTH VALUE (a hex value, or "text" for
//                   System.ini): data/System.dat 320 4 0x7fffffff
//   --list          print the files, their fields and key scripts, run nothing
// The summary at the end gives the files, fields, groups, fields alone,
// pairs and runs, the time, and each finding once (keyed by its sanitizer
// report's location, or for a hang or a slow frame its innermost frame in
// the player's code, RunLog.h), with the first runs that showed it and how
// many did; findings.txt in the out folder holds their full reports, each
// under its key and its run's line as --cases reads it. A slow run is checked again
// at once by its worker, against a fresh unchanged run: one slow again
// counts, one slow once only is listed apart ("SLOW ONCE") and does not.
// The exit status is 1 when anything was found, runs are left or the
// options make no run.
//
// Sittings: a whole sweep takes longer than one sitting. Each worker notes
// every run it finishes, with its finding, in its record file in the out
// folder (w0.runs...) as the run ends; sweep.fingerprint there names the
// sweep (the runs in order, the limits, --cold, the sanitizers' options,
// the game folder's files, the key scripts, the sound fonts, this program's
// bytes). --resume with the same out folder and the
// same fingerprint runs only what no sitting finished, and the summary
// covers them all; another fingerprint is refused. One sitting at a time
// uses an out folder (sweep.lock), and a sitting's workers and runs end
// with it.
//
// Speed: the program forks one worker per -j, each with its own copy of the
// game folder; a worker forks a child per run, so a run pays no exec, no
// dynamic linking and no sanitizer start-up. Each worker first plays a
// stage's first frames itself, so the children it forks inherit the caches
// that only save work (decoded pictures, the file surfaces' pixels, glyphs;
// not the sound font, which its stage's music does not load, and whose
// loads in a run the slow watch leaves out: SlowWatch.h): that
// run ends with no thread left, which the worker checks, since a child
// forked beside another thread could inherit a lock it held (a worker that
// finds one stops, and the sweep says it is incomplete).
// The worker writes the changed file before the fork and puts back the file
// and whatever the run wrote (saves, reports) after it. A worker waits while
// its child runs, so -j N keeps about N cores busy; a child whose frames
// stop moving for well past the frame limit is killed (WaitForChild).

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HeadlessRun.h"
#include "Changes.h"
#include "RunLog.h"
#include "SlowWatch.h"
#include "app/SystemIni.h"
#include "app/WindowData.h"
#include "data/DataRecord.h"
#include "data/OptionData.h"
#include "data/Progress.h"
#include "data/SystemData.h"
#include "platform/MidiSynth.h"
#include "world/KeyConfig.h"
#include "world/Ranking.h"
#include "core/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// <chrono> cannot be built with the project's execution character set.
double NowSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------
// Routes: how a file is reached.

struct sRoute {
  std::string name;
  std::string keys;     // the key script in the keys folder
  std::int64_t frames;
  std::string stage;    // the stage test-played; empty: the player starts on its title
  std::string replay;   // the replay played back instead (a path in the game folder)
  std::string recordReplay;  // the run's replay, saved there at its end
};

constexpr const char* kStorySlot = "user_data/story/Story01.dat";
constexpr const char* kChallengeFile = "user_data/challenge/Challenge.dat";
constexpr const char* kOptionFile = "user_data/Option.dat";
constexpr const char* kKeyConfigFile = "user_data/KeyConfig.dat";
constexpr const char* kWindowFile = "user_data/Window.dat";
constexpr const char* kReplayFile = "user_data/free/sweep.rep4_781";
// The replay's second attempt, from the restart its stage test play ends
// with; played back after the first.
constexpr const char* kSecondReplayFile = "user_data/free/sweep.2.rep4_781";
constexpr const char* kFirstStage = "c01-1.stg4_781";
// The name the challenge's first stage keeps its rankings under.
constexpr const char* kFirstStageRanking = "c01.";

sRoute StoryRoute() { return {"story", "story.keys", 250, "", "", ""}; }
sRoute ContinueRoute() { return {"continue", "continue.keys", 250, "", "", ""}; }
sRoute ChallengeRoute() { return {"challenge", "challenge.keys", 250, "", "", ""}; }
sRoute StageRoute(const std::string& name) { return {"stage " + name, "stage.keys", 130, "data\\stg4\\" + name, "", ""}; }
sRoute ReplayRoute() { return {"replay", "", 130, "", kReplayFile, ""}; }

// ---------------------------------------------------------------------------
// Fields, values and changes (Changes.h).

using sweep::kBlockPairKinds;
using sweep::kPairKinds;
using sweep::kSwitchKinds;
using sweep::LittleEndian;
using sweep::sChange;
using sweep::sField;
using sweep::sPair;
using sweep::tGroup;

// ---------------------------------------------------------------------------
// Targets and runs.

struct sTarget {
  std::string file;  // relative to the game folder, with '/'
  sRoute route;
  bool text = false;  // System.ini: fields are the values of its lines
  std::vector<sField> fields;
  // What single runs change, in the order their first fields lie: the role
  // groups and the fields alone (a group of one).
  std::vector<tGroup> units;
  // The pairs, each with the unit it is made with (its first field alone).
  std::vector<std::pair<std::size_t, sPair>> pairs;
};

struct sJob {
  std::size_t target;
  std::vector<sChange> changes;  // in file order
};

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
  std::size_t at = SIZE_MAX;  // --at: only the units whose first field lies at this offset
  bool pairs = true;
  std::size_t window = 8;  // a field pairs with this many after it in its record
  bool resume = false;
  bool warm = true;
  double slow = 1.0;
  int frameLimit = 20;
  bool list = false;
};

// What one run left behind.
struct sFinding {
  std::string key;  // where: the sanitizer's location or the hang's frame
  std::string file;
  std::string change;  // the changes, as a --cases line has them
  std::string report;  // the run's report, trimmed
  bool slowOnce = false;  // slow, but not when checked again at once (CheckSlowAgain)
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

std::string Hex(const std::string& bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(bytes.size() * 2), static_cast<unsigned long long>(value));
  return text;
}

std::string Describe(const std::vector<sChange>& changes, bool text) {
  std::string line;
  for (const sChange& change : changes) {
    if (!line.empty()) line += " ";
    line += std::to_string(change.offset) + " " + std::to_string(change.width) + " " +
            (text ? "\"" + change.bytes + "\"" : Hex(change.bytes));
  }
  return line;
}

// The file's bytes with the run's changes. Changes come in file order and
// never overlap; a text change may be longer or shorter than the text it
// replaces.
std::string Apply(const std::string& original, const std::vector<sChange>& changes) {
  std::string bytes = original;
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    bytes.replace(it->offset, static_cast<std::size_t>(it->width), it->bytes);
  }
  return bytes;
}

// ---------------------------------------------------------------------------
// Children: each ends with the process that forked it, and a wait for one
// has a limit of its own.

// The frames played by the children of this process, shared with them: a
// child adds one a frame. Each worker makes its own, for its own children.
std::atomic<std::uint64_t>* g_Progress = nullptr;

void ShareProgress() {
  void* page = ::mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  g_Progress = new (page) std::atomic<std::uint64_t>(0);
}

// A fork whose child is killed when this process ends: a sweep stopped must
// leave no worker or run behind writing in its out folder. The parent may
// have ended before the child asked, hence the check after.
pid_t ForkTied() {
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
  }
  return child;
}

int g_FrameLimit = 20;

// Waits for a child. Its own watchdog ends a run whose frame makes no
// progress; should that fail (the process stuck where the signal cannot
// end it), the child is killed once no frame has been played for well past
// the watchdog's limit, and `stuck` says so.
int WaitForChild(pid_t child, bool& stuck) {
  const double limit = 2.0 * g_FrameLimit + 30.0;
  std::uint64_t frames = g_Progress->load();
  double since = NowSeconds();
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) return status;
    if (g_Progress->load() != frames) {
      frames = g_Progress->load();
      since = NowSeconds();
    } else if (NowSeconds() - since > limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      stuck = true;
      return status;
    }
    ::usleep(10000);
  }
}

// ---------------------------------------------------------------------------
// The run in the child: the watchdog and the field recorder.

std::atomic<std::int64_t> g_ChildFrame{-1};
double g_Slow = 1.0;
// The processor time the unchanged route takes for its load (entry 0) and
// each frame (entry frame + 1), as a child of the same worker: a load or
// frame is slow past its own plus g_Slow. Empty: no such time.
std::vector<double> g_BaselineCpu;
// This run's times, the baseline of a run of the unchanged route.
std::vector<double> g_RunCpu;
timer_t g_HangTimer{};

// The process's user time, the kernel's left out: a busy machine's flushes
// and writes make the kernel's share of a frame vary by more than a second,
// where a frame's own work does not. The user time still holds the cost of
// a forked child's first touches of its pages (those faults land mostly in
// user time here), which is why each limit adds the time an unchanged run,
// forked the same way, took for the same load or frame.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

void Note(const char* format, double value) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, static_cast<long long>(g_ChildFrame.load()), value);
  if (n > 0) (void)!::write(2, line, static_cast<std::size_t>(n));
}

// A load or frame that took more processor time than it may: noted with
// where it was, and the run goes on. Processor time, not the clock's: a busy
// machine stretches every frame's wall time.
void OnSlow(int) {
  Note("SWEEP-SLOW: frame %lld took more than %.1f s of processor time\n", g_Slow);
  // Where it is; not safe in a signal handler in general, but the run is
  // thrown away either way.
  __sanitizer_print_stack_trace();
}

// No frame for the frame limit: a hang, which ends the run.
void OnHang(int) {
  Note("SWEEP-HANG: frame %lld made no progress for %.0f s\n", g_FrameLimit);
  __sanitizer_print_stack_trace();
  ::_exit(124);
}

void Arm(timer_t timer, double seconds) {
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(seconds);
  when.it_value.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.it_value.tv_sec)) * 1e9);
  ::timer_settime(timer, 0, &when, nullptr);
}

// The process's user-time timer (ITIMER_VIRTUAL), set to `seconds` (0:
// off); the time it had left.
double SetUserTimer(double seconds) {
  itimerval next{};
  next.it_value.tv_sec = static_cast<time_t>(seconds);
  next.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(next.it_value.tv_sec)) * 1e6);
  itimerval old{};
  ::setitimer(ITIMER_VIRTUAL, &next, &old);
  return static_cast<double>(old.it_value.tv_sec) + static_cast<double>(old.it_value.tv_usec) * 1e-6;
}

sweep::cSlowWatch g_SlowWatch(SetUserTimer, ProcessCpuSeconds);

// The player's MIDI synthesisers, made with the slow watch paused: each
// made while no finished one is kept loads the sound font (SlowWatch.h says
// why).
std::unique_ptr<plat::cMidiSynth> CreateMidiSynthUnwatched(std::string* error) {
  g_SlowWatch.Pause();
  std::unique_ptr<plat::cMidiSynth> synth = plat::CreateFluidMidiSynth(error);
  g_SlowWatch.Resume();
  return synth;
}

// Arms the watchdogs of the next frame (or of the load, before the first).
void ArmWatchdogs(std::int64_t frame) {
  const std::size_t entry = static_cast<std::size_t>(frame + 1);
  g_SlowWatch.Arm((entry < g_BaselineCpu.size() ? g_BaselineCpu[entry] : 0.0) + g_Slow);
  Arm(g_HangTimer, g_FrameLimit);
}

// The hang's watchdog signals this thread, the one that runs the frames, so
// the stack it prints is the frame's; the slow one (the process's user time,
// ITIMER_VIRTUAL) signals the thread that was running, mostly this one.
void StartWatchdogs() {
  ::signal(SIGALRM, OnHang);
  ::signal(SIGVTALRM, OnSlow);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  event.sigev_signo = SIGALRM;
  ::timer_create(CLOCK_MONOTONIC, &event, &g_HangTimer);
  ArmWatchdogs(-1);
}

std::string ProgramPathToFile(std::string_view path) {
  std::string file(path);
  std::replace(file.begin(), file.end(), '\\', '/');
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  const std::string prefix = folder.string() + "/";
  if (file.rfind(prefix, 0) == 0) file = file.substr(prefix.size());
  if (file.rfind("./", 0) == 0) file = file.substr(2);
  return file;
}

// Notes the offset and width of every value the player's readers read, by
// file. A reader is known by its address and size from the moment its file
// was announced.
class cFieldRecorder : public cReadWatcher {
 public:
  void OnOpen(const cByteReader& in, std::string_view path) override {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open[&in] = {ProgramPathToFile(path), in.Size()};
  }
  void OnValue(const cByteReader& in, std::size_t offset, int width, std::string_view role) override {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Open.find(&in);
    if (it == m_Open.end() || it->second.second != in.Size()) return;
    m_Fields[it->second.first].insert({offset, width, std::string(role)});
  }
  void Save(const fs::path& path) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::ofstream out(path);
    for (const auto& [file, fields] : m_Fields) {
      for (const sField& field : fields) {
        out << file << " " << field.offset << " " << field.width << " " << (field.role.empty() ? "-" : field.role)
            << "\n";
      }
    }
  }

 private:
  std::mutex m_Mutex;
  std::map<const cByteReader*, std::pair<std::string, std::size_t>> m_Open;
  std::map<std::string, std::set<sField>> m_Fields;
};

[[noreturn]] void RunChild(const fs::path& folder, const sRoute& route, const std::string& keysDir,
                           const fs::path& log, const fs::path& fieldsOut = {}) {
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ::dup2(fd, 2);
    ::dup2(fd, 1);
    ::close(fd);
  }
  cFieldRecorder recorder;
  if (!fieldsOut.empty()) SetReadWatcher(&recorder);

  plat::SetMidiSynthFactory(CreateMidiSynthUnwatched);
  StartWatchdogs();
  runner::sRunOptions options;
  options.dir = folder.string();
  options.stage = route.stage;
  options.keys = route.keys.empty() ? "" : (fs::path(keysDir) / route.keys).string();
  options.replay = route.replay.empty() ? "" : (folder / route.replay).string();
  options.recordReplay = route.recordReplay.empty() ? "" : (folder / route.recordReplay).string();
  options.frames = route.frames;
  options.onFrame = [](std::int64_t frame) {
    // Each load's and frame's time, the time paused left out: the baseline
    // a worker's unchanged run gives its changed runs.
    g_RunCpu.push_back(g_SlowWatch.FrameTime());
    g_ChildFrame.store(frame);
    g_Progress->fetch_add(1);
    ArmWatchdogs(frame);
  };
  std::string error;
  const int result = runner::RunHeadless(options, error);
  ::timer_delete(g_HangTimer);
  g_SlowWatch.Disarm();
  for (double seconds : g_RunCpu) std::fprintf(stderr, "SWEEP-CPU %.4f\n", seconds);
  if (!fieldsOut.empty()) {
    SetReadWatcher(nullptr);
    recorder.Save(fieldsOut);
  }
  // A file the player refuses stops the run with its reason: that is the
  // sound behaviour, not a finding.
  std::fprintf(stderr, "SWEEP-END: result %d at frame %lld %s\n", result,
               static_cast<long long>(g_ChildFrame.load()), error.c_str());
  std::fflush(nullptr);
  ::_exit(0);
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

// A run: the changed file in place, the player in a child, the file put back.
// The run's log is left in `log`; `stuck` says the child had to be killed.
int PlayChanged(const fs::path& folder, const sTarget& target, const std::string& original,
                const std::vector<sChange>& changes, const sOptions& options, const fs::path& log, bool& stuck) {
  const fs::path file = folder / target.file;
  WriteFile(file, Apply(original, changes));
  const pid_t child = ForkTied();
  if (child == 0) RunChild(folder, target.route, options.keysDir, log);
  const int status = WaitForChild(child, stuck);
  WriteFile(file, original);
  return status;
}

// One run; true with the finding when the sanitizers or the watchdog stopped
// it, or a load or frame was slow. Its report is the log from the
// finding's own line on.
bool RunOne(const fs::path& folder, const sTarget& target, const std::string& original, const sJob& job,
            const sOptions& options, sFinding& finding) {
  const fs::path log = folder.parent_path() / (folder.filename().string() + ".log");
  bool stuck = false;
  const int status = PlayChanged(folder, target, original, job.changes, options, log, stuck);
  std::string text;
  ReadFile(log, text);
  sweep::sLogFinding read;
  bool found = sweep::FindingIn(text, KESTROVA_SOURCE_ROOT, read);
  if (stuck) {
    found = true;
    read = {"(no frame for " + std::to_string(2 * g_FrameLimit + 30) + " s; killed, its watchdog did not end it) hang",
            0};
  }
  if (!found && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    // Stopped some other way (a signal the sanitizers did not catch).
    found = true;
    read = {"(run ended by status " + std::to_string(status) + ")", 0};
  }
  if (!found) return false;
  finding.key = read.key;
  finding.file = target.file;
  finding.change = Describe(job.changes, target.text);
  finding.report = text.substr(std::min(read.at, text.size()), 6000);
  return true;
}

// The processor time of the unchanged route's load and frames in a child of
// this worker, the baseline its runs are measured against.
std::vector<double> Baseline(const fs::path& folder, const sTarget& target, const std::string& original,
                             const sOptions& options) {
  const fs::path log = folder.parent_path() / (folder.filename().string() + ".base.log");
  g_BaselineCpu.clear();
  bool stuck = false;
  PlayChanged(folder, target, original, {}, options, log, stuck);
  std::vector<double> times;
  std::string text;
  ReadFile(log, text);
  for (std::size_t at = text.find("SWEEP-CPU "); at != std::string::npos; at = text.find("SWEEP-CPU ", at + 1)) {
    times.push_back(std::atof(text.c_str() + at + 10));
  }
  return times;
}

bool IsSlowOnly(const sFinding& finding) {
  return finding.key.size() > 5 && finding.key.compare(finding.key.size() - 5, 5, " slow") == 0;
}

int CountThreads() {
  int threads = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++threads;
  return threads;
}

// The caches a run only speeds up with (decoded pictures, the file surfaces'
// pixels, the glyphs) filled by one unchanged run in the
// worker itself, so that every child it forks starts with them. Only when
// that run leaves no thread behind: a child forked beside another thread
// could inherit a lock it held. False when it does not.
bool WarmCaches(const fs::path& folder) {
  const fs::path log = folder.parent_path() / (folder.filename().string() + ".warm.log");
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int savedErr = ::dup(2);
  const int savedOut = ::dup(1);
  if (fd >= 0) {
    ::dup2(fd, 2);
    ::dup2(fd, 1);
    ::close(fd);
  }
  runner::sRunOptions run;
  run.dir = folder.string();
  // A test play leaves no thread behind once it ends; the title's music
  // would.
  run.stage = StageRoute(kFirstStage).stage;
  run.frames = 2;
  std::string error;
  runner::RunHeadless(run, error);
  std::fflush(nullptr);
  ::dup2(savedErr, 2);
  ::dup2(savedOut, 1);
  ::close(savedErr);
  ::close(savedOut);
  return CountThreads() == 1;
}

// Worker N's record of its runs in the out folder.
fs::path RecordFile(const sOptions& options, int worker) {
  return fs::path(options.out) / ("w" + std::to_string(worker) + ".runs");
}

// The record files in the out folder, of any sitting's workers.
std::vector<fs::path> RecordFiles(const sOptions& options) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(options.out)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.size() > 6 && name[0] == 'w' && name.compare(name.size() - 5, 5, ".runs") == 0) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Each finished run is noted in the worker's record file as it ends, after
// its finding if it had one ("RUN index", the finding, "END"): "DONE index".
// A finding counts only once its run is done, so a sweep stopped at any
// point leaves records a later sitting can trust (--resume).
void Record(std::FILE* records, std::size_t run, const sFinding* finding) {
  if (finding != nullptr) {
    std::fprintf(records, "RUN %zu\nKEY %s\nFILE %s\nCHANGE %s\n%sREPORT\n%s\nEND\n", run, finding->key.c_str(),
                 finding->file.c_str(), finding->change.c_str(), finding->slowOnce ? "SLOW-ONCE\n" : "",
                 finding->report.c_str());
  }
  std::fprintf(records, "DONE %zu\n", run);
  std::fflush(records);
}

// A slow run checked again at once, in the same warm worker: a fresh
// unchanged run of its key script for the baseline, then the run again
// against it. A first time paid once (a cache, a page the fork shares) is
// not the change's; a run slow once but not again is kept, marked, for the
// summary to list apart.
void CheckSlowAgain(const fs::path& folder, const sTarget& target, const std::string& original, const sJob& job,
                    const sOptions& options, const std::function<void()>& putBack, sFinding& finding) {
  putBack();
  g_BaselineCpu = Baseline(folder, target, original, options);
  putBack();
  sFinding again;
  finding.slowOnce = !RunOne(folder, target, original, job, options, again);
}

void Work(int index, const std::vector<sTarget>& targets, const std::vector<sJob>& jobs,
          const std::vector<std::size_t>& pending, sShared* shared, const fs::path& base, const sOptions& options) {
  ShareProgress();
  const fs::path folder = fs::path(options.out) / ("w" + std::to_string(index));
  fs::remove_all(folder);
  fs::copy(base, folder, fs::copy_options::recursive);
  if (options.warm) {
    if (!WarmCaches(folder)) {
      std::fprintf(stderr, "kestrova4-sweep: the warming run left threads behind; worker %d stops\n", index);
      return;
    }
    PutBack(folder, base, TakeManifest(base));
  }
  const tManifest manifest = TakeManifest(folder);
  std::vector<std::string> originals(targets.size());
  for (std::size_t t = 0; t < targets.size(); ++t) ReadFile(base / targets[t].file, originals[t]);
  std::FILE* records = std::fopen(RecordFile(options, index).c_str(), "ab");
  // What an earlier sitting stopped in the middle of writing ends here.
  std::fputs("\nSITTING\n", records);
  std::map<std::string, std::vector<double>> baselines;
  for (;;) {
    const std::uint64_t next = shared->next.fetch_add(1);
    if (next >= pending.size()) break;
    const std::size_t run = pending[next];
    const sJob& job = jobs[run];
    const sRoute& route = targets[job.target].route;
    if (baselines.count(route.name) == 0) {
      baselines[route.name] = Baseline(folder, targets[job.target], originals[job.target], options);
      PutBack(folder, base, manifest);
    }
    g_BaselineCpu = baselines[route.name];
    sFinding finding;
    const bool found = RunOne(folder, targets[job.target], originals[job.target], job, options, finding);
    if (found && IsSlowOnly(finding)) {
      CheckSlowAgain(folder, targets[job.target], originals[job.target], job, options,
                     [&] { PutBack(folder, base, manifest); }, finding);
    }
    Record(records, run, found ? &finding : nullptr);
    PutBack(folder, base, manifest);
    shared->done.fetch_add(1);
  }
  std::fclose(records);
}

// ---------------------------------------------------------------------------
// The base folder: the built game with data/ made by a first start, a story
// slot saved by a game played up to the map menu's save, and the other user
// files a player leaves: the options, the key configuration, the challenge's
// progress, a ranking file and a replay.

bool PlayInChild(const fs::path& folder, const sRoute& route, const std::string& keysDir, const fs::path& log,
                 const fs::path& fieldsOut = {}) {
  const pid_t child = ForkTied();
  if (child == 0) RunChild(folder, route, keysDir, log, fieldsOut);
  bool stuck = false;
  const int status = WaitForChild(child, stuck);
  return !stuck && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `write` in a child inside `folder`: the player's own writers, kept out
// of the sweep's process.
template <class Write>
bool WriteInChild(const fs::path& folder, Write write) {
  const pid_t child = ForkTied();
  if (child == 0) {
    std::error_code ec;
    fs::current_path(folder, ec);
    ::_exit(!ec && write() ? 0 : 1);
  }
  bool stuck = false;
  const int status = WaitForChild(child, stuck);
  return !stuck && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// The sample's whole game has saved its story slot by this frame.
constexpr std::int64_t kSaveFrames = 2075;

// Where a windowed run's close leaves its window: the screen's size, placed
// off the desktop's corner and not maximised.
constexpr int kWindowX = 160;
constexpr int kWindowY = 120;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The user files the sample's game does not write on its way: written with
// the player's own writers (the options and keys as a first start leaves
// them, the window's placement as a windowed run's close leaves it, a
// ranking board holding a few entries; the challenge's progress is a story
// slot's record), and a replay recorded from a test play of the first
// stage.
bool WriteUserFiles(const fs::path& base, const sOptions& options, const fs::path& log) {
  const bool written = WriteInChild(base, [] {
    cOptionData settings;
    cKeyConfig keys;
    DefaultKeyConfig(keys);
    const auto bytes = KeyConfigBytes(keys);
    cRankFile ranking;
    for (int board = 0; board < 5; ++board) {
      for (int entry = 0; entry < 3; ++entry) ranking.m_Boards[board].Insert("sweep", 1000 * (entry + 1) + board);
    }
    cWindowData placement;
    placement.Set(kWindowX, kWindowY, kScreenWidth, kScreenHeight, 0);
    return (fs::exists(kOptionFile) || settings.Save("user_data\\Option.dat")) &&
           WriteFileAtomic("user_data\\KeyConfig.dat", std::vector<std::uint8_t>(bytes.begin(), bytes.end())) &&
           placement.SaveFile("user_data\\Window.dat") &&
           SaveRanking(ranking, PLAY_MODE_CHALLENGE, kFirstStageRanking, 0, 0, 0);
  });
  if (!written) return false;
  fs::create_directories((base / kChallengeFile).parent_path());
  fs::copy_file(base / kStorySlot, base / kChallengeFile, fs::copy_options::overwrite_existing);
  sRoute record = StageRoute(kFirstStage);
  record.recordReplay = kReplayFile;
  return PlayInChild(base, record, options.keysDir, log) && fs::exists(base / kReplayFile);
}

// System.ini's text with a line for each key the player's reader knows
// (its system data's list) that the text lacks, at the value the player
// takes when the line is missing, before its "Exit": the sample's file names
// only some, and a key without a line is never swept.
std::string WithEveryIniKey(std::string text, const std::vector<cIniKey>& keys) {
  std::string lines;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    const std::string& key = keys[index].m_strKey;
    if (text.rfind(key + "=", 0) == 0 || text.find("\n" + key + "=") != std::string::npos) continue;
    lines += key + "=" + (index == INI_FREE_STAGE ? keys[index].m_strText : std::to_string(keys[index].m_nNumber));
    lines += "\n";
  }
  const std::size_t exit = text.find("\nExit");
  text.insert(exit == std::string::npos ? text.size() : exit + 1, lines);
  return text;
}

// Writes the base's System.ini with every key (WithEveryIniKey), in a child
// that loads the base's system data as the player does.
bool CompleteSystemIni(const fs::path& base) {
  return WriteInChild(base, [] {
    std::string text;
    return LoadSystemData() && ReadFile("System.ini", text) &&
           WriteFileAtomic("System.ini", WithEveryIniKey(text, SystemIniKeys()));
  });
}

// What the base takes from the game folder: every folder but data/ and
// user_data/, and the pictures and .ini files at its top (System.ini among
// them); not what a player's start or game left there (data/, the user
// files, the logs).
std::vector<fs::path> GameInputs(const fs::path& game) {
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(game)) {
    if (entry.path().filename() == "data" || entry.path().filename() == "user_data") continue;
    if (entry.is_regular_file() && entry.path().extension() != ".bmp" && entry.path().extension() != ".ini") continue;
    inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

// A save stamps the local time it was made, as eight 16-bit words: year,
// month, day of the week, day, hour, minute, second, millisecond. The runs
// are made from the base's values (a value a field already holds is not
// run; a word at 0 or 1, as the hour is just after midnight, is taken for a
// switch and paired), so the story slot's stamp is set to one fixed time:
// every sitting then makes the same runs. The stamp is found by its date,
// the day the save was made (or the next, past midnight), which the file
// holds once.
constexpr std::uint16_t kFixedSaveTime[8] = {2025, 6, 3, 18, 15, 42, 27, 500};  // Wednesday 18 June 2025

std::string DateWords(std::time_t when) {
  tm local{};
  ::localtime_r(&when, &local);
  std::string words;
  for (const int word : {local.tm_year + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday}) {
    words += static_cast<char>(word & 0xff);
    words += static_cast<char>(word >> 8);
  }
  return words;
}

bool FixSaveTime(const fs::path& file, std::time_t savedFrom, std::time_t savedTo) {
  std::string bytes;
  if (!ReadFile(file, bytes)) return false;
  std::vector<std::size_t> found;
  for (const std::string& date : {DateWords(savedFrom), DateWords(savedTo)}) {
    for (std::size_t at = bytes.find(date); at != std::string::npos; at = bytes.find(date, at + 1)) {
      if (std::find(found.begin(), found.end(), at) == found.end()) found.push_back(at);
    }
  }
  if (found.size() != 1 || found[0] + sizeof kFixedSaveTime > bytes.size()) {
    std::fprintf(stderr, "kestrova4-sweep: %s holds its save's date %zu times, not once\n", file.c_str(), found.size());
    return false;
  }
  for (std::size_t word = 0; word < 8; ++word) {
    bytes[found[0] + 2 * word] = static_cast<char>(kFixedSaveTime[word] & 0xff);
    bytes[found[0] + 2 * word + 1] = static_cast<char>(kFixedSaveTime[word] >> 8);
  }
  return WriteFile(file, bytes);
}

bool MakeBase(const sOptions& options, fs::path& base) {
  base = fs::path(options.out) / "base";
  fs::remove_all(base);
  fs::create_directories(base);
  for (const fs::path& input : GameInputs(options.game)) {
    fs::copy(input, base / input.filename(), fs::copy_options::recursive);
  }
  const fs::path log = fs::path(options.out) / "base.log";
  // The first start copies default/ to data/ (its question answered yes);
  // the sample's whole game, up to just after the map menu's save, writes
  // the first story slot and, leaving the options, the options file.
  if (!PlayInChild(base, {"start", "", 2, "", "", ""}, "", log)) return false;
  if (!CompleteSystemIni(base)) {
    std::fprintf(stderr, "kestrova4-sweep: System.ini could not be completed\n");
    return false;
  }
  bool user = false;
  for (const char* file :
       {kStorySlot, kChallengeFile, kOptionFile, kKeyConfigFile, kWindowFile, kReplayFile, kSecondReplayFile, "rkg"}) {
    user = user || Chosen(file, options.only);
  }
  if (!user) return true;
  const sRoute save{"save", fs::path(options.saveKeys).filename().string(), kSaveFrames, "", "", ""};
  const std::time_t savedFrom = std::time(nullptr);
  if (!PlayInChild(base, save, fs::path(options.saveKeys).parent_path().string(), log)) return false;
  if (!fs::exists(base / kStorySlot)) {
    std::fprintf(stderr, "kestrova4-sweep: the sample game saved no story slot\n");
    return false;
  }
  if (!FixSaveTime(base / kStorySlot, savedFrom, std::time(nullptr))) return false;
  if (!WriteUserFiles(base, options, log)) {
    std::fprintf(stderr, "kestrova4-sweep: the user files could not be written\n");
    return false;
  }
  for (const char* left : {"Report_Game.txt", "EC_Game.txt"}) fs::remove(base / left);
  return true;
}

// The files and the route each is swept on.
std::vector<sTarget> ChooseTargets(const fs::path& base, const sOptions& options) {
  std::vector<sTarget> targets;
  auto add = [&](const std::string& file, const sRoute& route) {
    if (Chosen(file, options.only) && fs::exists(base / file)) targets.push_back({file, route, false, {}, {}, {}});
  };
  add("data/System.dat", StoryRoute());
  add("data/WorldMap.dat", StoryRoute());
  add(kOptionFile, StoryRoute());
  add(kKeyConfigFile, StoryRoute());
  add(kWindowFile, StoryRoute());
  if (Chosen("System.ini", options.only)) targets.push_back({"System.ini", StoryRoute(), true, {}, {}, {}});
  add("data/CommonPalette.cplt4", StageRoute(kFirstStage));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(base / "data" / "database")) {
    if (entry.is_regular_file()) names.push_back("data/database/" + entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) add(name, StageRoute(kFirstStage));
  // The stages before the user files: the first stage's records are the
  // ones paired (RecordsToPair), not the replay's copy of them.
  names.clear();
  for (const auto& entry : fs::directory_iterator(base / "data" / "stg4")) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) add("data/stg4/" + name, StageRoute(name));
  add(kStorySlot, ContinueRoute());
  add(kChallengeFile, ChallengeRoute());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(base / "user_data" / "challenge", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "rkg") == 0) add("user_data/challenge/" + name, ChallengeRoute());
  }
  add(kReplayFile, ReplayRoute());
  add(kSecondReplayFile, ReplayRoute());
  return targets;
}

// The values of System.ini's lines: "key=value", the value up to a blank, a
// tab, '/' or the line's end, as the player reads it.
std::vector<sField> IniFields(const std::string& text) {
  std::vector<sField> fields;
  std::size_t line = 0;
  while (line < text.size()) {
    const std::size_t end = std::min(text.find('\n', line), text.size());
    const std::size_t equals = text.find('=', line);
    if (equals < end) {
      std::size_t stop = equals + 1;
      while (stop < end && std::strchr(" \t/\r", text[stop]) == nullptr) ++stop;
      fields.push_back({equals + 1, static_cast<int>(stop - equals - 1), ""});
    }
    line = end + 1;
  }
  return fields;
}

// A role's type and part (cReadWatcher): "12cCharaEffectm1" is member 1 of
// a record of class 12cCharaEffect, "11cSafeVectorIhEv0" a value of a list of
// that type. Empty and '\0' for a field without a role.
std::pair<std::string, char> RoleParts(const std::string& role) {
  std::size_t end = role.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(role[end - 1])) != 0) --end;
  if (end == 0) return {"", '\0'};
  return {role.substr(0, end - 1), role[end - 1]};
}

// Where the second record of each class, or the second list of each list
// type, begins: a record starts with its member count (part n), a list of
// values with its count (part l). A type met once has no second.
std::map<std::string, std::size_t> SecondStarts(const std::vector<sField>& fields) {
  std::map<std::string, std::vector<std::size_t>> records;
  std::map<std::string, std::vector<std::size_t>> lists;
  for (const sField& field : fields) {
    const auto [type, part] = RoleParts(field.role);
    if (part == 'n') records[type].push_back(field.offset);
    if (part == 'l') lists[type].push_back(field.offset);
  }
  std::map<std::string, std::size_t> second;
  for (auto& [type, starts] : lists) second[type] = starts.size() > 1 ? starts[1] : SIZE_MAX;
  for (auto& [type, starts] : records) second[type] = starts.size() > 1 ? starts[1] : SIZE_MAX;
  return second;
}

// The fields of the first record of each class and of the first list of
// each list type: the ones changed alone as well as with their role.
std::vector<bool> FirstOfTheirKind(const std::vector<sField>& fields) {
  const std::map<std::string, std::size_t> second = SecondStarts(fields);
  std::vector<bool> first(fields.size(), false);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto it = second.find(RoleParts(fields[i].role).first);
    first[i] = it != second.end() && fields[i].offset < it->second;
  }
  return first;
}

// The units of the single runs: one group per role holding several fields
// (a member in every record of its class, every element of an array, the
// values of every list of a type) and each field alone that has no role,
// is its role's only one, or lies in the first record of its class or the
// first list of its type. Those share the layout of the rest, so the
// others' fields change together, by role. In the order their first fields
// lie, a group before a field alone at the same place.
std::vector<tGroup> Units(const std::vector<sField>& fields) {
  std::map<std::string, tGroup> byRole;
  for (const sField& field : fields) {
    if (!field.role.empty()) byRole[field.role].push_back(field);
  }
  const std::vector<bool> first = FirstOfTheirKind(fields);
  std::vector<tGroup> units;
  for (const auto& [role, group] : byRole) {
    if (group.size() > 1) units.push_back(group);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].role.empty() || first[i] || byRole[fields[i].role].size() == 1) units.push_back({fields[i]});
  }
  std::stable_sort(units.begin(), units.end(), [](const tGroup& a, const tGroup& b) {
    return a.front().offset < b.front().offset;
  });
  return units;
}

// The values read by hand (no role) of each record, one pseudo-record per
// stretch that no record or list start breaks: a file read by hand whole
// (the key configuration) is one, the replay's header another. A stretch is
// keyed by its file, the record class or list type it follows (or the
// file's start) and its widths: unlike a class's members, each file's
// stretches are paired in that file, though another file's record of the
// same class holds the same stretch.
std::map<std::string, std::vector<sField>> HandReadRecords(const std::vector<sField>& fields,
                                                           const std::string& file) {
  std::map<std::string, std::vector<sField>> byKey;
  std::string enclosing = "start of " + file;
  std::vector<sField> stretch;
  auto close = [&] {
    std::string key = "by hand in " + file + " " + enclosing + ":";
    for (const sField& field : stretch) key += " " + std::to_string(field.width);
    if (stretch.size() > 1) byKey.emplace(key, stretch);
    stretch.clear();
  };
  for (const sField& field : fields) {
    const auto [type, part] = RoleParts(field.role);
    if (part == 'n' || part == 'l') {
      close();
      enclosing = type;
    } else if (field.role.empty()) {
      stretch.push_back(field);
    }
  }
  close();
  return byKey;
}

// The fields a pair may join, by record class: the members of the first
// record of each class in file order, and the values read by hand
// (HandReadRecords); System.ini's values are one record.
std::map<std::string, std::vector<sField>> FirstRecords(const std::vector<sField>& fields, bool text,
                                                        const std::string& file) {
  if (text) return {{"System.ini", fields}};
  const std::vector<bool> first = FirstOfTheirKind(fields);
  std::map<std::string, std::vector<sField>> byClass = HandReadRecords(fields, file);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto [type, part] = RoleParts(fields[i].role);
    if (first[i] && part == 'm') byClass[type].push_back(fields[i]);
  }
  return byClass;
}

// The first records whose class no earlier file has paired: a class's pairs
// are made once, in the first file that holds it. Another file's first
// record of the class has the same layout, and a pair sets both its fields,
// so it would add only its other fields' values, at the cost of a stage's
// thousands of pair runs in every stage file and in the replay.
std::vector<std::vector<sField>> RecordsToPair(const std::vector<sField>& fields, bool text, const std::string& file,
                                               std::set<std::string>& paired) {
  std::vector<std::vector<sField>> records;
  for (auto& [type, members] : FirstRecords(fields, text, file)) {
    if (paired.insert(type).second) records.push_back(std::move(members));
  }
  return records;
}

// Whether the data holds `field` at 0 or 1: an integer of either value, a
// System.ini value of "0" or "1". A double at 0 or 1 is a quantity.
bool HoldsZeroOrOne(const sField& field, const std::string& original, bool text) {
  const std::string value = original.substr(field.offset, static_cast<std::size_t>(field.width));
  if (text) return value == "0" || value == "1";
  if (field.width == 8) return false;
  return value == LittleEndian(0, field.width) || value == LittleEndian(1, field.width);
}

// The roles of the switches: members the data holds at 0 or 1 in every
// record of their class, one value a record (an array's elements are data).
// A first record that is a blank template holds most members at 0; the
// other records tell its switches from its quantities.
std::set<std::string> SwitchRoles(const std::vector<sField>& fields, const std::string& original, bool text) {
  const std::vector<bool> first = FirstOfTheirKind(fields);
  std::map<std::string, std::size_t> inFirst;
  std::set<std::string> notSwitch;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].role.empty()) continue;
    if (first[i]) ++inFirst[fields[i].role];
    if (!HoldsZeroOrOne(fields[i], original, text)) notSwitch.insert(fields[i].role);
  }
  std::set<std::string> roles;
  for (const auto& [role, count] : inFirst) {
    if (count == 1 && notSwitch.count(role) == 0) roles.insert(role);
  }
  return roles;
}

// A switch: a member of SwitchRoles, or a value read by hand (or of
// System.ini) the data holds at 0 or 1.
bool IsSwitch(const sField& field, const std::set<std::string>& switchRoles, const std::string& original,
              bool text) {
  if (!field.role.empty()) return switchRoles.count(field.role) != 0;
  return HoldsZeroOrOne(field, original, text);
}

// Each field of a first record with each of the `window` fields after it in
// the record (a size and its count, a position and a size lie within a few
// members), each block of two neighbouring fields with each block that
// starts within the window after it and does not overlap it, and each
// switch (IsSwitch) with every other field of its record; each with the
// unit of its first field alone (a switch pair with the switch's).
std::vector<std::pair<std::size_t, sPair>> Pairs(const std::vector<tGroup>& units,
                                                 const std::vector<std::vector<sField>>& records,
                                                 std::size_t window, const std::set<std::string>& switchRoles,
                                                 const std::string& original, bool text) {
  std::map<std::size_t, std::size_t> unitAt;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (units[u].size() == 1) unitAt[units[u].front().offset] = u;
  }
  std::vector<std::pair<std::size_t, sPair>> pairs;
  for (const std::vector<sField>& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      const std::size_t unit = unitAt.at(record[i].offset);
      for (std::size_t j = i + 1; j < record.size() && j <= i + window; ++j) {
        pairs.push_back({unit, {{record[i]}, {record[j]}, kPairKinds}});
      }
      for (std::size_t j = i + 2; j + 1 < record.size() && j <= i + window; ++j) {
        pairs.push_back({unit, {{record[i], record[i + 1]}, {record[j], record[j + 1]}, kBlockPairKinds}});
      }
      if (!IsSwitch(record[i], switchRoles, original, text)) continue;
      for (std::size_t j = 0; j < record.size(); ++j) {
        // Two switches of a class pair once, the earlier on: a blank first
        // record holds most of its members at 0, and both ways would double
        // the sweep for the switches' own values at the ends, which single
        // runs already set. Values read by hand are few: they pair both ways.
        const bool pairedOnce = !record[j].role.empty() && IsSwitch(record[j], switchRoles, original, text);
        if (j == i || (j < i && pairedOnce)) continue;
        pairs.push_back({unit, {{record[i]}, {record[j]}, kSwitchKinds}});
      }
    }
  }
  return pairs;
}

// The fields of each target as its route's readers read them: one unchanged
// run of each route with the read watcher.
bool FindFields(const fs::path& base, std::vector<sTarget>& targets, const sOptions& options) {
  std::map<std::string, std::map<std::string, std::vector<sField>>> byRoute;
  for (sTarget& target : targets) {
    if (byRoute.count(target.route.name) == 0) {
      const fs::path fields = fs::path(options.out) / "fields.txt";
      fs::remove(fields);
      const fs::path log = fs::path(options.out) / "fields.log";
      if (!PlayInChild(base, target.route, options.keysDir, log, fields)) {
        std::fprintf(stderr, "kestrova4-sweep: the route %s did not play through; see %s\n", target.route.name.c_str(),
                     log.c_str());
        return false;
      }
      auto& files = byRoute[target.route.name];
      std::ifstream in(fields);
      std::string file;
      sField field;
      while (in >> file >> field.offset >> field.width >> field.role) {
        if (field.role == "-") field.role.clear();
        files[file].push_back(field);
      }
    }
    if (target.text) {
      std::string text;
      ReadFile(base / target.file, text);
      target.fields = IniFields(text);
      continue;
    }
    target.fields = byRoute[target.route.name][target.file];
    if (target.fields.empty()) {
      std::fprintf(stderr, "kestrova4-sweep: the route %s reads nothing of %s\n", target.route.name.c_str(),
                   target.file.c_str());
      return false;
    }
  }
  std::set<std::string> paired;
  for (sTarget& target : targets) {
    std::string original;
    ReadFile(base / target.file, original);
    target.units = Units(target.fields);
    target.pairs = Pairs(target.units, RecordsToPair(target.fields, target.text, target.file, paired),
                         options.window, SwitchRoles(target.fields, original, target.text), original,
                         target.text);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Jobs.

// What a sweep's runs cover.
struct sCounts {
  std::size_t fields = 0;   // in the chosen groups and fields alone
  std::size_t groups = 0;   // of several fields
  std::size_t singles = 0;  // fields alone
  std::size_t pairs = 0;
};

// The units of a target that --first, --count, --stride and --at choose.
std::vector<bool> ChosenUnits(const std::vector<tGroup>& units, const sOptions& options) {
  std::vector<bool> chosen(units.size(), false);
  const std::size_t end =
      options.count == SIZE_MAX ? units.size() : std::min(units.size(), options.first + options.count);
  for (std::size_t u = options.first; u < end; u += options.stride) {
    chosen[u] = options.at == SIZE_MAX || units[u].front().offset == options.at;
  }
  return chosen;
}

// A run for each extreme of the unit's width that changes it.
void AddSingleRuns(std::size_t t, const sTarget& target, const std::string& original, const tGroup& unit,
                   std::vector<sJob>& jobs) {
  for (std::vector<sChange>& changes : sweep::SingleRunChanges(unit, original, target.text)) {
    jobs.push_back({t, std::move(changes)});
  }
}

// A run for each kind of pair that changes both its sides.
void AddPairRuns(std::size_t t, const sTarget& target, const std::string& original, const sPair& pair,
                 std::vector<sJob>& jobs) {
  for (std::vector<sChange>& changes : sweep::PairRunChanges(pair, original, target.text)) {
    jobs.push_back({t, std::move(changes)});
  }
}

// Single runs: each unit at each extreme of its width. Pair runs: the pairs
// made with the chosen units, at each of their kinds (sPair). Every single
// run comes before the first pair run.
std::vector<sJob> MakeJobs(const std::vector<sTarget>& targets, const std::vector<std::string>& originals,
                           const sOptions& options, sCounts& counts) {
  std::vector<sJob> jobs;
  std::vector<sJob> pairJobs;
  counts = sCounts{};
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const sTarget& target = targets[t];
    const std::vector<bool> chosen = ChosenUnits(target.units, options);
    for (std::size_t u = 0; u < target.units.size(); ++u) {
      if (!chosen[u]) continue;
      const tGroup& unit = target.units[u];
      counts.fields += unit.size();
      ++(unit.size() == 1 ? counts.singles : counts.groups);
      AddSingleRuns(t, target, originals[t], unit, jobs);
    }
    if (!options.pairs) continue;
    for (const auto& [unit, pair] : target.pairs) {
      if (!chosen[unit]) continue;
      ++counts.pairs;
      AddPairRuns(t, target, originals[t], pair, pairJobs);
    }
  }
  jobs.insert(jobs.end(), std::make_move_iterator(pairJobs.begin()), std::make_move_iterator(pairJobs.end()));
  return jobs;
}

// True when every change of a binary file is as wide as its field, so that
// it leaves the file's layout whole (System.ini's values are texts of any
// length); else says which is not.
bool ChangesKeepLayout(const std::vector<sTarget>& targets, const std::vector<sJob>& jobs) {
  for (const sJob& job : jobs) {
    const sTarget& target = targets[job.target];
    for (const sChange& change : job.changes) {
      if (target.text || change.bytes.size() == static_cast<std::size_t>(change.width)) continue;
      std::fprintf(stderr, "kestrova4-sweep: a run of %s writes %zu bytes into the %d-byte field at %zu\n",
                   target.file.c_str(), change.bytes.size(), change.width, change.offset);
      return false;
    }
  }
  return true;
}

// `word` as a number of digits alone in `base` (no sign, no space; in hex
// "0x" first or not), into `value`; false when it is none or too large.
bool ReadUnsigned(const std::string& word, int base, unsigned long long& value) {
  std::size_t start = base == 16 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') ? 2 : 0;
  if (start == word.size()) return false;
  for (std::size_t i = start; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (base == 16 ? std::isxdigit(c) == 0 : std::isdigit(c) == 0) return false;
  }
  errno = 0;
  value = std::strtoull(word.c_str(), nullptr, base);
  return errno == 0;
}

// `line` without its comment: from the first '#' outside a quoted text.
void StripComment(std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) {
      line.resize(i);
      return;
    }
  }
}

// The runs a --cases file names, one a line: the file (as the summary names
// it, data/System.dat) and its changes in file order, each the byte offset,
// the width and the value in hex (or in double quotes, the text of a
// System.ini value); '#' outside a quoted text starts a comment. A line
// naming a file that is not swept, a change past its end or out of order,
// a value wider than its field, or words that are no change (a line cut
// short, a signed or no number, a quote in a binary file or none in
// System.ini) is refused; the file is refused when any line is, each such
// line named.
bool ReadCases(const std::vector<sTarget>& targets, const std::vector<std::string>& originals,
               const std::string& path, std::vector<sJob>& jobs) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "kestrova4-sweep: cannot read %s\n", path.c_str());
    return false;
  }
  int number = 0;
  // Every line is read, so that each refused one is named.
  bool refused = false;
  for (std::string line; std::getline(in, line);) {
    ++number;
    StripComment(line);
    std::istringstream fields(line);
    std::string file;
    if (!(fields >> file)) continue;
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const sTarget& t) { return t.file == file; });
    bool good = target != targets.end();
    sJob job{good ? static_cast<std::size_t>(target - targets.begin()) : 0, {}};
    std::size_t offset = 0;
    int width = 0;
    // Every word of the line is a change's: a line cut short or holding
    // anything else is refused, not played as another run.
    while (good && !(fields >> std::ws).eof()) {
      std::string offsetWord;
      std::string widthWord;
      unsigned long long offsetNumber = 0;
      unsigned long long widthNumber = 0;
      const std::size_t size = originals[job.target].size();
      // The field lies whole in the file, after the line's earlier changes.
      good = fields >> offsetWord >> widthWord && ReadUnsigned(offsetWord, 10, offsetNumber) &&
             ReadUnsigned(widthWord, 10, widthNumber) && offsetNumber <= size && widthNumber <= size - offsetNumber &&
             (job.changes.empty() ||
              offsetNumber >= job.changes.back().offset + static_cast<std::size_t>(job.changes.back().width));
      if (!good) break;
      offset = static_cast<std::size_t>(offsetNumber);
      width = static_cast<int>(widthNumber);
      std::string value;
      fields >> std::ws;
      if (fields.peek() == '"') {
        fields.get();
        // Unclosed, the getline ends at the line's end.
        good = target->text && std::getline(fields, value, '"') && !fields.eof();
      } else {
        // A number that fits the field's width, written whole.
        std::string hex;
        unsigned long long number = 0;
        good = !target->text && fields >> hex && ReadUnsigned(hex, 16, number) && width >= 1 && width <= 8 &&
               (width == 8 || number >> (8 * width) == 0);
        if (good) value = LittleEndian(number, width);
      }
      job.changes.push_back({offset, width, value});
    }
    if (!good || job.changes.empty()) {
      std::fprintf(stderr,
                   "kestrova4-sweep: %s line %d: no such file, a change that does not fit, or words that are no "
                   "change\n",
                   path.c_str(), number);
      refused = true;
      continue;
    }
    jobs.push_back(job);
  }
  return !refused;
}

bool ParseOptions(int argc, char** argv, sOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--list") {
      options.list = true;
      continue;
    }
    if (name == "--no-pairs") {
      options.pairs = false;
      continue;
    }
    if (name == "--cold") {
      options.warm = false;
      continue;
    }
    if (name == "--resume") {
      options.resume = true;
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
    else if (name == "--at") options.at = std::strtoull(value.c_str(), nullptr, 10);
    else if (name == "--window") options.window = std::strtoull(value.c_str(), nullptr, 10);
    else if (name == "--slow") options.slow = std::max(0.1, std::atof(value.c_str()));
    else if (name == "--frame-limit") options.frameLimit = std::max(1, std::atoi(value.c_str()));
    else return false;
  }
  return !options.game.empty() && !options.keysDir.empty() && !options.saveKeys.empty();
}

// What the record files in the out folder hold: the runs done, and the
// finding of each that had one.
struct sRecords {
  std::set<std::size_t> done;
  std::map<std::size_t, sFinding> findings;
};

void ReadRecordFile(const fs::path& path, sRecords& records) {
  std::ifstream in(path);
  std::map<std::size_t, sFinding> found;
  std::size_t run = 0;
  sFinding finding;
  bool report = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "SITTING") report = false;
    if (report) {
      if (line == "END") {
        found[run] = finding;
        finding = sFinding{};
        report = false;
      } else {
        finding.report += line + "\n";
      }
    } else if (line.rfind("DONE ", 0) == 0) records.done.insert(std::strtoull(line.c_str() + 5, nullptr, 10));
    else if (line.rfind("RUN ", 0) == 0) run = std::strtoull(line.c_str() + 4, nullptr, 10);
    else if (line.rfind("KEY ", 0) == 0) finding.key = line.substr(4);
    else if (line.rfind("FILE ", 0) == 0) finding.file = line.substr(5);
    else if (line.rfind("CHANGE ", 0) == 0) finding.change = line.substr(7);
    else if (line == "SLOW-ONCE") finding.slowOnce = true;
    else if (line == "REPORT") report = true;
    else if (line == "SITTING") finding = sFinding{};
  }
  for (auto& [index, kept] : found) {
    if (records.done.count(index) != 0) records.findings[index] = std::move(kept);
  }
}

// Every worker's records, of this sitting and the earlier ones.
sRecords ReadRecords(const sOptions& options) {
  sRecords records;
  for (const fs::path& path : RecordFiles(options)) ReadRecordFile(path, records);
  return records;
}

// The findings of every run done, in the order the summary gives them.
std::vector<sFinding> SortedFindings(const sRecords& records) {
  std::vector<sFinding> all;
  for (const auto& [run, found] : records.findings) all.push_back(found);
  std::sort(all.begin(), all.end(), [](const sFinding& a, const sFinding& b) {
    return std::tie(a.slowOnce, a.key, a.file, a.change) < std::tie(b.slowOnce, b.key, b.file, b.change);
  });
  return all;
}

// The summary of the whole sweep, this sitting's runs and the earlier
// sittings' alike; `made` are this sitting's.
int Summarise(const std::vector<sTarget>& targets, const std::vector<sJob>& jobs, const sCounts& counts,
              std::size_t made, double seconds, const sOptions& options) {
  const sRecords records = ReadRecords(options);
  const std::vector<sFinding> all = SortedFindings(records);
  const std::size_t done = records.done.size();
  std::ofstream full(fs::path(options.out) / "findings.txt");
  std::printf("\n=== kestrova4-sweep summary ===\n");
  std::printf("files %zu, fields %zu in %zu groups and %zu alone, pairs %zu, runs %zu (%zu done before this sitting), "
              "-j %d, %.0f s (%.1f runs/s)\n",
              targets.size(), counts.fields, counts.groups, counts.singles, counts.pairs, jobs.size(),
              done - std::min(done, made), options.jobs, seconds, seconds > 0 ? made / seconds : 0.0);
  std::size_t distinct = 0;
  std::size_t found = 0;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i;
    std::string where;
    while (j < all.size() && all[j].key == all[i].key && all[j].slowOnce == all[i].slowOnce) {
      full << "=== " << (all[j].slowOnce ? "slow once, not again: " : "") << all[j].key << "\n"
           << all[j].file << " " << all[j].change << "\n" << all[j].report << "\n";
      if (where.size() < 400) where += "\n    " + all[j].file + " " + all[j].change;
      ++j;
    }
    if (all[i].slowOnce) {
      std::printf("SLOW ONCE, not when checked again at once: %s\n  %zu run(s):%s\n", all[i].key.c_str(), j - i,
                  where.c_str());
    } else {
      ++distinct;
      found += j - i;
      std::printf("FINDING %s\n  %zu run(s):%s\n", all[i].key.c_str(), j - i, where.c_str());
    }
    i = j;
  }
  std::printf("%zu distinct finding(s) in %zu run(s), %zu run(s) slow once only; reports in %s\n", distinct, found,
              all.size() - found, (fs::path(options.out) / "findings.txt").c_str());
  if (done != jobs.size()) {
    std::printf("INCOMPLETE: %zu of %zu runs made (a worker stopped; --resume goes on)\n", done, jobs.size());
  }
  return found == 0 && done == jobs.size() ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Sittings: a sweep that --resume goes on with must be the same sweep, the
// same runs by the same player.

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

// The files under `inputs` (a folder's whole tree), by their paths from
// `root`, in order.
std::vector<fs::path> FilesUnder(const std::vector<fs::path>& inputs, const fs::path& root) {
  std::vector<fs::path> files;
  for (const fs::path& input : inputs) {
    if (!fs::is_directory(input)) {
      files.push_back(fs::relative(input, root));
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(input)) {
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Each file's path, size and bytes, so that no two sets of files hash
// alike by where one file ends and the next begins. False, with the reason,
// when a file cannot be read: its bytes are then not known.
bool HashFiles(std::uint64_t& hash, const std::vector<fs::path>& files, const fs::path& root) {
  for (const fs::path& file : files) {
    std::string bytes;
    if (!ReadFile(root / file, bytes)) {
      std::fprintf(stderr, "kestrova4-sweep: cannot read %s for the sweep's fingerprint\n", (root / file).c_str());
      return false;
    }
    hash = Fnv1a(Fnv1a(hash, file.string() + "\n" + std::to_string(bytes.size()) + "\n"), bytes);
  }
  return true;
}

// Where the player looks for its General MIDI sound font (MidiSynth.cpp).
// Only the fonts' names, sizes and times are hashed: they are large, and a
// package that replaces one changes those. Another font renders the MIDI
// tunes at another cost.
std::uint64_t HashSoundFonts(std::uint64_t hash) {
  std::error_code error;
  std::vector<fs::path> fonts;
  for (const auto& entry : fs::directory_iterator("/usr/share/sounds/sf2", error)) fonts.push_back(entry.path());
  std::sort(fonts.begin(), fonts.end());
  for (const fs::path& font : fonts) {
    const auto size = fs::file_size(font, error);
    const auto time = fs::last_write_time(font, error).time_since_epoch().count();
    hash = Fnv1a(hash, font.string() + " " + std::to_string(size) + " " + std::to_string(time) + "\n");
  }
  return hash;
}

// The sweep's identity: the runs in their order, with the limits and the
// options they are judged and played by (the sanitizers' own among them),
// and what the base and the runs are made from: the game folder's files,
// the key scripts (the game that saves the story slot among them), the
// sound fonts and this program with the player built into it: the base
// each sitting rebuilds is made from these alone (its saves' stamp is
// fixed, FixSaveTime). False, with the reason, when an input cannot be
// read.
bool Fingerprint(const std::vector<sTarget>& targets, const std::vector<sJob>& jobs, const sOptions& options,
                 std::string& fingerprint) {
  std::string judged = std::to_string(options.slow) + " " + std::to_string(options.frameLimit) +
                       (options.warm ? " warm" : " cold");
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = std::getenv(variable);
    judged += std::string(" ") + variable + "=" + (value != nullptr ? value : "");
  }
  std::uint64_t runs = Fnv1a(kFnvStart, judged);
  for (const sJob& job : jobs) {
    const sTarget& target = targets[job.target];
    runs = Fnv1a(runs, target.file + " " + Describe(job.changes, target.text) + "\n");
  }
  std::uint64_t inputs = kFnvStart;
  const fs::path saveKeys(options.saveKeys);
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(options.keysDir)) scripts.push_back(entry.path());
  if (!HashFiles(inputs, FilesUnder(GameInputs(options.game), options.game), options.game) ||
      !HashFiles(inputs, {saveKeys.filename()}, saveKeys.parent_path()) ||
      !HashFiles(inputs, FilesUnder(scripts, options.keysDir), options.keysDir)) {
    return false;
  }
  inputs = HashSoundFonts(inputs);
  std::string program;
  if (!ReadFile("/proc/self/exe", program)) {
    std::fprintf(stderr, "kestrova4-sweep: cannot read its own program for the sweep's fingerprint\n");
    return false;
  }
  char text[96];
  std::snprintf(text, sizeof text, "runs %016llx\ninputs %016llx\nplayer %016llx\n",
                static_cast<unsigned long long>(runs), static_cast<unsigned long long>(inputs),
                static_cast<unsigned long long>(Fnv1a(kFnvStart, program)));
  fingerprint = text;
  return true;
}

// Readies the out folder's records: kept with --resume when the earlier
// sitting's fingerprint is this sweep's, else cleared. False, with the
// reason, when --resume finds another sweep's records there.
bool PrepareRecords(const std::string& fingerprint, const sOptions& options) {
  const fs::path path = fs::path(options.out) / "sweep.fingerprint";
  std::string earlier;
  if (options.resume && ReadFile(path, earlier)) {
    if (earlier == fingerprint) return true;
    std::fprintf(stderr,
                 "kestrova4-sweep: %s holds the runs of another sweep (another job list or limits, other game files, "
                 "key scripts or sound fonts, --cold, other sanitizer options, or another build):\n"
                 "%swhere this one is\n%srun without --resume, or with another --out, to start afresh\n",
                 options.out.c_str(), earlier.c_str(), fingerprint.c_str());
    return false;
  }
  for (const fs::path& file : RecordFiles(options)) fs::remove(file);
  const fs::path fresh = path.string() + ".new";
  if (!WriteFile(fresh, fingerprint)) return false;
  fs::rename(fresh, path);
  return true;
}

// The runs no sitting has finished yet, in their order.
std::vector<std::size_t> PendingRuns(std::size_t count, const sOptions& options) {
  const sRecords records = ReadRecords(options);
  std::vector<std::size_t> pending;
  for (std::size_t run = 0; run < count; ++run) {
    if (records.done.count(run) == 0) pending.push_back(run);
  }
  return pending;
}

// One sitting at a time in an out folder, --list too (it rebuilds the base):
// a second would rebuild the base and the work folders under the first's
// workers. The lock is held until this process and its workers, which
// share it, have all ended.
bool LockOutFolder(const sOptions& options) {
  const fs::path path = fs::path(options.out) / "sweep.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  std::fprintf(stderr, "kestrova4-sweep: another sitting is using %s (%s is locked); give another --out\n",
               options.out.c_str(), path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  sOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: kestrova4-sweep --game DIR --keys-dir DIR --save-keys FILE [-j N] [--only TEXT] [--stride N]\n"
               "                       [--first N] [--count M] [--at OFFSET] [--no-pairs] [--window N] [--cold]\n"
               "                       [--cases FILE] [--slow S] [--frame-limit S] [--out DIR] [--resume] [--list]\n"
               "(see the comment at the top of tools/sweep/DataSweep.cpp)\n",
               stderr);
    return 2;
  }
  options.game = fs::absolute(options.game).string();
  options.keysDir = fs::absolute(options.keysDir).string();
  options.saveKeys = fs::absolute(options.saveKeys).string();
  options.out = fs::absolute(options.out).string();
  g_FrameLimit = options.frameLimit;
  g_Slow = options.slow;
  fs::create_directories(options.out);
  if (!LockOutFolder(options)) return 2;
  ShareProgress();
  fs::path base;
  if (!MakeBase(options, base)) {
    std::fprintf(stderr, "kestrova4-sweep: the unchanged game did not play through; see %s/base.log\n",
                 options.out.c_str());
    return 2;
  }
  std::vector<sTarget> targets = ChooseTargets(base, options);
  if (!FindFields(base, targets, options)) return 2;
  std::vector<std::string> originals(targets.size());
  for (std::size_t t = 0; t < targets.size(); ++t) ReadFile(base / targets[t].file, originals[t]);
  std::vector<sJob> jobs;
  sCounts counts;
  if (options.cases.empty()) {
    jobs = MakeJobs(targets, originals, options, counts);
    if (!ChangesKeepLayout(targets, jobs)) return 2;
  } else if (!ReadCases(targets, originals, options.cases, jobs)) {
    return 2;
  }
  for (const sTarget& target : targets) {
    std::printf("%-38s %6zu fields %5zu units %6zu pairs  %s %lld frames\n", target.file.c_str(),
                target.fields.size(), target.units.size(), target.pairs.size(), target.route.name.c_str(),
                static_cast<long long>(target.route.frames));
  }
  std::printf("%zu fields in %zu groups and %zu alone, %zu pairs, %zu runs\n", counts.fields, counts.groups,
              counts.singles, counts.pairs, jobs.size());
  if (jobs.empty()) {
    std::fprintf(stderr, "kestrova4-sweep: these options make no run\n");
    return 2;
  }
  if (options.list) return 0;
  std::string fingerprint;
  if (!Fingerprint(targets, jobs, options, fingerprint) || !PrepareRecords(fingerprint, options)) return 2;
  const std::vector<std::size_t> pending = PendingRuns(jobs.size(), options);
  if (pending.size() < jobs.size()) {
    std::printf("%zu of %zu runs done by earlier sittings\n", jobs.size() - pending.size(), jobs.size());
  }

  auto* shared = static_cast<sShared*>(
      ::mmap(nullptr, sizeof(sShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (shared) sShared{};
  const double start = NowSeconds();
  std::vector<pid_t> workers;
  for (int w = 0; w < options.jobs; ++w) {
    const pid_t pid = ForkTied();
    if (pid == 0) {
      Work(w, targets, jobs, pending, shared, base, options);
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
      const std::uint64_t done = shared->done.load() + (jobs.size() - pending.size());
      std::fprintf(stderr, "kestrova4-sweep: %llu of %zu runs, %.0f s\n", static_cast<unsigned long long>(done),
                   jobs.size(), seconds);
    }
  }
  const double seconds = NowSeconds() - start;
  return Summarise(targets, jobs, counts, shared->done.load(), seconds, options);
}
