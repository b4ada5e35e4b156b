// The memos on the command line, on the real sides: a Palm user Alice whose classic memo pad
// holds two memos, and the Outlook stand-in's store with a note on one of them written by another
// program. The store a sync writes is read back with an independent iCalendar reader
// (python3-icalendar).
#include "cli/CommandLine.h"
#include "common/palm/PalmFileBuilder.h"
#include "platform/registry/Registry.h"
#include "support/Bytes.h"
#include "support/CommandRun.h"
#include "support/Python.h"
#include "support/ScopedProgramFolder.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace twinleaf::cli {
namespace {

using test::intField;
using test::le32;
using test::textField;

// A classic memo pad of these memos, in order, with ids from 1; `privateFrom` on they are private.
std::string memoFile(const std::vector<std::string>& texts = {"Shopping\r\nmilk\r\neggs",
                                                              "Call list\r\nAnna\r\nBen"},
                     std::size_t privateFrom = 1) {
    std::string out = std::string("\x00\x01\x50\x4d", 4) + test::cstring("C:\\Palm\\memopad.dat") +
                      test::cstring("") + test::categoryBlock({}) +
                      test::schema(6, {1, 1, 1, 5, 6, 1}, 64) +
                      le32(static_cast<std::int32_t>(6 * texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto id = static_cast<std::int32_t>(i + 1);
        out += intField(id) + intField(0) + intField(id) + textField(texts[i]) +
               intField(i >= privateFrom ? 1 : 0, 6) + intField(0);
    }
    return out;
}

class MemoCommands : public testing::Test {
protected:
    MemoCommands() {
        std::filesystem::create_directories(palmFile().parent_path());
        test::writeBytes(palmFile(), memoFile());
        test::writeBytes(home() / "corvane.ini",
                         "[Path]\r\nPDPath=" + (home() / "Palm").string() + "\r\n");
        std::filesystem::create_directories(notes());
        test::writeBytes(notes() / "shopping.ics",
                         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                         "BEGIN:VJOURNAL\r\nUID:shopping\r\nSUMMARY:Shopping\r\n"
                         "DESCRIPTION:Shopping\\nmilk\r\nX-OUTLOOK-COLOR:1\r\n"
                         "END:VJOURNAL\r\nEND:VCALENDAR\r\n");
    }

    test::CommandRun run(std::vector<std::string> args) {
        return test::runCommand(home(), std::move(args));
    }
    std::filesystem::path home() const { return m_dir.path() / "home"; }
    std::filesystem::path palmFile() const {
        return home() / "Palm" / "Alice" / "memopad" / "memopad.dat";
    }
    std::filesystem::path notes() const { return home() / "Outlook" / "Notes"; }

    test::TempDir m_dir;
    test::ScopedProgramFolder m_resetHome{m_dir.path()};
    ScopedRegistryPrefix m_prefix{m_dir.path() / "wine"};
};

TEST_F(MemoCommands, ShowPrintsBothSidesAsTablesAndJson) {
    test::CommandRun result =
        run({"show", "palm", "memos", "--file", palmFile().string(), "--json"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.out.rfind("[\n{\"Color\": 0, \"Private\": 0, \"Subject\": \"Shopping\", "
                               "\"Note\": \"Shopping\\r\\nmilk\\r\\neggs\", \"Category\": \"\", "
                               "\"CreationTime\": 0, \"LastModificationTime\": 0, "
                               "\"SourceType\": 1, \"CompareStatus\": 0, \"IDInteger\": 1, "
                               "\"IDString\": \"\"}",
                               0),
              0u)
        << result.out;

    result = run({"show", "palm", "memos", "--file", palmFile().string()});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.out.find("2 records"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Call list  3      #000000  Yes"), std::string::npos) << result.out;

    result = run({"show", "outlook", "memos"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.out.find("Shopping  2      #000001  No"), std::string::npos) << result.out;
    EXPECT_EQ(run({"show", "outlook", "memos", "--file", "x"}).status, kExitUsage);
}

TEST_F(MemoCommands, CompareAndSyncPalmToOutlook) {
    test::CommandRun result = run({"compare", "memos"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.out.find("different  Shopping"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("new        Call list"), std::string::npos) << result.out;

    result = run({"sync", "memos", "--mode", "p2o"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.out.find("Memo information synchronized successfully. 2 records updated."),
              std::string::npos)
        << result.out;
    // Written out and read back, the memos compare equal.
    result = run({"compare", "memos", "--json"});
    EXPECT_EQ(result.out.find("\"new\""), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\"different\""), std::string::npos) << result.out;

    result = run({"sync", "memos", "--mode", "o2p"});
    EXPECT_EQ(result.status, kExitError);
    EXPECT_NE(result.err.find("No Outlook memo record is ticked."), std::string::npos)
        << result.err;
}

// Memos whose first lines agree are candidates for each other, yet each pairs with one memo only:
// the second "Dentist" memo becomes an item of its own in either direction, never written over
// the first one's.
TEST_F(MemoCommands, MemosOfOneSubjectPairOneToOne) {
    test::writeBytes(palmFile(), memoFile({"Dentist\r\n10 March", "Dentist\r\n10 June"}, 2));
    std::filesystem::remove(notes() / "shopping.ics");
    test::writeBytes(notes() / "dentist.ics",
                     "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                     "BEGIN:VJOURNAL\r\nUID:dentist\r\nSUMMARY:Dentist\r\n"
                     "DESCRIPTION:Dentist\\n10 March\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n");

    test::CommandRun result = run({"compare", "memos"});
    EXPECT_NE(result.out.find("same       Dentist  10 March"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("new        Dentist  10 June"), std::string::npos) << result.out;
    result = run({"sync", "memos", "--mode", "p2o", "--select", "all"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.out.find("1 records updated."), std::string::npos) << result.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(notes()), {}), 2);
    result = run({"compare", "memos", "--json"});
    EXPECT_EQ(result.out.find("\"new\""), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\"different\""), std::string::npos) << result.out;

    test::writeBytes(notes() / "dentist-again.ics",
                     "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                     "BEGIN:VJOURNAL\r\nUID:dentist-again\r\nSUMMARY:Dentist\r\n"
                     "DESCRIPTION:Dentist\\n10 September\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n");
    result = run({"sync", "memos", "--mode", "o2p", "--select", "all"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.out.find("1 records updated."), std::string::npos) << result.out;
    result = run({"show", "palm", "memos", "--file", palmFile().string(), "--json"});
    for (const char* date : {"10 March", "10 June", "10 September"}) {
        EXPECT_NE(result.out.find(date), std::string::npos) << date << "\n" << result.out;
    }
    result = run({"sync", "memos", "--mode", "all"});
    EXPECT_NE(result.out.find("0 records updated."), std::string::npos) << result.out;
}

// The conflict alert on a terminal shows the memo pair, each text on its record's one line.
TEST_F(MemoCommands, AConflictShowsTheMemoPair) {
    const test::CommandRun result = run({"sync", "memos", "--mode", "all"});
    EXPECT_EQ(result.status, kExitError);
    EXPECT_NE(result.err.find("Palm Desktop       Shopping  milk\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Microsoft Outlook  Shopping  milk\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("\nmilk"), std::string::npos) << result.err;
}

// Prints each note of the folder in argv[1] as "summary|description|stamps", sorted.
constexpr const char* kReader = R"(import sys, os, icalendar
rows = []
for name in os.listdir(sys.argv[1]):
    cal = icalendar.Calendar.from_ical(open(os.path.join(sys.argv[1], name), 'rb').read())
    for note in cal.walk('VJOURNAL'):
        stamps = note.get('CREATED') is not None and note.get('LAST-MODIFIED') is not None
        rows.append('|'.join([str(note.get('SUMMARY')), repr(str(note.get('DESCRIPTION'))),
                              str(stamps)]))
print('\n'.join(sorted(rows)))
)";

TEST_F(MemoCommands, AnotherICalendarReaderSeesTheSyncedMemos) {
    const std::string python = twinleaf::test::pythonWithModule("icalendar");
    if (python.empty()) {
        GTEST_SKIP() << "python3 with icalendar is not installed (Debian package "
                        "python3-icalendar, listed in scripts/install-deps.sh)";
    }
    ASSERT_EQ(run({"sync", "memos", "--mode", "p2o"}).status, kExitOk);
    const std::string output =
        test::readerOutput(python, m_dir.path() / "reader.py", kReader, notes());
    EXPECT_EQ(output, "Call list|'Call list\\nAnna\\nBen'|True\n"
                      "Shopping|'Shopping\\nmilk\\neggs'|True\n");
}

} // namespace
} // namespace twinleaf::cli
