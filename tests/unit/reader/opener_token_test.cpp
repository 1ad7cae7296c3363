// Keys on a token: the pkcs11: URIs the reader takes and refuses, and the command line that
// names the token's module. The token itself is tested through SoftHSM2 by check-token.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "opener_fixtures.h"
#include "reader/command_line.h"
#include "reader/keys/private_key.h"

namespace {

struct UriCase {
  std::string uri;
  std::string token, object, id, pinFile;
};

TEST(TokenKeyUri, ParsesAttributes) {
  const std::string pin = "?pin-source=file:/run/pin";
  const UriCase cases[] = {
      {"pkcs11:token=centre;object=sealing;type=private" + pin, "centre", "sealing", "",
       "/run/pin"},
      // Percent-decoded, as RFC 7512 writes bytes that are not plain characters.
      {"pkcs11:token=Centre%20A;id=%02%ff" + pin, "Centre A", "", "\x02\xff", "/run/pin"},
      // RFC 8089's forms of a file on this machine.
      {"pkcs11:object=k?pin-source=file:///etc/quorvin/pin", "", "k", "", "/etc/quorvin/pin"},
      {"pkcs11:object=k?pin-source=file://localhost/etc/quorvin/pin", "", "k", "",
       "/etc/quorvin/pin"},
      {"pkcs11:object=k?pin-source=FILE://LocalHost/run/pin", "", "k", "", "/run/pin"},
      // Other tools accept pin-source among the path's attributes.
      {"pkcs11:object=k;pin-source=file:pin.txt", "", "k", "", "pin.txt"},
  };
  for (const UriCase& c : cases) {
    SCOPED_TRACE(c.uri);
    TokenKeyUri uri;
    std::string cause;
    EXPECT_TRUE(ParseTokenKeyUri(c.uri, &uri, &cause)) << cause;
    EXPECT_EQ(uri.token.has, !c.token.empty());
    EXPECT_EQ(uri.token.value, c.token);
    EXPECT_EQ(uri.object.value, c.object);
    EXPECT_EQ(uri.id.value, c.id);
    EXPECT_EQ(uri.pinFile, c.pinFile);
  }
}

TEST(TokenKeyUri, SaysWhatIsWrong) {
  const std::string pin = "?pin-source=file:/run/pin";
  const std::string forms = "file:PATH, file:///PATH or file://localhost/PATH";
  const std::pair<std::string, std::string> cases[] = {
      {"pkcs11:token=centre" + pin, "the URI names no key: give object=LABEL or id=ID"},
      {"pkcs11:object=k", "the URI gives no PIN: add ?pin-source=file:PATH"},
      {"pkcs11:object=k;pin-value=1234",
       "a PIN in the URI would show in the process list; give pin-source=file:PATH"},
      {"pkcs11:object=k?pin-source=/run/pin", "pin-source takes a file: " + forms},
      {"pkcs11:object=k?pin-source=file:", "pin-source takes a file: " + forms},
      {"pkcs11:object=k?pin-source=file://localhost", "pin-source takes a file: " + forms},
      // Another host's name would be read as the start of a relative path.
      {"pkcs11:object=k?pin-source=file://vault/run/pin",
       "pin-source names the host \"vault\": the PIN file must be on this machine: " + forms},
      {"pkcs11:object=k?pin-source=file://localhost.example/pin",
       "pin-source names the host \"localhost.example\": the PIN file must be on this machine: " +
           forms},
      {"pkcs11:object=k;type=public" + pin,
       "the URI names a \"public\" object; opening needs type=private"},
      {"pkcs11:object=k;object=j" + pin, "the URI gives \"object\" twice"},
      {"pkcs11:object=k%2" + pin, "the URI's attribute \"object\" has no well-formed value"},
      {"pkcs11:object" + pin, "the URI's attribute \"object\" has no well-formed value"},
      {"pkcs11:object=k;slot-id=3" + pin,
       "the URI's attribute \"slot-id\" is not one this reader takes"},
      {"pkcs11:object=k" + pin + "&module-path=/x.so",
       "the module is named by \"--pkcs11-module PATH\", not by the URI"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    TokenKeyUri uri;
    std::string cause;
    EXPECT_FALSE(ParseTokenKeyUri(text, &uri, &cause));
    EXPECT_EQ(cause, expected);
  }
}

// However pin-value is spelt, the URI is refused for it and no message shows its value.
TEST(TokenKeyUri, MessagesNeverShowAPin) {
  const std::pair<std::string, std::string> cases[] = {
      {"pkcs11:object=k;pin-value=483920;token=t", "pkcs11:object=k;pin-value=...;token=t"},
      {"pkcs11:object=k?pin-value=483920", "pkcs11:object=k?pin-value=..."},
      {"pkcs11:object=k;PIN-VALUE=483920", "pkcs11:object=k;PIN-VALUE=..."},
      {"pkcs11:object=k?Pin-Value=483920&pin-source=file:/p",
       "pkcs11:object=k?Pin-Value=...&pin-source=file:/p"},
      {"pkcs11:object=k;pin%2Dvalue=483920", "pkcs11:object=k;pin%2Dvalue=..."},
      // Split as the parser splits: a ";" in the query is part of the value.
      {"pkcs11:object=k?pin-value=4839;20", "pkcs11:object=k?pin-value=..."},
      {"pkcs11:object=k;pin-value=483920;pin-value=483920",
       "pkcs11:object=k;pin-value=...;pin-value=..."},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TokenKeyUriForMessages(text), shown);
    TokenKeyUri uri;
    std::string cause;
    EXPECT_FALSE(ParseTokenKeyUri(text, &uri, &cause));
    EXPECT_EQ(cause, "a PIN in the URI would show in the process list; give pin-source=file:PATH");
  }
  // Names that only look alike are other attributes, and keep their values.
  EXPECT_EQ(TokenKeyUriForMessages("pkcs11:object=pin-value=x;token=t"),
            "pkcs11:object=pin-value=x;token=t");
}

// The PIN lives in its own buffer, wiped when it goes on whatever path the login takes:
// nothing of it is left in the object's storage, read or refused.
TEST(TokenKeyUri, PinIsWipedWhenItGoes) {
  const CScratchFolder folder;
  const std::string pin = "483920";
  struct Case {
    const char* what;
    std::string content;
    bool read;
    std::string cause;  // its end
  } const cases[] = {
      {"a PIN and its line ending", pin + "\n", true, ""},
      {"a PIN and more lines", pin + "\r\nsecond " + pin + "\n", true, ""},
      {"an empty first line", "\n" + pin + "\n", false, "is empty"},
      {"over the limit", pin + std::string(CTokenPin::kMaxFileSize, '7'), false,
       "over 4,096 bytes, more than any PIN file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TokenKeyUri uri;
    uri.pinFile = folder.Write("pin", c.content);
    alignas(CTokenPin) unsigned char storage[sizeof(CTokenPin)];
    CTokenPin* held = new (storage) CTokenPin;
    std::string cause;
    EXPECT_EQ(ReadTokenPin(uri, held, &cause), c.read);
    if (c.read) {
      EXPECT_EQ(std::string(held->Text(), held->Size()), pin);
      // What follows the first line is gone at once.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(storage), sizeof storage).find("second"),
                std::string::npos);
    } else {
      EXPECT_EQ(held->Size(), 0u);
      EXPECT_EQ(cause.substr(cause.size() - std::min(cause.size(), c.cause.size())), c.cause);
    }
    held->~CTokenPin();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(storage), sizeof storage).find(pin),
              std::string::npos);
  }
}

