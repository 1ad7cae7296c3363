/*
 * Derives each confined process's SandboxPlan from the parsed command. The parser gets read rules
 * only for --json: its folders, its files, and anywhere with --files-from. The key holder may open
 * paths only when some key is a token URI.
 */
#include "reader/confinement/read_policy.h"

#include <filesystem>

#include "reader/keys/private_key.h"

SandboxPlan PlanForParser(const ReaderCommand& command) {
  SandboxPlan plan;
  if (command.action != ReaderAction::kJson) return plan;
  for (const std::string& file : command.files) {
    if (file == "-") continue;
    std::error_code error;
    (std::filesystem::is_directory(file, error) ? plan.folders : plan.files).push_back(file);
  }
  plan.readAnywhere = !command.filesFrom.empty();
  return plan;
}

SandboxPlan PlanForKeyHolder(const ReaderCommand& command) {
  SandboxPlan plan;
  plan.opens = false;
  for (const std::string& key : command.keyPaths) {
    if (IsTokenKeyUri(key)) plan.opens = plan.readAnywhere = true;
  }
  return plan;
}
