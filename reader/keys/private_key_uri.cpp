// RFC 7512 URIs of token keys: portable, so that every build tells a bad URI the same way.
#include <algorithm>
#include <cstring>

#include "device/hex_digits.h"
#include "reader/inputs/input_file.h"
#include "reader/keys/private_key.h"
#include "reader/opener.h"

namespace {

constexpr char kScheme[] = "pkcs11:";
// A PIN and its line ending; anything longer is no PIN file.
constexpr std::size_t kMaxPinFileSize = 4096;

bool PercentDecode(const std::string& text, std::string* decoded) {
  decoded->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded->push_back(text[i]);
      continue;
    }
    const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low < 0) return false;
    decoded->push_back(static_cast<char>(high << 4 | low));
    i += 2;
  }
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One name=value attribute into *uri; false with *cause.
bool TakeAttribute(const std::string& attribute, TokenKeyUri* uri, std::string* cause) {
  const std::size_t equals = attribute.find('=');
  const std::string name = attribute.substr(0, equals);
  std::string value;
  if (equals == std::string::npos || !PercentDecode(attribute.substr(equals + 1), &value)) {
    *cause = "the URI's attribute " + Quoted(name) + " has no well-formed value";
    return false;
  }
  struct Named {
    const char* name;
    TokenUriValue TokenKeyUri::*member;
  };
  static const Named kNamed[] = {{"token", &TokenKeyUri::token},
                                 {"object", &TokenKeyUri::object},
                                 {"id", &TokenKeyUri::id},
                                 {"serial", &TokenKeyUri::serial},
                                 {"manufacturer", &TokenKeyUri::manufacturer},
                                 {"model", &TokenKeyUri::model}};
  for (const Named& named : kNamed) {
    if (name != named.name) continue;
    TokenUriValue& member = uri->*named.member;
    if (member.has) {
      *cause = "the URI gives " + Quoted(name) + " twice";
      return false;
    }
    member.has = true;
    member.value = value;
    return true;
  }
  if (name == "type") {
    if (value == "private") return true;
    *cause = "the URI names a " + Quoted(value) + " object; opening needs type=private";
    return false;
  }
  if (name == "pin-source") {
    if (value.compare(0, 5, "file:") != 0 || value.size() == 5) {
      *cause = "pin-source takes a file: file:PATH";
      return false;
    }
    // file:/path and file:///path
    uri->pinFile = value.compare(0, 7, "file://") == 0 ? value.substr(7) : value.substr(5);
    if (!uri->pinFile.empty()) return true;
    *cause = "pin-source takes a file: file:PATH";
    return false;
  }
  if (name == "pin-value") {
    *cause = "a PIN in the URI would show in the process list; give pin-source=file:PATH";
    return false;
  }
  if (name == "module-path" || name == "module-name") {
    *cause = "the module is named by \"--pkcs11-module PATH\", not by the URI";
    return false;
  }
  *cause = "the URI's attribute " + Quoted(name) + " is not one this reader takes";
  return false;
}

bool TakeAttributes(const std::string& text, char separator, TokenKeyUri* uri, std::string* cause) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const std::string attribute = text.substr(start, end - start);
    if (!attribute.empty() && !TakeAttribute(attribute, uri, cause)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool IsTokenKeyUri(const std::string& key) {
  return key.compare(0, sizeof kScheme - 1, kScheme) == 0;
}

bool ParseTokenKeyUri(const std::string& text, TokenKeyUri* uri, std::string* cause) {
  *uri = TokenKeyUri();
  if (!IsTokenKeyUri(text)) {
    *cause = "not a \"pkcs11:\" URI";
    return false;
  }
  const std::string rest = text.substr(sizeof kScheme - 1);
  const std::size_t query = rest.find('?');
  // pin-source belongs to the query; the path takes it too, as other tools do.
  if (!TakeAttributes(rest.substr(0, query), ';', uri, cause)) return false;
  if (query != std::string::npos && !TakeAttributes(rest.substr(query + 1), '&', uri, cause)) {
    return false;
  }
  if (!uri->object.has && !uri->id.has) {
    *cause = "the URI names no key: give object=LABEL or id=ID";
    return false;
  }
  if (uri->pinFile.empty()) {
    *cause = "the URI gives no PIN: add ?pin-source=file:PATH";
    return false;
  }
  return true;
}

std::string TokenKeyUriForMessages(const std::string& text) {
  std::string shown = text;
  for (std::size_t at = shown.find("pin-value="); at != std::string::npos;
       at = shown.find("pin-value=", at + 1)) {
    const std::size_t start = at + std::strlen("pin-value=");
    const std::size_t end = shown.find_first_of(";&?", start);
    shown.replace(start, end == std::string::npos ? std::string::npos : end - start, "...");
  }
  return shown;
}

bool ReadTokenPin(const TokenKeyUri& uri, std::string* pin, std::string* cause) {
  // As a key file is read: never waited on, never read without end.
  std::string text;
  std::string why;
  CInputFile file;
  OpenStatus read = OpenStatus::kFileUnreadable;
  if (OpenInputFile(uri.pinFile, InputKind::kKeyOrList, true, &file, &why)) {
    read = ReadBounded(file, kMaxPinFileSize, &text, &why);
    if (read == OpenStatus::kTooLarge) why = "over 4,096 bytes, more than any PIN file";
  }
  if (read != OpenStatus::kOpened) {
    std::fill(text.begin(), text.end(), '\0');
    *cause = "the PIN file " + Quoted(uri.pinFile) + " cannot be read: " + why;
    return false;
  }
  const std::size_t end = text.find_first_of("\r\n");
  *pin = text.substr(0, end);
  std::fill(text.begin(), text.end(), '\0');
  if (pin->empty()) {
    *cause = "the PIN file " + Quoted(uri.pinFile) + " is empty";
    return false;
  }
  return true;
}
