#pragma once
// Makes a file write fail part way, as a full disk would: while a cFileSizeLimit
// lives, no file of the process may grow beyond the given size (the signal a
// write past the limit raises is ignored, so the write just fails).
//
// Makes opening fail, as it does once a process holds as many descriptors as
// it may: while a cDescriptorLimit lives, the process can open only a few
// more than it holds.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

namespace recordtest {

class cFileSizeLimit {
 public:
  explicit cFileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &m_PreviousAction), 0);
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_PreviousLimit), 0);
    rlimit small = m_PreviousLimit;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~cFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_PreviousLimit);
    ::sigaction(SIGXFSZ, &m_PreviousAction, nullptr);
  }
  cFileSizeLimit(const cFileSizeLimit&) = delete;
  cFileSizeLimit& operator=(const cFileSizeLimit&) = delete;

 private:
  struct sigaction m_PreviousAction {};
  rlimit m_PreviousLimit{};
};

class cDescriptorLimit {
 public:
  // At least `more` descriptors can be opened beyond those open now, and no
  // descriptor numbered past them.
  explicit cDescriptorLimit(rlim_t more) {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_PreviousLimit), 0);
    rlimit small = m_PreviousLimit;
    small.rlim_cur = HighestOpenDescriptor() + 1 + more;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
  }
  ~cDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_PreviousLimit); }
  cDescriptorLimit(const cDescriptorLimit&) = delete;
  cDescriptorLimit& operator=(const cDescriptorLimit&) = delete;

 private:
  static rlim_t HighestOpenDescriptor() {
    rlim_t highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      highest = std::max<rlim_t>(highest, std::stoul(entry.path().filename().string()));
    }
    return highest;
  }

  rlimit m_PreviousLimit{};
};

}  // namespace recordtest
