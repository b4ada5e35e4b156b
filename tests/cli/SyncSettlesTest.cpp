// A run that wrote every record leaves nothing for the next one: for each kind on each Palm
// storage form, with records that set every field the form has and share one name, a second run
// of the same mode writes no file and reports no record, and compare shows every pair the same.
#include "cli/CommandLine.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"
#include "common/palm/PalmAddr.h"
#include "common/palm/PalmAddrDb.h"
#include "common/palm/PalmAddrEx.h"
#include "common/palm/PalmAddrInfo.h"
#include "common/palm/PalmDatabase.h"
#include "common/palm/PalmDate.h"
#include "common/palm/PalmDateEx.h"
#include "common/palm/PalmDateInfo.h"
#include "common/palm/PalmKindsDb.h"
#include "common/palm/PalmMemo.h"
#include "common/palm/PalmMemoEx.h"
#include "common/palm/PalmMemoInfo.h"
#include "common/palm/PalmTodo.h"
#include "common/palm/PalmTodoEx.h"
#include "common/palm/PalmTodoInfo.h"
#include "platform/outlook/OutlookStore.h"
#include "platform/registry/Registry.h"
#include "support/CommandRun.h"
#include "support/FullRecords.h"
#include "support/ScopedProgramFolder.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace twinleaf::cli {
namespace {

enum class Form { Classic, Extended, Desktop6 };

const char* formName(Form form) {
    return form == Form::Classic ? "classic" : form == Form::Extended ? "extended" : "Desktop 6";
}

// The custom-field map: Custom1 to Custom5 go to contact properties that no other field fills
// (the second telephone, a post-office box of 11 bytes, the second home telephone, ISDN, the
// manager), Custom6 to Custom9 stay unmapped, and so never reach Outlook. Entry 0 is the address
// type, as the settings give it.
constexpr int kCustomMap[10] = {1, 6, 10, 36, 45, 54, 0, 0, 0, 0};

std::string customMapSettings() {
    std::string settings = "bAddrCustom=1\r\n";
    for (int n = 1; n <= 9; ++n) {
        settings += "AddrCustom" + std::to_string(n) + "=" + std::to_string(kCustomMap[n]) + "\r\n";
    }
    return settings;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Where a kind's data lives and how a test fills either side of it.
struct KindFiles {
    const char* word; // as the commands name the kind
    const char* folder;
    const char* file;
    const char* databaseFolder;
    const char* databaseFile;
    int records;
};

template <class Info, class Classic, class Extended, class Database, class Access, class Make>
struct KindWriter {
    static void empty(Form form, const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        if (form == Form::Classic) {
            Classic classic;
            ASSERT_TRUE(classic.Save(file.c_str())) << classic.GetLastError();
        } else if (form == Form::Extended) {
            Extended extended;
            ASSERT_TRUE(extended.Save(file.c_str())) << extended.GetLastError();
        } else {
            Database layout;
            std::string error;
            ASSERT_TRUE(CreateEx2Database(file.string(), layout.Columns(), error)) << error;
        }
    }
    static void palm(const std::filesystem::path& file, int records, char variant) {
        Info palm;
        ASSERT_TRUE(palm.OpenPath(file.c_str())) << palm.GetLastError();
        for (int n = 0; n < records; ++n) {
            const auto rec = Make::make(n, variant);
            ASSERT_TRUE(palm.AddRecord(&rec));
        }
        ASSERT_TRUE(palm.Save()) << palm.GetLastError();
    }
    static void outlook(int records, char variant, const int* customMap) {
        Access access;
        if constexpr (requires { access.SetIncludeBody(1); }) {
            access.SetIncludeBody(1);
        }
        if constexpr (requires { access.SetCustomMap(customMap); }) {
            access.SetCustomMap(customMap);
        } else {
            static_cast<void>(customMap);
        }
        ASSERT_TRUE(access.Reload());
        for (int n = 0; n < records; ++n) {
            auto rec = Make::make(n, variant);
            rec.SourceType = kSourceOutlook;
            ASSERT_TRUE(access.CreateAndAdd(&rec));
        }
    }
};

struct MakeContact {
    static CommAddrRec make(int n, char variant) { return test::contact(n, variant); }
};
struct MakeAppointment {
    static CommDateRec make(int n, char variant) { return test::appointment(n, variant); }
};
struct MakeTask {
    static CommTaskRec make(int n, char variant) { return test::task(n, variant); }
};
struct MakeMemo {
    static CommNoteRec make(int n, char variant) { return test::memo(n, variant); }
};

using Contacts =
    KindWriter<PmAddrInfo, PmAddrUtil, PmAddrExUtil, PmAddrEx2Util, OlAddrUtil, MakeContact>;
using Calendar =
    KindWriter<PmDateInfo, PmDateUtil, PmDateExUtil, PmDateEx2Util, OlDateUtil, MakeAppointment>;
using Tasks = KindWriter<PmTodoInfo, PmTodoUtil, PmTodoExUtil, PmTodoEx2Util, OlTaskUtil, MakeTask>;
using Memos = KindWriter<PmMemoInfo, PmMemoUtil, PmMemoExUtil, PmMemoEx2Util, OlNoteUtil, MakeMemo>;

struct KindCase {
    KindFiles files;
    void (*empty)(Form, const std::filesystem::path&);
    void (*palm)(const std::filesystem::path&, int, char);
    void (*outlook)(int, char, const int*);
};

const KindCase kKinds[] = {
    {{"contacts", "address", "address.dat", "address", "Address.mdb", test::kFullContacts},
     &Contacts::empty,
     &Contacts::palm,
     &Contacts::outlook},
    {{"calendar", "datebook", "datebook.dat", "datebook", "DateBook.mdb", test::kFullAppointments},
     &Calendar::empty,
     &Calendar::palm,
     &Calendar::outlook},
    {{"tasks", "todo", "todo.dat", "todo", "Todolist.mdb", test::kFullTasks},
     &Tasks::empty,
     &Tasks::palm,
     &Tasks::outlook},
    {{"memos", "memopad", "memopad.dat", "MemoPad", "MemoPad.mdb", test::kFullMemos},
     &Memos::empty,
     &Memos::palm,
     &Memos::outlook},
};

// How a run starts: which sides hold records, and the run that is made twice.
struct Scenario {
    const char* name;
    bool palmHolds;
    bool outlookHolds;
    std::vector<std::string> run;
};

const Scenario kScenarios[] = {
    {"Palm to an empty Outlook", true, false, {"--mode", "p2o", "--select", "all"}},
    {"Outlook to an empty Palm side", false, true, {"--mode", "o2p", "--select", "all"}},
    {"both ways, Palm wins", true, true, {"--mode", "all", "--conflicts", "palm"}},
    {"both ways, Outlook wins", true, true, {"--mode", "all", "--conflicts", "outlook"}},
};

// A file as a run would leave it if it did not write it: its bytes, its time and its inode (a
// save replaces a file by renaming another over it).
struct FileState {
    std::string bytes;
    std::filesystem::file_time_type time;
    ino_t inode;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> filesUnder(const std::filesystem::path& folder) {
    std::map<std::string, FileState> files;
    if (!std::filesystem::exists(folder)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // A run's lock is the run's own, not data it writes.
        if (!entry.is_regular_file() || entry.path().filename() == ".twinleaf.lock") {
            continue;
        }
        struct stat status {};
        ::stat(entry.path().c_str(), &status);
        files[entry.path().string()] = {test::readBytes(entry.path()), entry.last_write_time(),
                                        status.st_ino};
    }
    return files;
}

class SyncSettles : public testing::Test {
protected:
    std::filesystem::path home() const { return m_dir.path() / "home"; }
    std::filesystem::path user() const { return home() / "Palm" / "Alice"; }
    std::filesystem::path palmFile(const KindFiles& files, Form form) const {
        return form == Form::Desktop6 ? user() / files.databaseFolder / files.databaseFile
                                      : user() / files.folder / files.file;
    }

    test::CommandRun run(std::vector<std::string> args) {
        // Each command reads the store afresh, as a new process would.
        outlook::rereadStoreFolders();
        return test::runCommand(home(), std::move(args));
    }

    // What the Palm side and the Outlook store hold on disk.
    std::map<std::string, FileState> sides(const std::filesystem::path& palm) const {
        std::map<std::string, FileState> files = filesUnder(home() / "Outlook");
        files.merge(filesUnder(palm.parent_path()));
        return files;
    }

    void check(const KindCase& kind, Form form, const Scenario& scenario) {
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(user());
        test::writeBytes(home() / "corvane.ini", "[Path]\r\nPDPath=" + (home() / "Palm").string() +
                                                     "\r\n[Twinleaf]\r\n" + customMapSettings());
        const std::filesystem::path palm = palmFile(kind.files, form);
        kind.empty(form, palm);
        if (scenario.palmHolds) {
            kind.palm(palm, kind.files.records, 'p');
        }
        if (scenario.outlookHolds) {
            const test::ScopedProgramFolder store(home());
            kind.outlook(kind.files.records, 'o', kCustomMap);
        }
        std::vector<std::string> sync = {"sync", kind.files.word, "--user", "752715143"};
        sync.insert(sync.end(), scenario.run.begin(), scenario.run.end());

        const test::CommandRun first = run(sync);
        ASSERT_EQ(first.status, kExitOk) << first.out << first.err;
        EXPECT_EQ(first.out.find(" 0 records updated"), std::string::npos) << first.out;
        const auto before = sides(palm);

        const test::CommandRun second = run(sync);
        ASSERT_EQ(second.status, kExitOk) << second.out << second.err;
        EXPECT_NE(second.out.find(" 0 records updated"), std::string::npos)
            << second.out << second.err;
        const auto after = sides(palm);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [file, state] : before) {
            const auto found = after.find(file);
            EXPECT_TRUE(found != after.end() && found->second == state) << file << " was written";
        }

        const test::CommandRun compare =
            run({"compare", kind.files.word, "--user", "752715143", "--json"});
        ASSERT_EQ(compare.status, kExitOk) << compare.err;
        const auto records = static_cast<std::size_t>(kind.files.records);
        EXPECT_EQ(occurrences(compare.out, "\"status\": \"same\""), 2 * records) << compare.out;
        const test::CommandRun different =
            run({"compare", kind.files.word, "--user", "752715143", "--only", "different"});
        EXPECT_EQ(different.out.find("differ:"), std::string::npos) << different.out;
    }

    test::TempDir m_dir;
    test::ScopedProgramFolder m_resetHome{m_dir.path()};
    ScopedRegistryPrefix m_prefix{m_dir.path() / "wine"};
};

TEST_F(SyncSettles, ASecondRunWritesNothingAndEveryPairIsTheSame) {
    for (const KindCase& kind : kKinds) {
        for (const Form form : {Form::Classic, Form::Extended, Form::Desktop6}) {
            for (const Scenario& scenario : kScenarios) {
                SCOPED_TRACE(std::string(kind.files.word) + ", " + formName(form) + ", " +
                             scenario.name);
                check(kind, form, scenario);
            }
        }
    }
}

} // namespace
} // namespace twinleaf::cli
