// RFC 7512 URIs of token keys: portable, so that every build tells a bad URI the same way.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/hex_digits.h"
#include "reader/inputs/input_file.h"
#include "reader/keys/private_key.h"
#include "reader/opener.h"

namespace {

constexpr char kScheme[] = "pkcs11:";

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

std::string LowerCase(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// A name that reads pin-value however it is spelt: its value is a PIN whatever else
// becomes of the attribute, and no message may show it.
bool IsPinValueName(const std::string& name) {
  std::string decoded;
  return PercentDecode(name, &decoded) && LowerCase(decoded) == "pin-value";
}

// pin-source's value, an RFC 8089 file URI of this machine, into uri->pinFile: file:PATH
// (file:/abs, or a relative path as before), file:///abs or file://localhost/abs. Any other
// host is refused: its name would be read as the start of a relative path.
bool TakePinSource(const std::string& value, TokenKeyUri* uri, std::string* cause) {
  const std::string kForms = "file:PATH, file:///PATH or file://localhost/PATH";
  if (LowerCase(value.substr(0, 5)) != "file:") {
    *cause = "pin-source takes a file: " + kForms;
    return false;
  }
  std::string path = value.substr(5);
  if (path.compare(0, 2, "//") == 0) {
    const std::size_t slash = path.find('/', 2);
    const std::string host = path.substr(2, slash == std::string::npos ? slash : slash - 2);
    if (!host.empty() && LowerCase(host) != "localhost") {
      *cause = "pin-source names the host " + Quoted(host) +
               ": the PIN file must be on this machine: " + kForms;
      return false;
    }
    path = slash == std::string::npos ? std::string() : path.substr(slash);
  }
  if (path.empty()) {
    *cause = "pin-source takes a file: " + kForms;
    return false;
  }
  uri->pinFile = path;
  return true;
}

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
  if (name == "pin-source") return TakePinSource(value, uri, cause);
  if (IsPinValueName(name)) {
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

// Each attribute of part (separated by separator) with the value of a pin-value hidden.
void HidePinValues(const std::string& part, char separator, std::string* shown) {
  std::size_t start = 0;
  while (start <= part.size()) {
    std::size_t end = part.find(separator, start);
    if (end == std::string::npos) end = part.size();
    const std::string attribute = part.substr(start, end - start);
    const std::size_t equals = attribute.find('=');
    *shown += equals != std::string::npos && IsPinValueName(attribute.substr(0, equals))
                  ? attribute.substr(0, equals + 1) + "..."
                  : attribute;
    if (end < part.size()) *shown += separator;
    start = end + 1;
  }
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
  // Split as ParseTokenKeyUri splits: the path's attributes by ";", the query's by "&".
  const std::size_t from = IsTokenKeyUri(text) ? sizeof kScheme - 1 : 0;
  std::string shown = text.substr(0, from);
  const std::size_t query = text.find('?', from);
  HidePinValues(text.substr(from, query == std::string::npos ? query : query - from), ';', &shown);
  if (query != std::string::npos) {
    shown += '?';
    HidePinValues(text.substr(query + 1), '&', &shown);
  }
  return shown;
}

void CTokenPin::Wipe() {
  // Through a volatile pointer: stores to an object about to end are otherwise dropped.
  volatile char* bytes = m_text;
  for (std::size_t i = 0; i < sizeof m_text; ++i) bytes[i] = 0;
  m_size = 0;
}

bool ReadTokenPin(const TokenKeyUri& uri, CTokenPin* pin, std::string* cause) {
  // As a key file is read: never waited on, never read without end. Straight into the
  // PIN's own buffer, so that no other buffer ever holds it.
  pin->Wipe();
  std::string why;
  CInputFile file;
  bool read = OpenInputFile(uri.pinFile, InputKind::kKeyOrList, true, &file, &why);
  std::size_t length = 0;
  while (read && length <= CTokenPin::kMaxFileSize) {
    const long got = file.Read(pin->m_text + length, CTokenPin::kMaxFileSize + 1 - length);
    if (got < 0) {
      why = errno == EISDIR ? "a folder, not a file" : std::strerror(errno);
      read = false;
    } else if (got == 0) {
      break;
    } else {
      length += static_cast<std::size_t>(got);
    }
  }
  if (read && length > CTokenPin::kMaxFileSize) {
    why = "over 4,096 bytes, more than any PIN file";
    read = false;
  }
  if (!read) {
    pin->Wipe();
    *cause = "the PIN file " + Quoted(uri.pinFile) + " cannot be read: " + why;
    return false;
  }
  // The first line is the PIN; what follows it is wiped at once.
  std::size_t end = 0;
  while (end < length && pin->m_text[end] != '\r' && pin->m_text[end] != '\n') ++end;
  volatile char* rest = pin->m_text + end;
  for (std::size_t i = 0; i < sizeof pin->m_text - end; ++i) rest[i] = 0;
  pin->m_size = end;
  if (end == 0) {
    *cause = "the PIN file " + Quoted(uri.pinFile) + " is empty";
    return false;
  }
  return true;
}
