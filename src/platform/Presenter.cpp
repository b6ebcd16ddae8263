/*
 * Carries finished frames from the drawing thread to the screen through one mutex-guarded mailbox.
 * Present and PresentCopying write a frame into the mailbox through HandOver and mark it pending.
 * The main thread's ShowPendingFrame then takes it with TakePendingFrame. The mailbox keeps the
 * newest frame after a take, so CopyLastFrame can still read it. Minimise and restore requests set
 * flags under the same mutex and are acted on at the next show. The SDL presenter uploads each
 * frame into a streaming texture and draws it scaled and centred on black, while the null
 * presenter keeps it in a surface.
 */
#include "platform/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/BmpDecoder.h"
#include "platform/FrameArea.h"
#include "platform/GrantedWindowSize.h"
#include "platform/PixelRows.h"

namespace plat {

// ---------------------------------------------------------------------------
// The mailbox shared by every presenter

namespace {

// Converts a frame into opaque 0xFFRRGGBB pixels.
void ConvertFrame(const cPixelSurface& frame, const DisplayPalette* palette, std::vector<std::uint32_t>& out) {
  // The const lock pays any owed fill, so an owed fill is converted like written pixels.
  const sPixelLock lock = frame.Lock();
  // The output is packed width x height. The mailbox vector is reused, and resize never lowers its
  // capacity, so it allocates only when a frame grows past every earlier one.
  out.resize(static_cast<std::size_t>(lock.width) * lock.height);
  std::uint32_t* dst = out.data();
  if (lock.depth == ePixelDepth::Argb32) {
    for (int y = 0; y < lock.height; ++y) {
      StoreOpaqueRow(dst + static_cast<std::size_t>(y) * lock.width, lock.Row32(y), lock.width);
    }
    return;
  }
  // At 8 bits, a 256-entry table built once per frame turns each index into an opaque pixel: red
  // 0x12, green 0x34, blue 0x56 gives 0xFF123456. The flags byte is not used.
  std::uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    const sPaletteEntry& e = (*palette)[static_cast<std::size_t>(i)];
    table[i] = 0xFF000000u | std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue;
  }
  for (int y = 0; y < lock.height; ++y) {
    const std::uint8_t* src = lock.Row8(y);
    for (int x = 0; x < lock.width; ++x) *dst++ = table[src[x]];
  }
}

}  // namespace

template <typename Fill>
void cPresenter::HandOver(int width, int height, Fill&& fill) {
  {
    // The fill runs under the mutex, so the main thread never takes a half-written frame.
    std::lock_guard<std::mutex> guard(m_Mutex);
    fill(m_Mailbox);
    m_MailboxWidth = width;
    m_MailboxHeight = height;
    m_HasPending = true;
    ++m_PresentedCount;
  }
  // Called after the lock is released because the null presenter's handler takes the frame through
  // TakePendingFrame. That locks the same std::mutex, which one thread may not lock twice.
  OnFramePending();
}

void cPresenter::Minimise() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  // The flag is set only when the state flips, and it stays set until taken: Minimise then
  // ShowNormal before a show leaves it set with minimised false.
  m_WindowStateChanged = m_WindowStateChanged || !m_Minimised;
  m_Minimised = true;
}

void cPresenter::ShowNormal() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_WindowStateChanged = m_WindowStateChanged || m_Minimised;
  m_Minimised = false;
}

bool cPresenter::IsMinimised() const {
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_Minimised;
}

bool cPresenter::TakeWindowStateChange(bool& minimised) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  if (!m_WindowStateChanged) return false;
  // Cleared under the lock so each change is acted on once.
  m_WindowStateChanged = false;
  minimised = m_Minimised;
  return true;
}

