#include "device/mac_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MacAddress, AcceptsSixGroupsOfTwoHexDigitsInEitherCase) {
  for (const char* text :
       {"00-1A-2B-3C-4D-5E", "00-1a-2b-3c-4d-5e", "aB-cD-eF-01-23-45", "FF-FF-FF-FF-FF-FF",
        "00-00-00-00-00-01", "01-00-5E-7F-FF-FA", "02-00-00-00-00-00"}) {
    EXPECT_TRUE(IsValidMacAddress(text)) << text;
  }
}

TEST(MacAddress, RefusesEverythingElse) {
  const char* const cases[] = {
      "00-00-00-00-00-00",        // all zero
      "001A2B3C4D5E",             // no separators: length
      "00-1A-2B-3C-4D-5",         // 16 characters
      "00-1A-2B-3C-4D-5E-",       // 18 characters, trailing "-"
      "00-1A-2B-3C-4D-5E ",       // 18 characters, trailing space
      "",                         // empty
      "00:1A:2B:3C:4D:5E",        // one group of 17 characters
      "0G-1A-2B-3C-4D-5E",        // not a hexadecimal digit
      "00-1A-2B- C-4D-5E",        // a space inside a group
      "00-1A-2B-\xC3-4D-5E",      // a byte of 0x80 or above (length 16)
      "00-1A-2B-\xC3\xA9-4D-5E",  // two such bytes, 17 characters
      "-001A-2B-3C-4D-5E",        // a group of four
      "001-A2-B3-C4-D5-E",        // groups of three and one
      "00--1A-2B-3C-4D-5",        // a double separator and a group of one
      "00--1A--2B--3C-4D",        // well-formed groups, but only five of them
      "00-1A-2B-3C-4D5E-",        // a group of four before a trailing "-"
      "0-01A-2B-3C-4D-5E",        // groups of one and three
  };
  for (const char* text : cases) {
    EXPECT_FALSE(IsValidMacAddress(text)) << '"' << text << '"';
  }
  EXPECT_FALSE(IsValidMacAddress(nullptr));
}

}  // namespace
