#include "platform/PathWalk.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>

namespace plat {
namespace {

// Whatever a walk reaches is held as a path descriptor: a folder, a file,
// anything but a link.
constexpr int kReachedFlags = O_PATH | O_CLOEXEC;

// Set once the system refuses to open without links: it will go on doing so.
std::atomic<bool> sOpeningWithoutLinksRefused{false};

int AskToOpenWithoutLinks(int folder, const char* path, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, folder, path, &how, sizeof how));
}

// No such call (an older kernel), or one a sandbox's filter refuses.
bool RefusalError(int error) { return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG; }

// Whether the system refuses the call for the root itself: a path a file
// system or a security module forbids is refused only for that path.
bool RefusedForTheRoot() {
  const int root = AskToOpenWithoutLinks(AT_FDCWD, "/", kReachedFlags);
  if (root < 0) return RefusalError(errno);
  ::close(root);
  return false;
}

std::string Joined(const std::vector<std::string>& names, std::size_t from, std::size_t count) {
  std::string path;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i > from) path += '/';
    path += names[i];
  }
  return path;
}

// A target that ends in "/" leads to a folder only, as "/." does.
std::vector<std::string> TargetComponents(std::string_view target) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < target.size()) {
    std::size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    if (end > start) components.emplace_back(target.substr(start, end - start));
    start = end + 1;
  }
  if (target.back() == '/') components.emplace_back(".");
  return components;
}

// Opens `path` from `folder` (a descriptor, or AT_FDCWD) with `flags`, the
// system asked to follow no link on the way, the last component included,
// as openat does: a descriptor, or -1 and errno. ELOOP says the path met a
// link; ENOSYS says the system cannot be asked so (an older kernel, or a
// sandbox that refuses the call), and it is not asked again.
int OpenWithoutLinks(int folder, const std::string& path, int flags) {
  if (!sOpeningWithoutLinksRefused.load(std::memory_order_relaxed)) {
    const int opened = AskToOpenWithoutLinks(folder, path.c_str(), flags);
    if (opened >= 0 || !RefusalError(errno)) return opened;
    const int error = errno;
    if (!RefusedForTheRoot()) {
      errno = error;
      return -1;
    }
    sOpeningWithoutLinksRefused.store(true, std::memory_order_relaxed);
  }
  errno = ENOSYS;
  return -1;
}

// `path`, relative to the working folder, written from the root, its
// leading ".." taken away with the names before them; empty when the
// working folder has no name.
std::string FromTheRoot(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  char workingFolder[PATH_MAX];
  if (::getcwd(workingFolder, sizeof workingFolder) == nullptr || workingFolder[0] != '/') return {};
  std::string full = workingFolder;
  while (path == ".." || path.substr(0, 3) == "../") {
    full.erase(std::max<std::size_t>(full.rfind('/'), 1));
    path.remove_prefix(std::min<std::size_t>(path.size(), 3));
  }
  if (!path.empty()) {
    if (full.back() != '/') full += '/';
    full += path;
  }
  return full;
}

// The name the system gives what `path` reaches, following links, compared
// with the path written from the root.
bool ThereByTheSystemsName(const std::string& path) {
  const int opened = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (opened < 0) return false;
  char name[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(opened)).c_str(), name, sizeof name);
  ::close(opened);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof name)) return false;
  return std::string_view(name, static_cast<std::size_t>(length)) == FromTheRoot(path);
}

// The most components from `from` whose path the system takes: a link's
// target of 4095 bytes ending in "/" gains a "." and is one byte too long.
std::size_t TakenRun(const std::vector<std::string>& names, std::size_t from) {
  std::size_t count = 0, length = 0;
  while (from + count < names.size()) {
    length += names[from + count].size() + (count > 0 ? 1 : 0);
    if (length >= PATH_MAX && count > 0) break;
    ++count;
  }
  return count;
}

}  // namespace

bool ThereWithoutLinks(const std::string& path) {
  const int opened = OpenWithoutLinks(AT_FDCWD, path, kReachedFlags);
  if (opened >= 0) {
    ::close(opened);
    return true;
  }
  return errno == ENOSYS && ThereByTheSystemsName(path);
}

cPathWalk::cPathWalk(bool fromRoot) : m_Reached(::open(fromRoot ? "/" : ".", kReachedFlags | O_DIRECTORY)) {}

cPathWalk::~cPathWalk() { MoveTo(-1); }

