#include "platform/PathWalk.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

namespace plat {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Set once the system refuses to open without links: it will go on doing so.
std::atomic<bool> sOpeningWithoutLinksRefused{false};

std::vector<std::string> TargetComponents(std::string_view target) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < target.size()) {
    std::size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    if (end > start) components.emplace_back(target.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

void CloseKeepingErrno(int descriptor) {
  const int error = errno;
  if (descriptor >= 0) ::close(descriptor);
  errno = error;
}

}  // namespace

int OpenWithoutLinks(int folder, const std::string& path, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how));
}

// No such call (an older kernel), or one a sandbox's filter refuses.
bool SystemRefused(int error) { return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG; }

cPathWalk::cPathWalk(bool fromRoot) : m_Folder(::open(fromRoot ? "/" : ".", kFolderFlags)) { ++m_Calls; }

cPathWalk::~cPathWalk() {
  if (m_Folder >= 0) ::close(m_Folder);
}

bool cPathWalk::Has(const std::string& name) {
  if (m_Folder < 0) return false;
  if (name == "." || name == "..") return true;
  ++m_Calls;
  struct stat status;
  return ::fstatat(m_Folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool cPathWalk::Enter(const std::vector<std::string>& names) { return m_Folder >= 0 && Walk(names); }

bool cPathWalk::Walk(const std::vector<std::string>& names) {
  std::size_t done = 0;
  while (done < names.size()) {
    done += LinkFreeRun(names, done);
    if (m_Folder < 0) return false;
    if (done == names.size()) break;
    if (!EnterLink(names[done])) return false;
    ++done;
  }
  return true;
}

// Walks the longest run of `names` from `from` that meets no link, and
// returns its length: the whole run in one call, else halving it until the
// component where it meets one is found. A run that leads nowhere ends the
// walk.
std::size_t cPathWalk::LinkFreeRun(const std::vector<std::string>& names, std::size_t from) {
  const std::size_t rest = names.size() - from;
  const int whole = Probe(names, from, rest);
  if (whole >= 0) {
    m_Components += rest;
    MoveTo(whole);
    return rest;
  }
  if (errno != ELOOP) {
    MoveTo(-1);
    return 0;
  }
  // Walking `walked` components meets no link; walking `met` meets one.
  std::size_t walked = 0, met = rest;
  int reached = -1;
  while (met - walked > 1) {
    const std::size_t middle = walked + (met - walked) / 2;
    const int probe = Probe(names, from, middle);
    if (probe < 0) {
      met = middle;
      continue;
    }
    CloseKeepingErrno(reached);
    reached = probe;
    walked = middle;
  }
  if (reached >= 0) MoveTo(reached);
  m_Components += walked;
  return walked;
}

// A descriptor of the folder `count` components of `names` from `from`
// lead to, none of them a link, or -1 and errno (ELOOP where one is).
int cPathWalk::Probe(const std::vector<std::string>& names, std::size_t from, std::size_t count) {
  m_Probed += count;
  if (!sOpeningWithoutLinksRefused.load(std::memory_order_relaxed)) {
    std::string path;
    for (std::size_t i = from; i < from + count; ++i) {
      if (i > from) path += '/';
      path += names[i];
    }
    ++m_Calls;
    const int opened = OpenWithoutLinks(m_Folder, path, kFolderFlags);
    if (opened >= 0 || !SystemRefused(errno)) return opened;
    sOpeningWithoutLinksRefused.store(true, std::memory_order_relaxed);
  }
  return ProbeOneByOne(names, from, count);
}

int cPathWalk::ProbeOneByOne(const std::vector<std::string>& names, std::size_t from, std::size_t count) {
  int reached = -1;
  for (std::size_t i = from; i < from + count; ++i) {
    const int folder = reached >= 0 ? reached : m_Folder;
    struct stat status;
    m_Calls += 2;
    if (::fstatat(folder, names[i].c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      CloseKeepingErrno(reached);
      return -1;
    }
    if (!S_ISDIR(status.st_mode)) {
      if (reached >= 0) ::close(reached);
      errno = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
      return -1;
    }
    const int next = ::openat(folder, names[i].c_str(), kFolderFlags | O_NOFOLLOW);
    CloseKeepingErrno(reached);
    reached = next;
    if (next < 0) return -1;
  }
  return reached;
}

// Replaces the link `name` of the folder reached by its target, walked from
// that folder, or from the root.
bool cPathWalk::EnterLink(const std::string& name) {
  ++m_Components;
  ++m_Calls;
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(m_Folder, name.c_str(), target, sizeof target);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof target) || ++m_Links > kMaxLinks) return MoveTo(-1);
  const std::string_view written(target, static_cast<std::size_t>(length));
  if (written.front() == '/') {
    ++m_Calls;
    if (!MoveTo(::open("/", kFolderFlags))) return false;
  }
  return Walk(TargetComponents(written));
}

// Holds `folder` in place of the folder reached; -1 ends the walk.
bool cPathWalk::MoveTo(int folder) {
  if (m_Folder >= 0) ::close(m_Folder);
  m_Folder = folder;
  return folder >= 0;
}

}  // namespace plat
