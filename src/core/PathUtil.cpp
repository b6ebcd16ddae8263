/*
 * Converts and edits program paths as byte strings: full and relative forms against the working
 * folder, folder stripping, extension edits and the search for numbered files. The folder-aware
 * conversions split a path into components with SplitComponents, resolve "." and ".." with
 * Normalise, and rebuild the path with backslashes. SplitComponents steps over double-byte pairs,
 * so a 0x5C trail byte is never taken for a separator. ToRelativePath and ToFullPath read the
 * working folder from plat::CurrentDirectory on each call, and leave the path untouched when that
 * comes back empty. The extension helpers look only for the last "." of the whole text.
 */
#include "core/PathUtil.h"

#include <cstddef>
#include <vector>

#include "core/StringUtil.h"
#include "platform/PathResolver.h"

namespace {

// Numbered files run from _000 up to this number, three digits each, so FindLastNumberedFile
// builds 1000 candidates.
constexpr int kHighestFileNumber = 999;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Only a letter followed by a colon counts as a drive: "C:x" does, while "1:x" and "C" do not.
bool HasDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

// The components of a path, split at separators that are not trail bytes of
// a double-byte character. Empty components are dropped.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t i = 0; i < path.size();) {
    // A lead byte and its trail byte stay together even when the trail is 0x5C, so a double-byte
    // name is never cut in two. The i + 1 check makes sure both bytes lie inside the view.
    if (i + 1 < path.size() && IsMbcsPair(path.data() + i)) {
      current.append(path.substr(i, 2));
      i += 2;
    } else if (IsSeparator(path[i])) {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
      ++i;
    } else {
      current.push_back(path[i]);
      ++i;
    }
  }
  // The last component has no separator after it, so it is added here.
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// "." dropped, ".." taking back the component before it (never above the root).
std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
  std::vector<std::string> result;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped, so "a", "..", "..", "b" gives just "b".
      if (!result.empty()) result.pop_back();
      continue;
    }
    result.push_back(part);
  }
  return result;
}

// The last byte of the path is a separator of its own (not a trail byte).
bool EndsWithSeparator(std::string_view path) {
  // The quick exit covers a path whose last byte is not a separator at all. Otherwise the whole
  // path is walked from the start, since only a forward scan can tell whether that byte is the
  // trail of a pair.
  if (path.empty() || !IsSeparator(path.back())) return false;
  std::size_t i = 0;
  std::size_t lastSeparator = std::string_view::npos;
  while (i < path.size()) {
    if (i + 1 < path.size() && IsMbcsPair(path.data() + i)) {
      i += 2;
    } else {
      if (IsSeparator(path[i])) lastSeparator = i;
      ++i;
    }
  }
  // For "ab\" the last separator is recorded at index 2, which is size - 1, so the result is true.
  // A final 0x5C taken as a trail byte is never recorded.
  return lastSeparator == path.size() - 1;
}

std::string JoinFull(const std::vector<std::string>& parts) {
  // No components means the root itself, so the result still reads as a full path.
  if (parts.empty()) return "\\";
  std::string path;
  for (const std::string& part : parts) {
    path += '\\';
    path += part;
  }
  return path;
}

}  // namespace

bool IsRelativePath(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return false;
  return !HasDrive(path);
}

bool ToRelativePath(std::string& path) {
  if (IsRelativePath(path)) return true;
  // The working folder has no drive, so a path on a drive has no way to it.
  if (HasDrive(path)) return false;
  const std::string currentDirectory = plat::CurrentDirectory();
  if (currentDirectory.empty()) return false;

  // Both sides are normalised so that "." and ".." cannot hide a shared prefix. Components are
  // compared byte for byte, case included.
  const std::vector<std::string> from = Normalise(SplitComponents(currentDirectory));
  const std::vector<std::string> to = Normalise(SplitComponents(path));
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;

  std::string relative;
  // Each working-folder component past the common prefix becomes one "..". Example: working folder
  // \h\g\data and path \h\g\save\f share 2 components, which gives ..\save\f.
  for (std::size_t i = common; i < from.size(); ++i) relative += relative.empty() ? ".." : "\\..";
  for (std::size_t i = common; i < to.size(); ++i) {
    if (!relative.empty()) relative += '\\';
    relative += to[i];
  }
  // A path equal to the working folder becomes "." rather than an empty string.
  if (relative.empty()) relative = ".";
  path = std::move(relative);
  return true;
}