bool cPresenter::Present(const cPixelSurface& frame, const DisplayPalette* palette) {
  if (frame.Empty()) return false;
  // Checked before HandOver, so a refused frame leaves the mailbox and the count untouched;
  // ConvertFrame reads through the palette at 8 bits.
  if (frame.Depth() == ePixelDepth::Indexed8 && palette == nullptr) return false;
  HandOver(frame.Width(), frame.Height(), [&](std::vector<std::uint32_t>& mailbox) {
    ConvertFrame(frame, palette, mailbox);
  });
  return true;
}

bool cPresenter::PresentCopying(const cPixelSurface& frame, cPixelSurface& copy,
                                const std::function<void(int row)>& finishRow) {
  if (frame.Empty() || frame.Depth() != ePixelDepth::Argb32 || copy.Depth() != ePixelDepth::Argb32 ||
      copy.Width() != frame.Width() || copy.Height() != frame.Height()) {
    return false;
  }
  HandOver(frame.Width(), frame.Height(), [&](std::vector<std::uint32_t>& mailbox) {
    const sPixelLock in = frame.Lock();
    // The writable lock raises the copy's write count once per call.
    const sPixelLock out = copy.Lock();
    const std::size_t rowPixels = static_cast<std::size_t>(in.width);
    mailbox.resize(rowPixels * in.height);
    for (int y = 0; y < in.height; ++y) {
      // The row just written is read back while it is still in the cache.
      if (finishRow) finishRow(y);
      StoreOpaqueRow(out.Row32(y), in.Row32(y), in.width);
      // The mailbox row comes from the copy row just written rather than from converting the frame
      // again.
      std::memcpy(mailbox.data() + rowPixels * y, out.Row32(y), rowPixels * sizeof(std::uint32_t));
    }
  });
  return true;
}

bool cPresenter::CopyLastFrame(cPixelSurface& frame) const {
  std::lock_guard<std::mutex> guard(m_Mutex);
  // This refuses the 0 x 0 mailbox before the first frame, and any vector whose length disagrees
  // with the recorded size.
  if (m_MailboxWidth <= 0 || m_MailboxHeight <= 0 ||
      m_Mailbox.size() != static_cast<std::size_t>(m_MailboxWidth) * static_cast<std::size_t>(m_MailboxHeight)) {
    return false;
  }
  // A failed Create leaves the surface as it was. Otherwise its zeroed storage is wholly
  // overwritten by the mailbox.
  if (!frame.Create(m_MailboxWidth, m_MailboxHeight, ePixelDepth::Argb32)) return false;
  std::copy(m_Mailbox.begin(), m_Mailbox.end(), frame.Pixels32());
  return true;
}

std::uint64_t cPresenter::PresentedCount() const {
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_PresentedCount;
}

bool cPresenter::TakePendingFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  if (!m_HasPending) return false;
  // A copy: the mailbox keeps the newest frame for CopyLastFrame.
  pixels.assign(m_Mailbox.begin(), m_Mailbox.end());
  width = m_MailboxWidth;
  height = m_MailboxHeight;
  m_HasPending = false;
  return true;
}

bool cPresenter::TakePendingFrame(cPixelSurface& frame) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  if (!m_HasPending) return false;
  // The surface is remade only when size or depth differ. A reused surface is overwritten whole,
  // and Pixels32() pays any owed fill and raises its write count first.
  if (frame.Width() != m_MailboxWidth || frame.Height() != m_MailboxHeight ||
      frame.Depth() != ePixelDepth::Argb32) {
    if (!frame.Create(m_MailboxWidth, m_MailboxHeight, ePixelDepth::Argb32)) return false;
  }
  std::memcpy(frame.Pixels32(), m_Mailbox.data(), m_Mailbox.size() * sizeof(std::uint32_t));
  // The mailbox itself stays filled for CopyLastFrame.
  m_HasPending = false;
  return true;
}

// ---------------------------------------------------------------------------
// Null presenter

bool cNullPresenter::ShowPendingFrame() {
  // m_LastFrame is refilled in place and made again only when the frame size changes.
  if (!TakePendingFrame(m_LastFrame)) return false;
  ++m_ShownCount;
  return true;
}

