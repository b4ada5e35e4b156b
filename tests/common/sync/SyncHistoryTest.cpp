#include "common/sync/SyncHistory.h"

#include "platform/files/AtomicFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace twinleaf {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Two cards of a store that a run rewrites, one it creates and a Palm file it saves with its
// backup: the saves a contacts run makes, in its order.
class RunFiles {
public:
    explicit RunFiles(const std::filesystem::path& dir) : m_dir(dir) {
        std::filesystem::create_directories(dir / "cards");
        writeBytes(card("ann"), "card of Ann\r\n");
        writeBytes(card("bob"), "card of Bob\r\n");
        writeBytes(dir / "address.dat", "Palm address book");
        m_before = files();
    }
    std::filesystem::path card(const std::string& name) const {
        return m_dir / "cards" / (name + ".vcf");
    }
    std::filesystem::path history() const { return m_dir / "history"; }

    // Every user file with its bytes (neither the history nor temporary files).
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> bytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir)) {
            const std::string name = std::filesystem::relative(entry.path(), m_dir).string();
            if (entry.is_regular_file() && !name.starts_with("history/")) {
                bytes[name] = readBytes(entry.path());
            }
        }
        return bytes;
    }
    const std::map<std::string, std::string>& before() const { return m_before; }
    // What each file holds once every save went through.
    static const std::map<std::string, std::string>& after() {
        static const std::map<std::string, std::string> bytes = {
            {"cards/ann.vcf", "card of Ann, changed\r\n"},
            {"cards/bob.vcf", "card of Bob, changed\r\n"},
            {"cards/cy.vcf", "card of Cy, new\r\n"},
            {"address.dat", "Palm address book, changed"},
            {"address.dat.bak", "Palm address book"},
        };
        return bytes;
    }

    // The saves, each with its error (empty when it went through).
    std::vector<std::string> save() const {
        std::vector<std::string> errors;
        for (const char* name : {"cards/ann.vcf", "cards/bob.vcf", "cards/cy.vcf", "address.dat"}) {
            const bool palm = std::string_view(name) == "address.dat";
            const AtomicSaveResult saved = saveAtomically(m_dir / name, after().at(name),
                                                          palm ? KeepBackup::Yes : KeepBackup::No,
                                                          palm ? Flush::Yes : Flush::No);
            errors.push_back(saved.error);
        }
        return errors;
    }

private:
    std::filesystem::path m_dir;
    std::map<std::string, std::string> m_before;
};

// A history step that fails, wherever it comes, stops the run: the file it was about to keep
// and every later one stay as they were, the message names the history's file and says the file
// was not written, and undo puts back whatever went before. The failure is the n-th use of a
// call of the file layer (and every later one), as on a disk that has just filled up.
TEST(RunJournal, AHistoryStepThatFailsStopsEveryLaterChange) {
    struct FaultCase {
        const char* name;
        FileCall call;
        bool withoutLinks; // no second link can be made: the old bytes are copied instead
    };
    const FaultCase cases[] = {
        {"write", FileCall::Write, false},
        {"flush", FileCall::Sync, false},
        {"open", FileCall::Open, false},
        {"write of a copy where links fail", FileCall::Write, true},
        {"flush of a copy where links fail", FileCall::Sync, true},
        {"open of a copy where links fail", FileCall::Open, true},
    };
    for (const FaultCase& c : cases) {
        int historyFailures = 0;
        for (int call = 1; call < 40; ++call) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(call));
            TempDir dir;
            const RunFiles files(dir.path());
            std::vector<std::string> errors;
            std::string failure;
            {
                RunJournal journal(files.history(), {"contacts", "all", 0});
                std::optional<ScopedFileFault> noLinks;
                if (c.withoutLinks) {
                    noLinks.emplace(FileCall::Link, 1);
                }
                const ScopedFileFault fault(c.call, call);
                errors = files.save();
                failure = journal.failure();
                journal.finish(4, "save-failed", kDefaultHistoryRuns);
            }
            if (std::all_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.empty(); })) {
                EXPECT_TRUE(failure.empty());
                break; // the run had fewer calls: it went through
            }
            // A save's own call may fail first; that save is reported as it always was.
            const auto stopped = std::find_if(errors.begin(), errors.end(), [](const auto& e) {
                return e.find("could not be kept in the history") != std::string::npos;
            });
            EXPECT_EQ(stopped == errors.end(), failure.empty());
            if (stopped != errors.end()) {
                ++historyFailures;
                EXPECT_NE(stopped->find(files.history().string()), std::string::npos) << *stopped;
                EXPECT_TRUE(stopped->ends_with("; not written")) << *stopped;
                for (auto later = stopped; later != errors.end(); ++later) {
                    EXPECT_NE(later->find("not written"), std::string::npos) << *later;
                }
                // Stopped at its first file, the run changed nothing and leaves no history.
                if (stopped == errors.begin()) {
                    EXPECT_TRUE(listHistory(files.history()).empty());
                }
            }
            // Every user file holds its own bytes, old or new, never another's.
            for (const auto& [name, bytes] : files.files()) {
                const auto old = files.before().find(name);
                const auto now = RunFiles::after().find(name);
                EXPECT_TRUE((old != files.before().end() && old->second == bytes) ||
                            (now != RunFiles::after().end() && now->second == bytes))
                    << name << ": " << bytes;
            }
            const std::vector<HistoryRun> runs = listHistory(files.history());
            if (!runs.empty()) {
                HistoryRun run = runs.back();
                const UndoResult undone = undoRun(run, false);
                EXPECT_TRUE(undone.ok) << undone.error;
            }
            EXPECT_EQ(files.files(), files.before());
        }
        EXPECT_GT(historyFailures, 0) << c.name << ": no history step failed";
    }
}

// A real failure instead of an injected one: a file size limit lets the manifest's head be
// written and cuts off the line that names the first card kept, as a disk that fills up between
// the two would. The second card must not go into the first one's kept copy (a second link to
// the first card), and the manifest must not hold the line cut short.
TEST(RunJournal, AManifestThatCannotGrowLeavesEveryCardAsItWas) {
    TempDir dir;
    const RunFiles files(dir.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100}; // above the manifest's head, below the head and one line
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RunJournal journal(files.history(), {"k", "m", 0});
        files.save();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(files.files(), files.before());
    for (const HistoryRun& run : listHistory(files.history())) {
        EXPECT_TRUE(run.files.empty()) << run.files.front().path;
    }
}

} // namespace
} // namespace twinleaf