bool ToFullPath(std::string& path) {
  if (!IsRelativePath(path)) return true;
  const std::string currentDirectory = plat::CurrentDirectory();
  if (currentDirectory.empty()) return false;

  // The relative parts are appended to the working folder's parts before normalising, so ..\x from
  // \h\g\data resolves to \h\g\x.
  std::vector<std::string> parts = SplitComponents(currentDirectory);
  const std::vector<std::string> relative = SplitComponents(path);
  parts.insert(parts.end(), relative.begin(), relative.end());
  std::string full = JoinFull(Normalise(parts));
  // A folder named with a trailing separator keeps it, so a file name can be
  // appended to the result as to the original.
  if (EndsWithSeparator(path) && full.back() != '\\') full += '\\';
  path = std::move(full);
  return true;
}

void StripDirectory(std::string& path) {
  std::size_t start = 0;
  // The scan runs from the front so a 0x5C trail byte is skipped together with its lead byte.
  // start ends just after the last real separator, or stays 0 when there is none.
  for (std::size_t i = 0; i < path.size();) {
    if (IsMbcsPair(path.c_str() + i)) {
      i += 2;
    } else {
      if (IsSeparator(path[i])) start = i + 1;
      ++i;
    }
  }
  path.erase(0, start);
}

bool ChangeExtension(std::string& dest, std::string_view source, const char* extension) {
  // The result is built in a local string, so dest may be the very string that source views.
  std::string result(source);
  const std::size_t dot = result.rfind('.');
  if (dot == std::string::npos) {
    dest = std::move(result);
    return false;
  }
  if (extension != nullptr) {
    // resize(dot + 1) keeps the dot, so "a.txt" with "bak" gives "a.bak". A null extension cuts
    // before the dot instead, giving "a".
    result.resize(dot + 1);
    result += extension;
  } else {
    result.resize(dot);
  }
  dest = std::move(result);
  return true;
}

bool RemoveExtension(std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  path.resize(dot);
  return true;
}

bool GetExtension(std::string& dest, std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  // A dot as the last byte gives an empty extension: "a." gives "".
  dest.assign(path.substr(dot + 1));
  return true;
}

bool InsertDigits(std::string& dest, std::string_view source, int digitA, int digitB) {
  if (digitA < 0 || digitA > 9 || digitB < 0 || digitB > 9) return false;
  const std::size_t dot = source.rfind('.');
  if (dot == std::string_view::npos) return false;
  // Example: "save.dat" with digits 0 and 7 gives "save", then "_07", then ".dat", which is
  // "save_07.dat". The result is built aside so dest may alias source.
  std::string result(source.substr(0, dot));
  result += '_';
  result += static_cast<char>('0' + digitA);
  result += static_cast<char>('0' + digitB);
  result.append(source.substr(dot));
  dest = std::move(result);
  return true;
}

bool FindLastNumberedFile(std::string& dest, std::string_view source, const char* extension) {
  std::string base;
  // For a source without a dot, base is the source itself; the false result is not needed here.
  ChangeExtension(base, source, extension);
  std::vector<std::string> candidates;
  candidates.reserve(kHighestFileNumber + 1);
  // Candidates are listed from 999 downward, so the first one that exists has the highest number.
  // The number 42 formats as _042 from its three digits 0, 4 and 2.
  for (int number = kHighestFileNumber; number >= 0; --number) {
    std::string& candidate = candidates.emplace_back();
    FormatString(candidate, "%s_%d%d%d", base.c_str(), number / 100, number / 10 % 10, number % 10);
  }
  // A negative index is taken to mean that no candidate exists.
  const int found = plat::FirstExistingFile(candidates);
  if (found < 0) return false;
  // The candidate is moved out only after the search, so dest may alias source.
  dest = std::move(candidates[static_cast<std::size_t>(found)]);
  return true;
}
