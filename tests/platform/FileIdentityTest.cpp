// File identities: the same for every path to one file or folder, different
// for different ones, and none for a path that leads nowhere.

#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, EveryPathToOneFileGivesItsIdentityAndOnlyItsOwn) {
  const testsupport::cTempFolder folder("kestrova_identity");
  const fs::path root = folder.Path();
  fs::create_directories(root / "a" / "inner");
  fs::create_directories(root / "b");
  std::ofstream(root / "a" / "same.dat") << "x";
  std::ofstream(root / "b" / "same.dat") << "x";
  // The link's target "a" is relative, so it resolves against root and names root/a.
  fs::create_symlink("a", root / "link");

  // A failed lookup is reported with its path and the error's message, and still returns the
  // untouched identity, so the comparisons below run on.
  const auto identity = [](const fs::path& path) {
    plat::sFileIdentity id;
    std::error_code error;
    EXPECT_TRUE(plat::IdentifyNativeFile(path.string(), id, error)) << path << ": " << error.message();
    return id;
  };
  const plat::sFileIdentity a = identity(root / "a");
  EXPECT_EQ(identity(root / "link"), a) << "a link leads to what it names";
  // Stepping into inner and back out with ".." reaches a again, so the path's spelling does not
  // change the identity.
  EXPECT_EQ(identity(root / "a" / "inner" / ".."), a);
  EXPECT_NE(identity(root / "b"), a);
  // The inner folder is distinct from its parent, even though a path holds the other.
  EXPECT_NE(identity(root / "a" / "inner"), a);
  EXPECT_EQ(identity(root / "link" / "same.dat"), identity(root / "a" / "same.dat"));
  EXPECT_NE(identity(root / "b" / "same.dat"), identity(root / "a" / "same.dat")) << "equal contents, another file";

  plat::sFileIdentity none;
  std::error_code error;
  // A missing path gives false and leaves ENOENT in the error code.
  EXPECT_FALSE(plat::IdentifyNativeFile((root / "missing").string(), none, error));
  EXPECT_EQ(error.value(), ENOENT);
}

}  // namespace
