// The key holder (key_process.h): blocks opened in a process of its own give the lines the
// parser's own key gives, whatever the number of channels; a key that does not load is
// reported with its index and cause; the stand-ins give no opener past the channels.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "opener_fixtures.h"
#include "reader/keys/key_process.h"
#include "reader/many_files.h"

namespace {

OpenStatus LoadDevelopmentKey(const std::string&, std::unique_ptr<CPrivateKey>* key,
                              std::string* cause) {
  return LoadPrivateKey(DevelopmentPrivateKey(), key, cause);
}

std::vector<std::string> Lines(const std::vector<const CPrivateKey*>& keys, unsigned jobs) {
  std::vector<std::string> paths;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(QUORVIN_FIXTURES_DIR) + "/vectors")) {
    paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  CInputFiles inputs(paths, nullptr);
  std::vector<std::string> lines;
  OpenManyFiles(inputs, keys, false, jobs, [&](const std::string& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

TEST(KeyHolder, OpensAsTheKeyItHolds) {
  std::unique_ptr<CPrivateKey> own;
  ASSERT_EQ(LoadDevelopmentKey("", &own, nullptr), OpenStatus::kOpened);
  const std::vector<std::string> expected = Lines({own.get()}, 1);
  ASSERT_FALSE(expected.empty());
  for (const bool confined : {false, true}) {
    SCOPED_TRACE(confined ? "confined" : "unconfined");
    KeyHolderReport report;
    SandboxPlan plan;
    plan.opens = false;
    const auto holder =
        CKeyHolder::Start({"a", "b"}, LoadDevelopmentKey, 3, confined, plan, &report);
    ASSERT_NE(holder, nullptr) << report.cause << report.confinement;
    EXPECT_EQ(report.confinementAsked, confined);
    EXPECT_NE(report.outcome, SandboxOutcome::kRefused);
    ASSERT_EQ(holder->Keys().size(), 2u);
    EXPECT_EQ(holder->Keys()[0]->Fingerprint(), own->Fingerprint());
    EXPECT_EQ(Lines(holder->Keys(), 3), expected);
  }
}

// Workers that claim files together while others wait for room in the window: every
// file gets its line (a claim that waited for another worker's files once held them all).
TEST(KeyHolder, ManyFilesOnEveryChannelAllFinish) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvin-holder-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string machine = std::string(QUORVIN_FIXTURES_DIR) + "/vectors/machine.sealed";
  std::vector<std::string> paths;
  for (int i = 0; i < 600; ++i) {
    paths.push_back((folder / ("f" + std::to_string(i))).string());
    std::filesystem::copy_file(machine, paths.back());
  }
  for (int round = 0; round < 3; ++round) {
    // A holder's stand-ins give one opener a channel: a holder for each run.
    KeyHolderReport report;
    const auto holder =
        CKeyHolder::Start({"one"}, LoadDevelopmentKey, 8, false, SandboxPlan(), &report);
    ASSERT_NE(holder, nullptr);
    CInputFiles inputs(paths, nullptr);
    std::size_t lines = 0;
    EXPECT_EQ(OpenManyFiles(inputs, holder->Keys(), false, 8,
                            [&](const std::string&) { return ++lines > 0; }),
              OpenStatus::kOpened);
    EXPECT_EQ(lines, paths.size());
  }
  std::filesystem::remove_all(folder);
}

TEST(KeyHolder, ReportsTheKeyThatDoesNotLoadAndGivesNoOpenerPastItsChannels) {
  KeyHolderReport report;
  const auto failing = CKeyHolder::Start(
      {"good", "bad"},
      [](const std::string& path, std::unique_ptr<CPrivateKey>* key, std::string* cause) {
        if (path == "good") return LoadDevelopmentKey(path, key, cause);
        *cause = "not an RSA key";
        return OpenStatus::kKeyNotRsa1024;
      },
      1, false, SandboxPlan(), &report);
  EXPECT_EQ(failing, nullptr);
  EXPECT_EQ(report.status, OpenStatus::kKeyNotRsa1024);
  EXPECT_EQ(report.failedKey, 1u);
  EXPECT_EQ(report.cause, "not an RSA key");

  const auto holder =
      CKeyHolder::Start({"one"}, LoadDevelopmentKey, 1, false, SandboxPlan(), &report);
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->Keys()[0]->NewBlockOpener(), nullptr);
  EXPECT_EQ(holder->Keys()[0]->NewBlockOpener(), nullptr);
}

}  // namespace
#endif
