// Keys on a token: the pkcs11: URIs the reader takes and refuses, and the command line that
// names the token's module. The token itself is tested through SoftHSM2 by check-token.sh.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
      {"pkcs11:object=k?pin-source=file:///etc/quorvin/pin", "", "k", "", "/etc/quorvin/pin"},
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
  const std::pair<std::string, std::string> cases[] = {
      {"pkcs11:token=centre" + pin, "the URI names no key: give object=LABEL or id=ID"},
      {"pkcs11:object=k", "the URI gives no PIN: add ?pin-source=file:PATH"},
      {"pkcs11:object=k;pin-value=1234",
       "a PIN in the URI would show in the process list; give pin-source=file:PATH"},
      {"pkcs11:object=k?pin-source=/run/pin", "pin-source takes a file: file:PATH"},
      {"pkcs11:object=k?pin-source=file:", "pin-source takes a file: file:PATH"},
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

TEST(TokenKeyUri, MessagesNeverShowAPin) {
  EXPECT_EQ(TokenKeyUriForMessages("pkcs11:object=k;pin-value=1234;token=t"),
            "pkcs11:object=k;pin-value=...;token=t");
  EXPECT_EQ(TokenKeyUriForMessages("pkcs11:object=k?pin-value=1234"),
            "pkcs11:object=k?pin-value=...");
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
