#include "data/DefaultData.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "core/ErrorBox.h"
#include "core/Log.h"
#include "data/DefaultTreeCopy.h"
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

// The most the copy may write: kMostDefaultEntries files and folders, and no
// more bytes than the disk holding the game folder has free, since a copy
// that needs more would fail there anyway (its bytes count the files alone,
// not the file system's own blocks, so a copy that just fits by this count can
// still run out of room; it then fails whole). When the free space cannot be
// read, only the disk itself limits the bytes, and a copy that runs out of room
// fails whole in the same way.
cTreeSize DefaultCopyBound(const fs::path& gameFolder) {
  std::error_code ec;
  const fs::space_info space = fs::space(gameFolder, ec);
  return {kMostDefaultEntries, ec ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t{space.available}};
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
  const fs::path target = fs::absolute(data);
  return CopyDefaultTree(fs::absolute(source), target, DefaultCopyBound(target.parent_path()));
}
