#include "platform/outlook/OutlookStore.h"

#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace twinleaf::outlook {
namespace {

using test::TempDir;

std::string calendar(const std::string& inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + inside + "END:VCALENDAR\r\n";
}

std::string event(const std::string& uid, const std::string& more = "") {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\nDTSTART:20270301T100000\r\n" +
           more + "END:VEVENT\r\n";
}

// An event in a zone whose one observance changes as `rule` says.
std::string zoned(const std::string& uid, const std::string& rule) {
    return calendar("BEGIN:VTIMEZONE\r\nTZID:Hostile\r\nBEGIN:STANDARD\r\n"
                    "DTSTART:19700101T000000\r\nRRULE:" +
                    rule +
                    "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\n"
                    "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:" +
                    uid + "\r\nDTSTART;TZID=Hostile:20270301T100000\r\nEND:VEVENT\r\n");
}

std::string nested(int depth, bool foldEachBegin) {
    std::string inside;
    for (int i = 0; i < depth; ++i) {
        inside += foldEachBegin ? "BEG\r\n IN:VEVENT\r\n" : "BEGIN:VEVENT\r\n";
    }
    for (int i = 0; i < depth; ++i) {
        inside += "END:VEVENT\r\n";
    }
    return calendar(inside);
}

// Files made to stop a reader (a crash, a stack overflow, a walk that never ends) are skipped,
// each named with its reason, as any file the store cannot read; the other items load, a text of
// megabytes among them.
TEST(OutlookStore, HostileCalendarFilesAreSkippedByNameAndTheRestLoads) {
    struct Hostile {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    const Hostile hostile[] = {
        {"unknown-kind.ics", calendar(event("a") + "BEGIN:VEVENP\r\nUID:b\r\nEND:VEVENP\r\n"),
         "(BEGIN:VEVENP)"},
        {"unknown-kind-without-uid.ics",
         calendar("BEGIN:VEVENP\r\nSUMMARY:x\r\nEND:VEVENP\r\n" + event("c")), "(BEGIN:VEVENP)"},
        {"extension-kind.ics", calendar(event("d") + "BEGIN:X-THING\r\nX-A:1\r\nEND:X-THING\r\n"),
         "(BEGIN:X-THING)"},
        {"deep.ics", nested(50000, false), "more than 32 levels deep"},
        {"deep-folded.ics", nested(50000, true), "more than 32 levels deep"},
        {"zone-secondly.ics", zoned("e", "FREQ=SECONDLY"), "RRULE:FREQ=SECONDLY"},
        {"zone-minutely.ics", zoned("f", "FREQ=MINUTELY"), "RRULE:FREQ=MINUTELY"},
    };
    TempDir dir;
    const auto folderPath = dir.path() / "Calendar";
    // One line of ten megabytes, with escaped line breaks: as long as a text gets.
    std::string description;
    for (int i = 0; i < 1000000; ++i) {
        description += "line of x\\n";
    }
    test::writeBytes(folderPath / "big.ics",
                     calendar(event("big", "DESCRIPTION:" + description + "\r\n")));
    test::writeBytes(folderPath / "good.ics", zoned("good", "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10"));
    for (const Hostile& file : hostile) {
        test::writeBytes(folderPath / file.file, file.bytes);
    }

    StoreFolder folder(appointmentKind(), folderPath);
    std::string error;
    ASSERT_TRUE(folder.load(error)) << error;
    ASSERT_EQ(folder.size(), 2u);
    std::vector<std::string> ids = {folder.at(0)->id, folder.at(1)->id};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"big", "good"}));
    const auto& big = *(folder.at(0)->id == "big" ? folder.at(0) : folder.at(1));
    const std::string_view body = big.value("Body").text.view();
    EXPECT_EQ(std::count(body.begin(), body.end(), 'x'), 1000000);

    ASSERT_EQ(folder.skipped().size(), std::size(hostile));
    for (const Hostile& file : hostile) {
        SCOPED_TRACE(file.file);
        const auto named = std::find_if(
            folder.skipped().begin(), folder.skipped().end(), [&](const std::string& message) {
                return message.find((folderPath / file.file).string() + ": ") != std::string::npos;
            });
        ASSERT_NE(named, folder.skipped().end());
        EXPECT_NE(named->find(file.reason), std::string::npos) << *named;
    }
}

// What has an item file's name but is none is named as skipped and never opened: a pipe would
// hold the read up for good, a device would be read without end.
TEST(OutlookStore, NamesWhatIsNoItemFileAsSkipped) {
    TempDir dir;
    const auto folderPath = dir.path() / "Contacts";
    std::filesystem::create_directories(folderPath);
    test::writeBytes(folderPath / "good.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:good\r\n"
                                              "N:Good;;;;\r\nFN:Good\r\nEND:VCARD\r\n");
    std::filesystem::create_symlink(folderPath / "gone.vcf", folderPath / "dangling.vcf");
    ASSERT_EQ(::mkfifo((folderPath / "pipe.vcf").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folderPath / "device.vcf");
    std::filesystem::create_directory(folderPath / "folder.vcf");
    const std::pair<const char*, const char*> named[] = {
        {"dangling.vcf", "a symbolic link to nothing"},
        {"pipe.vcf", "a pipe"},
        {"device.vcf", "a device"},
        {"folder.vcf", "a folder"},
    };

    StoreFolder folder(contactKind(), folderPath);
    std::string error;
    ASSERT_TRUE(folder.load(error)) << error;
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_EQ(folder.at(0)->id, "good");
    ASSERT_EQ(folder.skipped().size(), std::size(named));
    for (const auto& [file, what] : named) {
        SCOPED_TRACE(file);
        const std::string start = "Outlook store: " + (folderPath / file).string() + ": " + what;
        EXPECT_TRUE(std::any_of(folder.skipped().begin(), folder.skipped().end(),
                                [&](const std::string& m) { return m.starts_with(start); }));
    }
}

} // namespace
} // namespace twinleaf::outlook
