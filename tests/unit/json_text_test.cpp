/*
 * Checks QuoteJsonText against hand-written quoted forms, and PrintStyledJson in three ways: its
 * layout against Json::StyledWriter's, its key order, and a round trip of its output through
 * Json::Reader. Each case carries a name, which the failure message prints.
 */
#include "activation/json_text.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <string>

namespace {

struct QuoteCase {
  const char* name;
  std::string text;
  std::string quoted;
};

TEST(QuoteJsonText, EscapesOnlyWhatTheFormatNames) {
  // The last case shows quoting goes byte by byte: a lone 0xC3 does not swallow the quote after
  // it, which is still escaped.
  const QuoteCase cases[] = {
      {"plain", "abc", "\"abc\""},
      {"empty", "", "\"\""},
      {"double quote", "a\"b", "\"a\\\"b\""},
      {"backslash", "a\\b", "\"a\\\\b\""},
      {"named escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"other control bytes", "\x01\x1B\x1F", "\"\\u0001\\u001B\\u001F\""},
      {"hex digits upper case", "\x0B\x1A", "\"\\u000B\\u001A\""},
      {"slash unchanged", "a/b", "\"a/b\""},
      {"delete unchanged", "\x7F", "\"\x7F\""},
      {"high bytes unchanged", "\x80\xC3\xFF\xE4", "\"\x80\xC3\xFF\xE4\""},
      {"lone lead byte keeps the next", "\xC3\"", "\"\xC3\\\"\""},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(QuoteJsonText(c.text), c.quoted) << c.name;
  }
}

TEST(PrintStyledJson, MatchesStyledWriterLayoutForPlainText) {
  Json::Value nested(Json::objectValue);
  nested["inner"] = "x";
  nested["count"] = 7;
  // The four values cover an empty object, two keys set out of order, nested and empty objects
  // with a bool, a negative number and a null, and a bare top-level string.
  Json::Value values[4] = {Json::Value(Json::objectValue), Json::Value(Json::objectValue),
                           Json::Value(Json::objectValue), Json::Value("just a string")};
  values[1]["b"] = "2";
  values[1]["a"] = "1";
  values[2]["empty"] = Json::Value(Json::objectValue);
  values[2]["nested"] = nested;
  values[2]["flag"] = true;
  values[2]["negative"] = -3;
  values[2]["nothing"] = Json::Value();
  values[2]["z"] = "tail";
  for (const Json::Value& value : values) {
    EXPECT_EQ(PrintStyledJson(value), Json::StyledWriter().write(value));
  }
}

TEST(PrintStyledJson, OrdersKeysByUnsignedBytesWithPrefixesFirst) {
  Json::Value object(Json::objectValue);
  object["\xE4"] = "";
  object["ab"] = "";
  object["a"] = "";
  object["B"] = "";
  // "B" (0x42) comes before "a" (0x61); "a" comes before its extension "ab"; and 0xE4 comes last
  // because bytes compare as unsigned.
  EXPECT_EQ(PrintStyledJson(object),
            "{\n   \"B\" : \"\",\n   \"a\" : \"\",\n   \"ab\" : \"\",\n   \"\xE4\" : \"\"\n}\n");
}

TEST(PrintStyledJson, PrintedTextParsesBackToTheSameValues) {
  Json::Value object(Json::objectValue);
  object["quote"] = "say \"hi\"";
  object["path"] = "C:\\Vandrel\\a/b";
  object["controls"] = "\b\f\n\r\t\x01\x1B\x1F";
  // "inner" holds the object's own printed text, so a multi-line value full of quotes and newlines
  // must escape and read back unchanged.
  object["inner"] = PrintStyledJson(object);
  Json::Value parsed;
  ASSERT_TRUE(Json::Reader().parse(PrintStyledJson(object), parsed));
  EXPECT_EQ(parsed, object);
}

}  // namespace
