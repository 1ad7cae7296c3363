/*
 * Checks the lines FormatAdapterReport writes from the decisions a real CAdapterChooser records.
 * ReportOf feeds fixture records to the chooser, runs both of its choices and formats what they
 * recorded. Each test compares the lines, whole or cut at "kind", with the expected wording: why a
 * record was passed over, an unterminated description, control bytes, the ten-entry lists, address
 * notes and an absent list.
 */
#include "cli/adapter_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/unit/device/adapter_record_fixture.h"

namespace {

// Bytes as Latin-1: enough to see that the description passes through the converter.
std::wstring Latin1(const char* bytes, std::size_t size) {
  // Each byte goes through unsigned char before widening, so 0xE9 becomes U+00E9 and not a
  // sign-extended value; the expected lines can spell code-page letters directly.
  std::wstring text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<unsigned char>(bytes[i]);
  return text;
}

// The report of what a real chooser made of records.
std::vector<std::wstring> ReportOf(const std::vector<AdapterRecord>& records) {
  std::vector<AdapterDecision> decisions;
  // The chooser appends each decision to this vector through the pointer, and the report is built
  // from these decisions alone, not from the chosen text.
  CAdapterChooser chooser(&decisions);
  for (const AdapterRecord& record : records) chooser.Add(record);
  char text[kMacAddressTextSize] = {};
  // Both choices run after every record is added, so each sees the whole list; the report's last
  // two lines come from the decisions they record.
  chooser.ChooseFirst(text);
  chooser.ChooseDevice(text);
  // true says a list was read; NoList shows that false with no decisions gives the "no adapter
  // list" line instead.
  return FormatAdapterReport(decisions, true, Latin1);
}

struct ReportCase {
  const char* name;
  std::vector<AdapterRecord> records;
  std::vector<std::wstring> lines;
};

TEST(FormatAdapterReport, OneLinePerRecordThenBothAddresses) {
  // memset fills every byte of the description, so it has no zero byte; the expected text is
  // kAdapterDescriptionSize x's, so the formatter stops at the field's end.
  AdapterRecord unterminated = Adapter("", 6, 0x07);
  std::memset(unterminated.description, 'x', sizeof unterminated.description);
  const std::wstring xs(kAdapterDescriptionSize, L'x');
  // In the second case "USB\tNIC" has type 6 yet kind other, and its tab shows as \x09; the
  // length-8 record is not counted; wireless adapter 3 is a preferred kind, so it becomes the
  // device address while adapter 1 stays the first address; adapter 4 is the same kind but later,
  // so it is passed over.
  const std::vector<ReportCase> cases = {
      {"one adapter gives both addresses",
       {Adapter("eth0", 6, 0x01)},
       {L"adapter 1: \"eth0\", type 6 (wired), length 6, 02-00-00-00-00-01 (locally administered), "
        L"kind wired: "
        L"first address, device address",
        L"first address: 02-00-00-00-00-01 (adapter 1)",
        L"device address: 02-00-00-00-00-01 (adapter 1)"}},
      {"passed over for a preferred kind, for an earlier one, for another length",
       {Adapter("USB\tNIC", 6, 0x02), Adapter("Teredo", 131, 0x03, 8),
        Adapter("Intel Wi-Fi \xE9", 71, 0x04), Adapter("Intel Wi-Fi 2", 71, 0x05)},
       {L"adapter 1: \"USB\\x09NIC\", type 6 (wired), length 6, 02-00-00-00-00-02 (locally "
        L"administered), kind other: "
        L"first address; passed over as the device address: adapter 3, of a preferred kind, "
        L"was chosen",
        L"adapter 2: \"Teredo\", type 131 (other), length 8, -, kind not counted: passed over: "
        L"not 6 bytes",
        L"adapter 3: \"Intel Wi-Fi \u00E9\", type 71 (wireless), length 6, 02-00-00-00-00-04 "
        L"(locally administered), "
        L"kind wireless: device address",
        L"adapter 4: \"Intel Wi-Fi 2\", type 71 (wireless), length 6, 02-00-00-00-00-05 (locally "
        L"administered), "
        L"kind wireless: passed over: adapter 3, earlier in the list, was chosen",
        L"first address: 02-00-00-00-00-02 (adapter 1)",
        L"device address: 02-00-00-00-00-04 (adapter 3)"}},
      {"an all-zero first address is named as refused",
       {Adapter("eth0", 6, 0), Adapter("eth1", 6, 0x06)},
       {L"adapter 1: \"eth0\", type 6 (wired), length 6, 00-00-00-00-00-00, kind wired: "
        L"first address; passed over as the device address: all zero",
        L"adapter 2: \"eth1\", type 6 (wired), length 6, 02-00-00-00-00-06 (locally administered), "
        L"kind wired: "
        L"device address",
        L"first address: 00-00-00-00-00-00 (adapter 1), all zero: the address check refuses it",
        L"device address: 02-00-00-00-00-06 (adapter 2)"}},
      {"a description without a zero byte ends with its field",
       {unterminated},
       {L"adapter 1: \"" + xs +
            L"\", type 6 (wired), length 6, 02-00-00-00-00-07 (locally administered), kind wired: "
            L"first address, device address",
        L"first address: 02-00-00-00-00-07 (adapter 1)",
        L"device address: 02-00-00-00-00-07 (adapter 1)"}},
      {"controls of both sets are shown as \\xHH, a code page's letters as they are",
       {Adapter("a\x1B[2J\x9B[1m\x7F\x85\xA0\xE9", 6, 0x0C)},
       {L"adapter 1: \"a\\x1B[2J\\x9B[1m\\x7F\\x85\u00A0\u00E9\", type 6 (wired), length 6, "
        L"02-00-00-00-00-0C (locally administered), kind wired: first address, device address",
        L"first address: 02-00-00-00-00-0C (adapter 1)",
        L"device address: 02-00-00-00-00-0C (adapter 1)"}},
      {"only other lengths",
       {Adapter("Teredo", 131, 0x08, 0)},
       {L"adapter 1: \"Teredo\", type 131 (other), length 0, -, kind not counted: passed over: "
        L"not 6 bytes",
        L"first address: none, no adapter has a 6-byte address",
        L"device address: none, no adapter has a 6-byte address"}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportOf(c.records), c.lines);
  }
}

// Each kind counts at most ten adapters: ten all-zero "Hyper-V" records fill the other list and
// ten "Realtek" ones the wired list, so adapters 21 and 22 are not counted and no counted address
// is usable.
TEST(FormatAdapterReport, FullListsShowWhereARecordWent) {
  std::vector<AdapterRecord> records(10, Adapter("Hyper-V Virtual Ethernet", 6, 0));
  records.insert(records.end(), 10, Adapter("Realtek PCIe GbE", 6, 0));
  records.push_back(Adapter("Realtek PCIe GbE", 6, 0x09));
  records.push_back(Adapter("Hyper-V Virtual Ethernet", 6, 0x0A));
  std::vector<AdapterRecord> movedRecords(10, Adapter("Realtek PCIe GbE", 6, 0));
  movedRecords.push_back(Adapter("Intel I219-V", 6, 0x0B));

  const std::vector<std::wstring> full = ReportOf(records);
  ASSERT_EQ(full.size(), 24u);
  EXPECT_EQ(full[20],
            L"adapter 21: \"Realtek PCIe GbE\", type 6 (wired), length 6, 02-00-00-00-00-09 "
            L"(locally administered), "
            L"kind not counted (the wired list was full): passed over: every list it fits "
            L"already held ten");
  EXPECT_EQ(full[21].substr(full[21].find(L"kind")),
            L"kind not counted (the other list was full): passed over: every list it fits "
            L"already held ten");
  EXPECT_EQ(full[23], L"device address: none, every counted adapter's address is all zero");

  // Only the wired list is full here, so adapter 11 is counted in the other list and, as the only
  // non-zero counted address, becomes the device address; 11 adapter lines plus 2 make 13.
  const std::vector<std::wstring> moved = ReportOf(movedRecords);
  ASSERT_EQ(moved.size(), 13u);
  EXPECT_EQ(moved[10].substr(moved[10].find(L"kind")),
            L"kind other (the wired list was full): device address");
}

// The notes of each six-byte address follow it; a plain one has none.
TEST(FormatAdapterReport, NotesFollowTheAddress) {
  const auto withAddress = [](const char* description, std::initializer_list<unsigned char> bytes) {
    AdapterRecord record = Adapter(description, 6, 0x01);
    std::copy(bytes.begin(), bytes.end(), record.address);
    return record;
  };
  const std::vector<std::wstring> lines =
      ReportOf({withAddress("vEthernet", {0x00, 0x15, 0x5D, 0x01, 0x02, 0x03}),
                withAddress("eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
                withAddress("virbr0", {0x52, 0x54, 0x00, 0x12, 0x34, 0x56})});
  // Three adapter lines plus the two address lines; the last expectation shows that the noted
  // first adapter is still the device address.
  ASSERT_EQ(lines.size(), 5u);
  // Each line is cut before ", kind", which keeps the notes in parentheses. 52-54-00-… has bit
  // 0x02 of its first byte set, so it is locally administered, and that note comes before "virtual
  // machine"; 00-1A-… gets no parentheses.
  EXPECT_EQ(
      lines[0].substr(0, lines[0].find(L", kind")),
      L"adapter 1: \"vEthernet\", type 6 (wired), length 6, 00-15-5D-01-02-03 (virtual machine)");
  EXPECT_EQ(lines[1].substr(0, lines[1].find(L", kind")),
            L"adapter 2: \"eth0\", type 6 (wired), length 6, 00-1A-2B-3C-4D-5E");
  EXPECT_EQ(lines[2].substr(0, lines[2].find(L", kind")),
            L"adapter 3: \"virbr0\", type 6 (wired), length 6, 52-54-00-12-34-56 "
            L"(locally administered, virtual machine)");
  // The two address lines stay as scripts read them.
  EXPECT_EQ(lines[4], L"device address: 00-15-5D-01-02-03 (adapter 1)");
}

TEST(FormatAdapterReport, NoList) {
  // With no decisions and false, one line says no list was read, and both address lines give
  // "none".
  EXPECT_EQ(
      FormatAdapterReport({}, false, Latin1),
      (std::vector<std::wstring>{L"no adapter list: the platform listed none or could not be read",
                                 L"first address: none, no adapter has a 6-byte address",
                                 L"device address: none, no adapter has a 6-byte address"}));
}

}  // namespace