void cNullPresenter::OnFramePending() {
  // Runs on the presenting thread with the mutex already released, so taking the frame here from
  // inside Present works.
  if (m_ShowOnPresent) ShowPendingFrame();
}

bool cNullPresenter::WriteLastFrameBmp(const std::string& nativePath, std::string* error) const {
  if (m_LastFrame.Empty()) {
    if (error != nullptr) *error = "no frame has been shown";
    return false;
  }
  // m_LastFrame is only ever filled by TakePendingFrame, which makes it 32-bit, so Pixels32 holds
  // the whole frame.
  const std::span<const std::uint32_t> pixels(m_LastFrame.Pixels32(),
                                              static_cast<std::size_t>(m_LastFrame.Width()) * m_LastFrame.Height());
  const std::vector<std::uint8_t> bytes = EncodeBmp24(m_LastFrame.Width(), m_LastFrame.Height(), pixels);
  return WriteFileAtomically(nativePath, bytes, error);
}

// ---------------------------------------------------------------------------
// SDL presenter

struct cSdlPresenter::sImpl {
  // The owns flags record whether the window and renderer were made here or borrowed, and so
  // whether the destructor may destroy them.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool ownsWindow = true;
  bool ownsRenderer = true;
  int textureWidth = 0;
  int textureHeight = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<std::uint32_t> pixels;
  bool hasFrame = false;
  SDL_Rect drawn{0, 0, 0, 0};

  // Destroys texture, then renderer, then window. It ends the SDL_InitSubSystem done before this
  // object was made, so a failed Create undoes it by dropping the object.
  ~sImpl() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr && ownsRenderer) SDL_DestroyRenderer(renderer);
    if (window != nullptr && ownsWindow) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool EnsureTexture(int width, int height) {
    // The texture is kept while the size is unchanged. A 320 x 200 frame after 640 x 480 destroys
    // it and makes a new one.
    if (texture != nullptr && textureWidth == width && textureHeight == height) return true;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) return false;
    // Nearest sampling keeps pixels square at whole multiples; blending is off since every frame
    // pixel is opaque.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    textureWidth = width;
    textureHeight = height;
    return true;
  }

  bool Upload() {
    if (!EnsureTexture(frameWidth, frameHeight)) return false;
    void* bits = nullptr;
    int pitchBytes = 0;
    // The texture's row pitch can exceed width * 4, so rows are copied one by one, pitchBytes
    // apart.
    if (SDL_LockTexture(texture, nullptr, &bits, &pitchBytes) != 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(frameWidth) * 4;
    for (int y = 0; y < frameHeight; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y) * pitchBytes,
                  pixels.data() + static_cast<std::size_t>(y) * frameWidth, rowBytes);
    }
    SDL_UnlockTexture(texture);
    return true;
  }

  // The frame at the largest whole multiple that fits the output, centred
  // (FrameArea.h).
  SDL_Rect TargetRect() const {
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    const RECT area = FrameAreaIn(outWidth, outHeight, frameWidth, frameHeight);
    return SDL_Rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  }

  void Render() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (hasFrame && texture != nullptr) {
      // Recomputed at each render, so Redraw after a resize follows the new output size.
      drawn = TargetRect();
      SDL_RenderCopy(renderer, texture, nullptr, &drawn);
    }
    SDL_RenderPresent(renderer);
  }
};

