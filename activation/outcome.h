// What one press of the generate button can end in, and the text the user is shown.
#pragma once

enum class GenerationOutcome {
  kSuccess,          // "激活信息文件生成成功！"
  kEmptyPath,        // "清先选择文件保存路径！"
  kPathTooLong,      // "文件保存路径过长！": narrow path over 1,023 bytes
  kInvalidDevice,    // "非法设备，唯一标识符不合法！"
  kSealFailed,       // "激活信息文件生成失败！": nothing was sealed, no file is written
  kDirectoryFailed,  // "文件目录创建失败！"
  kWriteFailed,      // "文件保存路径无效或无读写权限！"
};

// The message for an outcome, as UTF-8 (the window converts it to UTF-16).
const char* OutcomeMessage(GenerationOutcome outcome);

// Where the pipeline's one message of a run goes: a message box in the window,
// console text in the front-end, a recorder in tests.
class CMessageSink {
 public:
  virtual ~CMessageSink() = default;
  virtual void ShowMessage(GenerationOutcome outcome, const char* utf8Text) = 0;
};
