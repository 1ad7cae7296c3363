/*
 * Maps each generation outcome to the fixed message text shown for it; a value outside the listed
 * enumerators falls through the switch to the empty text.
 */
#include "activation/outcome.h"

const char* OutcomeMessage(GenerationOutcome outcome) {
  switch (outcome) {
    case GenerationOutcome::kSuccess:
      return "激活信息文件生成成功！";
    case GenerationOutcome::kEmptyPath:
      return "清先选择文件保存路径！";
    case GenerationOutcome::kPathTooLong:
      return "文件保存路径过长！";
    case GenerationOutcome::kInvalidDevice:
      return "非法设备，唯一标识符不合法！";
    case GenerationOutcome::kSealFailed:
      return "激活信息文件生成失败！";
    case GenerationOutcome::kDirectoryFailed:
      return "文件目录创建失败！";
    case GenerationOutcome::kWriteFailed:
      return "文件保存路径无效或无读写权限！";
  }
  return "";
}
