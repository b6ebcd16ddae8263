#pragma once
// cPictureCache: the decoded pictures of bitmap files, kept from one scene
// start to the next.
//
// Every scene start makes its surfaces from files anew, and most of them are
// the files the scene before the last one read (the sheets of every stage,
// the title's and the map's pictures). Each entry keeps the file's stamp and
// bytes beside its picture. A file whose stamp is unchanged and was settled
// when it was read is not read again; any other is read, and decoded again
// only when its bytes differ. A file changed on disk, however it was changed,
// is decoded again. A file that cannot be read or decoded is never kept.
//
// Entries are dropped least recently used first once the bytes held pass the
// cache's bound. Safe to use from several threads; the pictures handed out are
// never changed, and stay valid for as long as a caller holds them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/BmpDecoder.h"
#include "platform/FileStamp.h"

class cPictureCache {
 public:
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} * 1024 * 1024;

  explicit cPictureCache(std::size_t maxBytes = kDefaultMaxBytes) : m_MaxBytes(maxBytes) {}
  cPictureCache(const cPictureCache&) = delete;
  cPictureCache& operator=(const cPictureCache&) = delete;

  // The picture of the file named in program form as it is on disk now, or
  // null when it cannot be read or decoded.
  std::shared_ptr<const plat::sBmpImage> Load(const std::string& file);

  // What the entries hold: their files' bytes and their pictures' planes.
  std::size_t HeldBytes() const;
  std::size_t Count() const;
  void Clear();

 private:
  struct sEntry {
    plat::sFileStamp stamp;  // taken before the bytes were read
    std::vector<std::uint8_t> fileBytes;
    std::shared_ptr<const plat::sBmpImage> picture;
    std::size_t heldBytes = 0;
    std::uint64_t lastUse = 0;
  };

  std::shared_ptr<const plat::sBmpImage> KeptUnread(const std::string& file, const plat::sFileStamp& stamp);
  std::shared_ptr<const plat::sBmpImage> Kept(const std::string& file, const plat::sFileStamp& stamp,
                                              const std::vector<std::uint8_t>& bytes);
  void Keep(const std::string& file, const plat::sFileStamp& stamp, std::vector<std::uint8_t> bytes,
            std::shared_ptr<const plat::sBmpImage> picture);
  void Forget(const std::string& file);
  void DropLeastRecentlyUsed();

  const std::size_t m_MaxBytes;
  mutable std::mutex m_Mutex;
  std::map<std::string, sEntry> m_Entries;
  std::size_t m_HeldBytes = 0;
  std::uint64_t m_UseClock = 0;
};

// The pictures of the surfaces made from files, on either road.
extern cPictureCache g_SurfacePictures;
