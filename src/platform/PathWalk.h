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
// cannot be asked so is walked one component at a time. Either way the
// walk reaches the same place and counts the same components: what it
// counts is what a look-up pays by, which must not depend on the system.
//
// A walk resolves as the system does: "." stays, ".." goes to the parent
// of the folder reached (of a link's target, not of the link), a target
// that starts with "/" starts again at the root, an empty target leads
// nowhere, and a walk that meets more than kMaxLinks links leads nowhere.
// It also leads nowhere once a run of components takes it past
// kMaxComponents, which only links can make it walk: 40 links of 4 KB
// targets are 80000, that a system without the call would walk one at a
// time for a third of a second.
// A walk is used on one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// True when `path`, from the working folder, names something the system
// reaches without meeting a link, the last component included. The path
// holds no "." and no ".." but leading ones. Where the system cannot be
// asked to follow no link, what the path reaches is named by the system
// (/proc/self/fd), a name that holds no link, and compared with the path
// written from the root; without such names, false.
bool ThereWithoutLinks(const std::string& path);

class cPathWalk {
 public:
  // The most links the system follows in one path.
  static constexpr int kMaxLinks = 40;
  // The most components a walk visits.
  static constexpr std::uint64_t kMaxComponents = 4096;

  // A walk that starts at the root, or at the working folder.
  explicit cPathWalk(bool fromRoot);
  ~cPathWalk();
  cPathWalk(const cPathWalk&) = delete;
  cPathWalk& operator=(const cPathWalk&) = delete;

  // True when the folder reached has an entry `name`: a file, a folder or a
  // link, even one that leads nowhere (a link there is not followed). When
  // what the walk reached is no folder, that ends the walk.
  bool Has(const std::string& name);
  // Walks on to `name`, following links, a folder or anything else. False
  // when it leads nowhere, which ends the walk: every later call answers
  // false.
  bool Enter(const std::string& name);
  bool Ended() const { return m_Reached < 0; }

  // The components walked so far: each one entered, each link met, and
  // each component of a link's target each time the link is met. A run of
  // components that leads nowhere counts in full.
  std::uint64_t Components() const { return m_Components; }
  // The links met.
  std::uint64_t Links() const { return static_cast<std::uint64_t>(m_Links); }

 private:
  bool Walk(const std::vector<std::string>& names);
  std::size_t LinkFreeRun(const std::vector<std::string>& names, std::size_t from);
  std::size_t Run(const std::vector<std::string>& names, std::size_t from, std::size_t count);
  std::size_t HalvedRun(const std::vector<std::string>& names, std::size_t from, std::size_t count);
  std::size_t RunOneByOne(const std::vector<std::string>& names, std::size_t from, std::size_t count);
  bool EnterLink(const std::string& name);
  bool MoveTo(int reached);

  int m_Reached = -1;
  int m_Links = 0;
  std::uint64_t m_Components = 0;
};

}  // namespace plat