TEST(TokenKeyUri, CommandLineNamesTheModuleWithATokenKey) {
  const std::string token = "pkcs11:object=k?pin-source=file:pin";
  struct Case {
    std::vector<std::string> arguments;
    std::string module;
    std::string fault;
  } const cases[] = {
      {{"--key", token, "--pkcs11-module", "/lib/m.so", "f"}, "/lib/m.so", ""},
      // Files and tokens mix.
      {{"--key", "k.pem", "--key", token, "--pkcs11-module", "m.so", "--json", "f"}, "m.so", ""},
      {{"--key", token, "f"}, "", "a \"pkcs11:\" key needs \"--pkcs11-module LIBRARY\""},
      {{"--key", "k.pem", "--pkcs11-module", "m.so", "f"},
       "",
       "\"--pkcs11-module\" goes only with a \"pkcs11:\" key"},
      {{"--key", token, "--pkcs11-module", "a.so", "--pkcs11-module", "b.so", "f"},
       "",
       "\"--pkcs11-module\" is given twice"},
      {{"--key", token, "--pkcs11-module", "", "f"},
       "",
       "\"--pkcs11-module\" needs the token's library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ReaderCommand command = ParseReaderCommandLine(c.arguments);
    EXPECT_EQ(command.fault, c.fault);
    EXPECT_EQ(command.action == ReaderAction::kWrong, !c.fault.empty());
    if (c.fault.empty()) {
      EXPECT_EQ(command.pkcs11Module, c.module);
    }
  }
}

}  // namespace
