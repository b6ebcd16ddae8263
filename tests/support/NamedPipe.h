#pragma once
// A named pipe where a file should be. Nobody writes to it, so a reader that
// opens it as a plain file waits for ever (and a writer waits for a reader):
// a test runs the call on a thread of its own and, when it has not come back
// in time, opens the pipe's other end itself so that the call ends and the
// test can fail instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>  // the clocks and durations (never <chrono> under CP932 literals)

namespace testsupport {

inline void MakeNamedPipe(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path.string());
}

// Runs `call` on a thread of its own: true when it returns on its own within
// the time. Otherwise `letGo` is called every 10 ms until it has returned,
// and the answer is false.
inline bool ReturnsInTime(const std::function<void()>& call, std::chrono::seconds limit,
                          const std::function<void()>& letGo) {
  std::future<void> done = std::async(std::launch::async, call);
  const bool inTime = done.wait_for(limit) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) letGo();
  done.get();
  return inTime;
}

// True when `read` returned on its own within the time; false when it had to
// be let go by a writer. Generous: an open that does not wait returns at once.
inline bool ReturnsWithoutAWriter(const std::filesystem::path& pipe, const std::function<void()>& read,
                                  std::chrono::seconds limit = std::chrono::seconds(10)) {
  // The reader waits inside its open: a writer's open lets it go (it then
  // reads the end of the file at once).
  return ReturnsInTime(read, limit, [&pipe] {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
}

// The same for a call that may wait at either end of the pipe: opening it
// for writing (no reader), opening it for reading (no writer) or reading it
// (no data). When `use` has not come back in time, the test holds both ends
// open and puts a line in every 10 ms until it does; it drains nothing, so
// a line is there for a reader and room for a writer's few lines.
inline bool ReturnsWithoutAnyOtherEnd(const std::filesystem::path& pipe, const std::function<void()>& use,
                                      std::chrono::seconds limit = std::chrono::seconds(10)) {
  int reader = -1;
  int writer = -1;
  const bool inTime = ReturnsInTime(use, limit, [&] {
    if (reader < 0) reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0 && ::write(writer, "\n", 1) < 0) {
      // A full pipe: the line already there is enough for a reader.
    }
  });
  if (writer >= 0) ::close(writer);
  if (reader >= 0) ::close(reader);
  return inTime;
}

}  // namespace testsupport
