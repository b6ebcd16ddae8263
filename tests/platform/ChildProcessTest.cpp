// Another program run to its end: what it printed, read whole however much
// it is, its exit status, and a program that cannot start or that a signal
// ends told apart from one that ran.

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

plat::sProgramRun Shell(const std::string& script) { return plat::RunProgram("/bin/sh", {"sh", "-c", script}); }

TEST(ChildProcessTest, WhatAProgramPrintsAndItsExitStatusComeBack) {
  struct sCase {
    const char* script;
    std::size_t bytes;
    int status;
  };
  // The last prints far more than a pipe holds at once.
  const sCase cases[] = {
      {"printf 'one\\ntwo'", 7, 0}, {"exit 3", 0, 3}, {"head -c 300000 /dev/zero; exit 1", 300000, 1}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.script);
    const plat::sProgramRun run = Shell(c.script);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(run.output.size(), c.bytes);
  }
  EXPECT_EQ(Shell("printf 'one\\ntwo'").output, "one\ntwo");
}

TEST(ChildProcessTest, AProgramThatCannotStartOrThatASignalEndsHasNoExitStatus) {
  const plat::sProgramRun missing = plat::RunProgram("/nonexistent/program", {"program"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.exitStatus, -1);
  const plat::sProgramRun killed = Shell("printf partial; kill -9 $$");
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.exitStatus, -1);
  EXPECT_EQ(killed.output, "partial");
}

TEST(ChildProcessTest, ThisProgramPathNamesTheRunningTestProgram) {
  const std::filesystem::path self = plat::ThisProgramPath();
  EXPECT_TRUE(std::filesystem::is_regular_file(self));
  EXPECT_EQ(self.filename(), "platform_tests");
}

}  // namespace
