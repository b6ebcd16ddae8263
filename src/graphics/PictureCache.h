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

  // As Load, for a caller that wants several pictures kept at once, the
  // bytes of their entries within `room`: the file's entry takes its bytes
  // from `room`. An entry that does not fit in what is left is neither kept
  // nor allowed to drop another; `room` is then used up (0) and null
  // returns, as it does for a file that cannot be read or decoded.
  std::shared_ptr<const plat::sBmpImage> LoadWithin(const std::string& file, std::size_t& room);

  // What the entries hold: their files' bytes and their pictures' planes.
  std::size_t HeldBytes() const;
  std::size_t Count() const;
  std::size_t MaxBytes() const;
  // A new bound, the entries past it dropped at once (tests keep their
  // fixtures small with it).
  void SetMaxBytes(std::size_t maxBytes);
  void Clear();

 private:
  struct sEntry {
    plat::sFileStamp stamp;  // taken before the bytes were read
    std::vector<std::uint8_t> fileBytes;
    std::shared_ptr<const plat::sBmpImage> picture;
    std::size_t heldBytes = 0;
    std::uint64_t lastUse = 0;
  };

  // Load, and LoadWithin with a room.
  std::shared_ptr<const plat::sBmpImage> LoadInRoom(const std::string& file, std::size_t* room);
  // The entry's picture when it is kept already, by an unchanged stamp or by
  // the same bytes, taking its bytes from `room` when there is one; `found`
  // tells an entry kept but not within the room from none.
  std::shared_ptr<const plat::sBmpImage> KeptUnread(const std::string& file, const plat::sFileStamp& stamp,
                                                    std::size_t* room, bool& found);
  std::shared_ptr<const plat::sBmpImage> Kept(const std::string& file, const plat::sFileStamp& stamp,
                                              const std::vector<std::uint8_t>& bytes, std::size_t* room,
                                              bool& found);
  // False, keeping nothing, when there is a room and the entry does not fit.
  bool Keep(const std::string& file, const plat::sFileStamp& stamp, std::vector<std::uint8_t> bytes,
            std::shared_ptr<const plat::sBmpImage> picture, std::size_t* room);
  void Forget(const std::string& file);
  void DropLeastRecentlyUsed();

  std::size_t m_MaxBytes;
  mutable std::mutex m_Mutex;
  std::map<std::string, sEntry> m_Entries;
  std::size_t m_HeldBytes = 0;
  std::uint64_t m_UseClock = 0;
};

// The pictures of the surfaces made from files, on either road.
extern cPictureCache g_SurfacePictures;
