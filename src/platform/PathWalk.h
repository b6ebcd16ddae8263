#pragma once
// cPathWalk: a path walked from a folder held open, following symbolic
// links as the system does when it resolves a path, and counting what that
// resolution walks.
//
// The path resolver (platform/PathResolver.h) checks a name that is not
// there as written component by component, and so a path through links,
// whose cost the system hides: every link it meets it replaces by its
// target, up to 4 KB of components, for up to 40 links a path. A walk
// knows those components, so that what a look-up costs is known, and walks
// the links before a component once, where a check of each component from
// the start would walk them all again.
//
// Runs of components without a link are left to the system, asked to
// follow none: a run that meets one is halved until the link is found,
// which is then read and its target walked in its place. A system that
// cannot be asked so is walked one component at a time.
//
// A walk resolves as the system does: "." stays, ".." goes to the parent
// of the folder reached (of a link's target, not of the link), a target
// that starts with "/" starts again at the root, an empty target leads
// nowhere, and a walk that meets more than kMaxLinks links leads nowhere.
// A walk is used on one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Opens `path` from `folder` (a descriptor, or AT_FDCWD) with `flags`, the
// system asked to follow no link on the way, as openat does: a descriptor,
// or -1 and errno. ELOOP says the path met a link; SystemRefused says the
// system could not be asked so.
int OpenWithoutLinks(int folder, const std::string& path, int flags);
bool SystemRefused(int error);

class cPathWalk {
 public:
  // The most links the system follows in one path.
  static constexpr int kMaxLinks = 40;

  // A walk that starts at the root, or at the working folder.
  explicit cPathWalk(bool fromRoot);
  ~cPathWalk();
  cPathWalk(const cPathWalk&) = delete;
  cPathWalk& operator=(const cPathWalk&) = delete;

  // True when the folder reached has an entry `name`: a file, a folder or a
  // link, even one that leads nowhere (a link there is not followed).
  bool Has(const std::string& name);
  // Walks into each of `names` in turn, following links. False when they
  // lead to no folder, which ends the walk: every later call answers false.
  bool Enter(const std::vector<std::string>& names);

  // The components the system walks to resolve the path walked so far, a
  // link's target counted in full each time it is met.
  std::uint64_t Components() const { return m_Components; }
  // The components the system walked for this walk's own calls, and the
  // calls it made.
  std::uint64_t ComponentsProbed() const { return m_Probed; }
  std::uint64_t Calls() const { return m_Calls; }
  // True once the walk has met a link.
  bool MetLink() const { return m_Links > 0; }

 private:
  bool Walk(const std::vector<std::string>& names);
  std::size_t LinkFreeRun(const std::vector<std::string>& names, std::size_t from);
  int Probe(const std::vector<std::string>& names, std::size_t from, std::size_t count);
  int ProbeOneByOne(const std::vector<std::string>& names, std::size_t from, std::size_t count);
  bool EnterLink(const std::string& name);
  bool MoveTo(int folder);

  int m_Folder = -1;
  int m_Links = 0;
  std::uint64_t m_Components = 0;
  std::uint64_t m_Probed = 0;
  std::uint64_t m_Calls = 0;
};

}  // namespace plat