bool cPathWalk::Has(const std::string& name) {
  if (m_Reached < 0) return false;
  if (name == "." || name == "..") return true;
  struct stat status;
  if (::fstatat(m_Reached, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno == ENOTDIR) MoveTo(-1);
  return false;
}

bool cPathWalk::Enter(const std::string& name) { return m_Reached >= 0 && Walk({name}); }

bool cPathWalk::Walk(const std::vector<std::string>& names) {
  std::size_t done = 0;
  while (done < names.size()) {
    done += LinkFreeRun(names, done);
    if (m_Reached < 0) return false;
    if (m_Components >= kMaxComponents) return MoveTo(-1);
    if (done == names.size()) break;
    if (!EnterLink(names[done])) return false;
    ++done;
  }
  return true;
}

// Walks the longest run of `names` from `from` that meets no link, and
// returns its length, asking the system for as much of it at once as it
// takes. A run that leads nowhere ends the walk, and counts in full: the
// system walked some of it, and the count must not depend on how far each
// way of walking it went before it found so.
std::size_t cPathWalk::LinkFreeRun(const std::vector<std::string>& names, std::size_t from) {
  const std::size_t rest = names.size() - from;
  std::size_t walked = 0;
  while (walked < rest) {
    const std::size_t count = TakenRun(names, from + walked);
    const std::size_t run = Run(names, from + walked, count);
    walked += run;
    if (m_Reached < 0 || run < count) break;
  }
  m_Components += m_Reached < 0 ? rest : walked;
  return walked;
}

// Walks `count` components from `from` up to the first link among them, and
// returns how many it walked.
std::size_t cPathWalk::Run(const std::vector<std::string>& names, std::size_t from, std::size_t count) {
  const int whole = OpenWithoutLinks(m_Reached, Joined(names, from, count), kReachedFlags);
  if (whole >= 0) {
    MoveTo(whole);
    return count;
  }
  if (errno == ENOSYS) return RunOneByOne(names, from, count);
  if (errno == ELOOP) return HalvedRun(names, from, count);
  MoveTo(-1);
  return count;
}

// The run up to the link the system met on the way, halved until the
// component where it meets it is found, each half asked from the folder the
// one before it reached.
std::size_t cPathWalk::HalvedRun(const std::vector<std::string>& names, std::size_t from, std::size_t count) {
  // Walking `walked` components meets no link and reaches `reached` (-1:
  // the folder the run starts from); walking `met` meets one.
  std::size_t walked = 0, met = count;
  int reached = -1;
  while (met - walked > 1) {
    const std::size_t middle = walked + (met - walked) / 2;
    const int probe = OpenWithoutLinks(reached >= 0 ? reached : m_Reached,
                                       Joined(names, from + walked, middle - walked), kReachedFlags);
    if (probe < 0) {
      met = middle;
      continue;
    }
    if (reached >= 0) ::close(reached);
    reached = probe;
    walked = middle;
  }
  if (reached >= 0) MoveTo(reached);
  return walked;
}

// The run one component at a time, each looked at without following it
// before it is entered, up to the first link.
std::size_t cPathWalk::RunOneByOne(const std::vector<std::string>& names, std::size_t from, std::size_t count) {
  std::size_t walked = 0;
  for (std::size_t i = from; i < from + count; ++i, ++walked) {
    struct stat status;
    if (::fstatat(m_Reached, names[i].c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      MoveTo(-1);
      break;
    }
    if (S_ISLNK(status.st_mode)) break;
    if (!MoveTo(::openat(m_Reached, names[i].c_str(), kReachedFlags | O_NOFOLLOW))) break;
  }
  return walked;
}

// Replaces the link `name` of the folder reached by its target, walked from
// that folder, or from the root.
bool cPathWalk::EnterLink(const std::string& name) {
  ++m_Components;
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(m_Reached, name.c_str(), target, sizeof target);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof target) || ++m_Links > kMaxLinks) return MoveTo(-1);
  const std::string_view written(target, static_cast<std::size_t>(length));
  if (written.front() == '/' && !MoveTo(::open("/", kReachedFlags | O_DIRECTORY))) return false;
  return Walk(TargetComponents(written));
}

// Holds `reached` in place of what the walk reached; -1 ends the walk.
bool cPathWalk::MoveTo(int reached) {
  if (m_Reached >= 0) ::close(m_Reached);
  m_Reached = reached;
  return reached >= 0;
}

}  // namespace plat