std::unique_ptr<cSdlPresenter> cSdlPresenter::Create(const sSdlPresenterOptions& options, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<cSdlPresenter> {
    if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  // Checked before SDL starts, so there is nothing to undo.
  if (options.width < 1 || options.height < 1) {
    if (error != nullptr) *error = "the frame size must be positive";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video cannot start");
  auto impl = std::make_unique<sImpl>();  // quits the subsystem again on failure
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  if (options.resizable) windowFlags |= SDL_WINDOW_RESIZABLE;
  if (options.fullScreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.existingWindowId != 0) {
    impl->window = SDL_GetWindowFromID(options.existingWindowId);
    impl->ownsWindow = false;
    if (impl->window == nullptr) return fail("no SDL window with the given id");
    if (options.fullScreen) {
      SDL_SetWindowFullscreen(impl->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      TakeGrantedWindowSize(SDL_GetWindowID(impl->window));
    }
  } else {
    impl->window = SDL_CreateWindow(options.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, windowFlags);
    if (impl->window == nullptr) return fail("the window cannot be made");
  }
  const Uint32 vsyncFlag = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // A window has one renderer: one already made for an existing window is shared.
  impl->renderer = impl->ownsWindow ? nullptr : SDL_GetRenderer(impl->window);
  if (impl->renderer != nullptr) {
    impl->ownsRenderer = false;
  } else {
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
  }
  // When no renderer was made or borrowed, a software renderer without vsync is tried last.
  if (impl->renderer == nullptr) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (impl->renderer == nullptr) return fail("no renderer for the window");
  impl->frameWidth = options.width;
  impl->frameHeight = options.height;
  if (!impl->EnsureTexture(options.width, options.height)) return fail("the frame texture cannot be made");
  SDL_RendererInfo info{};
  bool vsync = false;
  // The vsync kept is what the renderer reports, which may differ from what was asked.
  if (SDL_GetRendererInfo(impl->renderer, &info) == 0) vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<cSdlPresenter> presenter(new cSdlPresenter(std::move(impl), options));
  presenter->m_VSync = vsync;
  // The first render clears the window to black before any frame arrives.
  presenter->m_Impl->Render();
  return presenter;
}

cSdlPresenter::cSdlPresenter(std::unique_ptr<sImpl> impl, const sSdlPresenterOptions& options)
    : m_Impl(std::move(impl)), m_FullScreen(options.fullScreen) {}

cSdlPresenter::~cSdlPresenter() = default;

bool cSdlPresenter::ShowPendingFrame() {
  bool minimised = false;
  // The window state is applied even when no frame is pending.
  if (TakeWindowStateChange(minimised)) {
    // Minimising takes the focus away, so the application is deactivated;
    // a full-screen window comes back when the person returns to it.
    if (minimised) {
      SDL_MinimizeWindow(m_Impl->window);
    } else {
      SDL_RestoreWindow(m_Impl->window);
    }
  }
  int width = 0;
  int height = 0;
  if (!TakePendingFrame(m_Impl->pixels, width, height)) return false;
  m_Impl->frameWidth = width;
  m_Impl->frameHeight = height;
  // hasFrame follows the upload. When it fails, Render draws only black and false is returned.
  m_Impl->hasFrame = m_Impl->Upload();
  m_Impl->Render();
  return m_Impl->hasFrame;
}

void cSdlPresenter::Redraw() { m_Impl->Render(); }

void cSdlPresenter::SetFullScreen(bool fullScreen) {
  if (fullScreen == m_FullScreen) return;
  // m_FullScreen changes only when SDL accepted the switch; the window size is taken and the frame
  // re-rendered either way.
  if (SDL_SetWindowFullscreen(m_Impl->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    m_FullScreen = fullScreen;
  }
  // The frame fills the window the system gave, whatever SDL asked for.
  TakeGrantedWindowSize(SDL_GetWindowID(m_Impl->window));
  m_Impl->Render();
}

void cSdlPresenter::SetTitle(const std::string& titleUtf8) { SDL_SetWindowTitle(m_Impl->window, titleUtf8.c_str()); }

std::uint32_t cSdlPresenter::WindowId() const { return SDL_GetWindowID(m_Impl->window); }

RECT cSdlPresenter::DrawnFrameArea() const {
  const SDL_Rect& drawn = m_Impl->drawn;
  // Before the first frame, drawn is all zeros, which gives an empty rectangle.
  return RECT{drawn.x, drawn.y, drawn.x + drawn.w, drawn.y + drawn.h};
}

}  // namespace plat
