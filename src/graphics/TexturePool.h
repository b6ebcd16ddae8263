#pragma once
// cTexturePool: the file textures of surfaces that were released unchanged,
// kept for the next load of the same picture.
//
// A Direct3D texture loaded from a file is made from the file's picture and
// the loader's key colour alone, and every scene start makes its textures
// anew, mostly from the files the scene before the last one loaded. When a
// surface releases a file texture that nothing has written since it was
// loaded (its pixel surface's write count is as it was just after the load),
// the texture is kept here with what it was made from; a later load of the
// same picture, key and size takes it back instead of making and filling a
// new one. Pictures are those of g_SurfacePictures, which hands out the same
// picture only while a file's bytes are unchanged, so a changed file never
// meets a texture of its old bytes.
//
// Textures are dropped least recently kept first once their bytes pass the
// bound. Safe to use from several threads.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "platform/BmpDecoder.h"
#include "platform/PixelSurface.h"

class cTexturePool {
 public:
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} * 1024 * 1024;

  // What a texture was made from.
  struct sRecipe {
    std::shared_ptr<const plat::sBmpImage> picture;
    std::uint32_t keyRgb = 0;
    int width = 0;  // the texture's size, padding included
    int height = 0;
  };

  explicit cTexturePool(std::size_t maxBytes = kDefaultMaxBytes) : m_MaxBytes(maxBytes) {}
  cTexturePool(const cTexturePool&) = delete;
  cTexturePool& operator=(const cTexturePool&) = delete;

  void Keep(sRecipe recipe, std::unique_ptr<plat::cPixelSurface> texture);
  // A kept texture made from this picture with this key and size, or null.
  std::unique_ptr<plat::cPixelSurface> Take(const plat::sBmpImage* picture, std::uint32_t keyRgb, int width,
                                            int height);

  std::size_t Count() const;
  std::size_t HeldBytes() const;
  void Clear();

 private:
  struct sEntry {
    sRecipe recipe;
    std::unique_ptr<plat::cPixelSurface> texture;
    std::size_t bytes = 0;
  };

  const std::size_t m_MaxBytes;
  mutable std::mutex m_Mutex;
  std::list<sEntry> m_Entries;  // the most recently kept first
  std::size_t m_HeldBytes = 0;
};

// The file textures of the drawing layer's Direct3D road.
extern cTexturePool g_FileTextures;
