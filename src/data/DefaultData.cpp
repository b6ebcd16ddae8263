#include "data/DefaultData.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ErrorBox.h"
#include "core/Log.h"
#include "data/PathTable.h"
#include "platform/PathResolver.h"

namespace fs = std::filesystem;

namespace {

// The Linux path of a folder entry of the path table, without its final
// separator ("data\" -> "data"), so that it names the folder itself.
fs::path FolderPath(const char* programPath) {
  std::string native = plat::NativePath(programPath);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return fs::path(native);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// True when anything (file, folder, link, even a dangling one) has this name.
bool SomethingExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool AskToCreate() {
  return ShowMessageBox("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認", MB_YESNO) ==
         IDYES;
}

void ReportCopyFailure(const fs::path& path, const std::string& reason) {
  ReportPrintfLog("CreateDefaultData : %s : %s", path.c_str(), reason.c_str());
}

// True when `path` is `folder` or lies below it; both are canonical.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

// Copies default\ file by file. A link is followed, and what it leads to is
// copied, only when that lies in the game folder (or in default\ itself,
// wherever default\ is): a link out of it could pull in a whole disk. A link
// back to a folder being copied (or to one holding it, or to the copy being
// made) would copy for ever and is refused too, as is a link that leads
// nowhere. Links that never loop can still multiply: two links in a folder
// to a second folder holding two links to a third, and so on, copy the last
// folder 2^depth times. So a folder is copied through links at most
// kMostCopiesThroughLinks times: a few links sharing one folder copy whole,
// and such a chain is refused before it can fill the disk. Anything that is
// neither a file nor a folder cannot be copied faithfully. Every refusal
// fails the whole copy with a report line.
class cTreeCopy {
 public:
  static constexpr int kMostCopiesThroughLinks = 8;

  cTreeCopy(fs::path gameFolder, fs::path source, fs::path scratch)
      : m_GameFolder(std::move(gameFolder)), m_Source(std::move(source)), m_Scratch(std::move(scratch)) {}

  // `from` is canonical; `to` is made as a new folder.
  bool CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec) {
      ReportCopyFailure(to, ec.message());
      return false;
    }
    m_OpenFolders.push_back(from);
    bool copied = true;
    fs::directory_iterator it(from, ec);
    for (; copied && !ec && it != fs::directory_iterator(); it.increment(ec)) {
      copied = CopyEntry(it->path(), to / it->path().filename());
    }
    if (copied && ec) {
      ReportCopyFailure(from, ec.message());
      copied = false;
    }
    m_OpenFolders.pop_back();
    return copied;
  }

 private:
  bool CopyEntry(const fs::path& path, const fs::path& dest) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) {
      ReportCopyFailure(path, ec.message());
      return false;
    }
    if (fs::is_symlink(status)) return CopyLinked(path, dest);
    return CopyResolved(path, status, dest);
  }

  bool CopyLinked(const fs::path& link, const fs::path& dest) {
    std::error_code ec;
    const fs::path target = fs::canonical(link, ec);
    if (ec) {
      ReportCopyFailure(link, ec.message());
      return false;
    }
    if (!IsWithin(target, m_GameFolder) && !IsWithin(target, m_Source)) {
      ReportCopyFailure(link, "a link leading out of the game folder, to " + target.string());
      return false;
    }
    const fs::file_status status = fs::status(target, ec);
    if (ec) {
      ReportCopyFailure(link, ec.message());
      return false;
    }
    if (fs::is_directory(status) && LeadsIntoTheCopy(target)) {
      ReportCopyFailure(link, "a link back to a folder that holds it, or into the copy, loops");
      return false;
    }
    if (fs::is_directory(status) && ++m_CopiesThroughLinks[target.string()] > kMostCopiesThroughLinks) {
      ReportCopyFailure(link, "links lead to this folder more than " + std::to_string(kMostCopiesThroughLinks) +
                                  " times, copying it over and over");
      return false;
    }
    return CopyResolved(target, status, dest);
  }

  bool LeadsIntoTheCopy(const fs::path& folder) const {
    if (IsWithin(m_Scratch, folder) || IsWithin(folder, m_Scratch)) return true;
    for (const fs::path& open : m_OpenFolders) {
      if (IsWithin(open, folder)) return true;
    }
    return false;
  }

  // `path` is no link (a canonical link target or a plain entry).
  bool CopyResolved(const fs::path& path, const fs::file_status& status, const fs::path& dest) {
    if (fs::is_directory(status)) return CopyFolder(path, dest);
    if (!fs::is_regular_file(status)) {
      ReportCopyFailure(path, "neither a file nor a folder");
      return false;
    }
    std::error_code ec;
    fs::copy_file(path, dest, fs::copy_options::none, ec);
    if (ec) ReportCopyFailure(path, ec.message());
    return !ec;
  }

  fs::path m_GameFolder;
  fs::path m_Source;
  fs::path m_Scratch;
  std::vector<fs::path> m_OpenFolders;  // canonical, outermost first
  std::map<std::string, int> m_CopiesThroughLinks;  // by canonical folder
};

bool CopyTree(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  const fs::path gameFolder = fs::canonical(source.parent_path(), ec);
  const fs::path canonicalSource = ec ? fs::path() : fs::canonical(source, ec);
  const fs::path scratch = ec ? fs::path() : fs::weakly_canonical(target, ec);
  if (ec) {
    ReportCopyFailure(source, ec.message());
    return false;
  }
  return cTreeCopy(gameFolder, canonicalSource, scratch).CopyFolder(canonicalSource, target);
}

// Copies the source folder to a scratch folder beside the target and renames
// it into place. Nothing is left behind on failure.
bool CopyFolderWhole(const fs::path& source, const fs::path& target) {
  fs::path scratch = target;
  scratch += ".copying";
  std::error_code ec;
  fs::remove_all(scratch, ec);  // our own leftover of an interrupted run
  bool copied = CopyTree(source, scratch);
  if (copied) {
    fs::rename(scratch, target, ec);
    if (ec) ReportCopyFailure(target, ec.message());
    copied = !ec;
  }
  if (!copied) fs::remove_all(scratch, ec);
  return copied;
}

}  // namespace

bool CreateDefaultData(HWND) {
  const fs::path data = FolderPath(g_PathTable[PATH_DATA]);
  if (IsFolder(data)) return true;
  if (SomethingExists(data)) {
    ReportPrintfLog("CreateDefaultData : %s is not a folder; it is left as it is", data.c_str());
    return false;
  }
  const fs::path source = FolderPath(g_PathTable[PATH_DEFAULT]);
  if (!IsFolder(source)) return false;
  if (!AskToCreate()) return false;
  return CopyFolderWhole(fs::absolute(source), fs::absolute(data));
}
