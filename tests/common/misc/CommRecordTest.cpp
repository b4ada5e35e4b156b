#include "common/misc/CommAddr.h"
#include "common/misc/CommNote.h"
#include "platform/text/FieldText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace twinleaf {
namespace {

// Records drawn from small pools, so names, e-mails and numbers collide often; a third of them
// are copies of earlier records, some changed in one field (a letter's case, a phone, an
// identity field, a field outside the identity list).
class ContactGenerator {
public:
    explicit ContactGenerator(unsigned seed) : m_random(seed) {}

    CommAddrRec next(const std::vector<CommAddrRec>& earlier) {
        if (!earlier.empty() && pick(3) == 0) {
            CommAddrRec rec = earlier[pick(static_cast<int>(earlier.size()))];
            rec.Native = nullptr;
            nearlyTheSame(rec);
            return rec;
        }
        CommAddrRec rec{};
        copyToField(rec.FirstName, oneOf({"", "Ann", "ann", "Bob", "Carla", "Dieter"}));
        if (pick(3) == 0) {
            copyToField(rec.FirstName, "P" + std::to_string(pick(500))); // mostly unique
        }
        copyToField(rec.LastName, oneOf({"", "Meyer", "Moreau", "Meyer ", "Okafor"}));
        copyToField(rec.EMail, oneOf({"", "", "a@x.org", "b@x.org", "A@x.org"}));
        copyToField(rec.HomePhone, phoneNumber());
        copyToField(rec.WorkPhone, phoneNumber());
        copyToField(rec.MobilePhone, phoneNumber());
        copyToField(rec.MainPhone, phoneNumber());
        copyToField(rec.Company, oneOf({"", "Acme", "Initech"}));
        copyToField(rec.Note, oneOf({"", "", "call back"}));
        return rec;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    const char* oneOf(std::initializer_list<const char*> values) {
        return values.begin()[pick(static_cast<int>(values.size()))];
    }
    const char* phoneNumber() {
        return oneOf({"", "", "", "555-1", "555-2", "555-3", "555-4", "555-5", "555-6"});
    }

    void nearlyTheSame(CommAddrRec& rec) {
        switch (pick(7)) {
        case 0:
            break; // an exact duplicate
        case 1:
            if (!rec.FirstName.empty()) {
                std::string name(rec.FirstName.view());
                name[0] = static_cast<char>(name[0] ^ 0x20);
                copyToField(rec.FirstName, name);
            }
            break;
        case 2:
            copyToField(rec.MobilePhone, phoneNumber());
            break;
        case 3:
            copyToField(rec.Title, oneOf({"Dr", "Prof"}));
            break;
        case 4:
            copyToField(rec.Pager, "555-9");
            break;
        case 5:
            copyToField(rec.EMail, oneOf({"", "a@x.org", "c@x.org"}));
            break;
        default:
            copyToField(rec.LastName, oneOf({"Meyer", "Okafor"}));
            break;
        }
    }

    std::mt19937 m_random;
};

void fill(CommAddrMgr& list, ContactGenerator& generator, int count) {
    std::vector<CommAddrRec> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(generator.next(made));
        list.AddCopy(&made.back());
    }
}

// FindMatch through the index against the rule walked record by record: result, match and
// position must agree for records of another list, for the list's own records, and after the list
// changed under the index (records appended, merged, and changed in place through a pointer the
// list handed out, as the Outlook access does with a match it overwrites).
TEST(CommRecordMgr, IndexedFindMatchAgreesWithTheWalkedRule) {
    for (unsigned seed : {1u, 2u, 3u, 20260101u}) {
        std::printf("[   SEED   ] %u\n", seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ContactGenerator generator(seed);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        CommAddrMgr list;
        CommAddrMgr lookups;
        fill(list, generator, 300);
        fill(lookups, generator, 400);

        int outcomes[4] = {};
        auto check = [&](CommAddrRec* rec, const char* what) {
            CommAddrRec* expectedMatch = nullptr;
            CommAddrRec* match = nullptr;
            int expectedPosition = -7;
            int position = -7;
            // The index first: the walk hands its match out, which would have the index check
            // that record again and hide a change it missed.
            const int result = list.FindMatch(rec, &match, &position);
            const int expected = list.FindMatchByWalking(rec, &expectedMatch, &expectedPosition);
            ASSERT_EQ(result, expected) << what;
            ASSERT_EQ(match, expectedMatch) << what;
            ASSERT_EQ(position, expectedPosition) << what;
            ++outcomes[result == kMatchNotFound ? 0 : result == kMatchDifferent ? 1 : 2];
        };
        std::vector<CommAddrRec> made;
        for (int round = 0; round < 4; ++round) {
            for (CommAddrRec* rec = lookups.First(); rec != nullptr; rec = lookups.Next()) {
                check(rec, "record of another list");
            }
            for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
                check(list.GetAt(i), "record of the list itself");
            }
            // Change the list between rounds in every way the index has to follow. The look-up
            // first settles the records the checks above handed out, so that a merge is seen
            // only if MergeAt itself tells the index.
            list.FindMatch(lookups.GetAt(0));
            for (int change = 0; change < 60; ++change) {
                const auto at = static_cast<std::uint32_t>(pick(static_cast<int>(list.GetCount())));
                switch (pick(4)) {
                case 0:
                    made.push_back(generator.next(made));
                    list.AddCopy(&made.back());
                    break;
                case 1:
                    list.MergeAt(lookups.GetAt(static_cast<std::uint32_t>(pick(400))),
                                 static_cast<int>(at));
                    break;
                case 2: {
                    CommAddrRec* match = nullptr;
                    const CommAddrRec* incoming =
                        lookups.GetAt(static_cast<std::uint32_t>(pick(400)));
                    if (list.FindMatch(incoming, &match) == kMatchDifferent) {
                        void* native = match->Native;
                        *match = *incoming;
                        match->Native = native;
                    }
                    break;
                }
                default:
                    copyToField(list.GetAt(at)->WorkPhone, "555-" + std::to_string(pick(7)));
                    break;
                }
            }
        }
        check(nullptr, "no record");
        // The generated lists must exercise every outcome, or the comparison proves little.
        EXPECT_GT(outcomes[0], 20);
        EXPECT_GT(outcomes[1], 20);
        EXPECT_GT(outcomes[2], 20);
    }
}

TEST(CommRecordMgr, EmptyListFindsNothingAndReportsPositionZero) {
    CommAddrMgr list;
    CommAddrRec rec{};
    CommAddrRec* match = &rec;
    int position = -1;
    EXPECT_EQ(list.FindMatch(&rec, &match, &position), kMatchNotFound);
    EXPECT_EQ(match, &rec);
    EXPECT_EQ(position, 0);
}

TEST(CommRecordMgr, RemoveAllForgetsTheIndexedRecords) {
    CommAddrMgr list;
    CommAddrRec rec{};
    copyToField(rec.LastName, "Meyer");
    list.AddCopy(&rec);
    ASSERT_EQ(list.FindMatch(&rec), kMatchSame);
    list.RemoveAll();
    int position = -1;
    EXPECT_EQ(list.FindMatch(&rec, nullptr, &position), kMatchNotFound);
    EXPECT_EQ(position, 0);
    list.AddCopy(&rec);
    EXPECT_EQ(list.FindMatch(&rec, nullptr, &position), kMatchSame);
    EXPECT_EQ(position, 0);
}

// The Palm facade appends an empty record and fills it in place afterwards: the record must be
// found under the keys it has when the lookup comes, not those it had when it was added.
TEST(CommRecordMgr, FindsARecordFilledInPlaceAfterItWasAdded) {
    CommAddrMgr list;
    const CommAddrRec blank{};
    CommAddrRec ann{};
    copyToField(ann.FirstName, "Ann");
    list.AddCopy(&blank);
    ASSERT_EQ(list.FindMatch(&blank), kMatchSame) << "indexed while still empty";
    CommAddrRec* entry = list.AddCopy(&blank);
    copyToField(entry->FirstName, "Ann");
    copyToField(list.GetAt(0)->FirstName, "Bob");
    int position = -1;
    EXPECT_EQ(list.FindMatch(&ann, nullptr, &position), kMatchSame);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(list.FindMatch(&blank, nullptr, &position), kMatchNotFound);
}

// The pairing walked record by record: each record of `first`, in list order, takes the first
// record of `second` that shares a key with it, is the same and has no partner yet; then each
// record still alone takes the first that shares a key and has no partner. Per record of
// `first`, its partner's position in `second`, or -1.
std::vector<int> pairByWalking(CommAddrMgr& first, CommAddrMgr& second) {
    const auto shareKey = [](const CommAddrRec& a, const CommAddrRec& b) {
        MatchKey keysA[AddrRecordTraits::kMaxKeys];
        MatchKey keysB[AddrRecordTraits::kMaxKeys];
        const std::size_t countA = AddrRecordTraits::Keys(a, keysA);
        const std::size_t countB = AddrRecordTraits::Keys(b, keysB);
        for (std::size_t i = 0; i < countA; ++i) {
            for (std::size_t j = 0; j < countB; ++j) {
                if (SameKey(keysA[i], keysB[j])) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<int> partners(first.GetCount(), -1);
    std::vector<bool> taken(second.GetCount(), false);
    for (const bool sameOnly : {true, false}) {
        for (std::uint32_t i = 0; i < first.GetCount(); ++i) {
            for (std::uint32_t j = 0; j < second.GetCount() && partners[i] < 0; ++j) {
                const CommAddrRec& a = *first.GetAt(i);
                const CommAddrRec& b = *second.GetAt(j);
                if (!taken[j] && shareKey(a, b) &&
                    (!sameOnly || FieldsEqual(AddrRecordTraits::Fields(), &a, &b))) {
                    partners[i] = static_cast<int>(j);
                    taken[j] = true;
                }
            }
        }
    }
    return partners;
}

// Comparing both ways pairs the records one to one as the walk does, sets both lists' statuses
// from the pairs, and from then on FindMatch answers a record of the other list with its partner.
TEST(CommRecordMgr, ComparingPairsRecordsOneToOneAsTheWalkDoes) {
    for (unsigned seed : {7u, 8u, 20261213u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ContactGenerator generator(seed);
        CommAddrMgr palm;
        CommAddrMgr outlook;
        fill(palm, generator, 300);
        fill(outlook, generator, 200);
        for (std::uint32_t i = 0; i < palm.GetCount(); i += 3) {
            outlook.AddCopy(palm.GetAt(i)); // pairs that are the same, unless taken before
        }
        const std::vector<int> partners = pairByWalking(palm, outlook);
        // Records whose first candidate was taken by an earlier record: the old rule would
        // have written both onto one.
        int displaced = 0;
        for (std::uint32_t i = 0; i < palm.GetCount(); ++i) {
            int firstCandidate = -1;
            outlook.FindMatchByWalking(palm.GetAt(i), nullptr, &firstCandidate);
            displaced += firstCandidate != partners[i] ? 1 : 0;
        }
        ASSERT_GT(displaced, 20) << "the generated lists must repeat keys";

        CommAddrMgr::CompareBothWays(palm, outlook);
        std::vector<int> ofOutlook(outlook.GetCount(), -1);
        int statuses[3] = {};
        for (std::uint32_t i = 0; i < palm.GetCount(); ++i) {
            SCOPED_TRACE("Palm record " + std::to_string(i));
            CommAddrRec* rec = palm.GetAt(i);
            CommAddrRec* match = nullptr;
            int position = -7;
            const int result = outlook.FindMatch(rec, &match, &position);
            if (partners[i] < 0) {
                EXPECT_EQ(result, kMatchNotFound);
                EXPECT_EQ(rec->CompareStatus, 1);
                ++statuses[1];
                continue;
            }
            ofOutlook[static_cast<std::size_t>(partners[i])] = static_cast<int>(i);
            EXPECT_EQ(position, partners[i]);
            EXPECT_EQ(match, outlook.GetAt(static_cast<std::uint32_t>(partners[i])));
            const bool same = FieldsEqual(AddrRecordTraits::Fields(), rec, match);
            EXPECT_EQ(result, same ? kMatchSame : kMatchDifferent);
            EXPECT_EQ(rec->CompareStatus, same ? 0 : 2);
            EXPECT_EQ(match->CompareStatus, rec->CompareStatus);
            ++statuses[rec->CompareStatus];
        }
        for (std::uint32_t j = 0; j < outlook.GetCount(); ++j) {
            SCOPED_TRACE("Outlook record " + std::to_string(j));
            int position = -7;
            const int result = palm.FindMatch(outlook.GetAt(j), nullptr, &position);
            const int expected = ofOutlook[j];
            EXPECT_EQ(result == kMatchNotFound ? -1 : position, expected);
            if (expected < 0) {
                EXPECT_EQ(outlook.GetAt(j)->CompareStatus, 1);
            }
        }
        EXPECT_GT(statuses[0], 20);
        EXPECT_GT(statuses[1], 20);
        EXPECT_GT(statuses[2], 20);
    }
}

CommNoteRec memo(const char* subject, const char* text = "") {
    CommNoteRec rec{};
    copyToField(rec.Subject, subject);
    copyToField(rec.Note, text);
    return rec;
}

// Memos are candidates for each other by subject alone, which makes repeated keys plain to see.
TEST(CommRecordMgr, RepeatedKeysPairInListOrderAndTheRestAreNew) {
    struct PairCase {
        const char* name;
        std::vector<const char*> palm;
        std::vector<const char*> outlook;
        std::vector<int> partners; // per Palm record, -1: new
    };
    const PairCase cases[] = {
        {"two of one name pair in order", {"Dentist", "Dentist"}, {"Dentist", "Dentist"}, {0, 1}},
        {"a third on Palm is new",
         {"Dentist", "Dentist", "Dentist"},
         {"Dentist", "Dentist"},
         {0, 1, -1}},
        {"a second on Outlook is new", {"Dentist"}, {"Dentist", "Dentist"}, {0}},
        {"the first free one in list order",
         {"A", "B", "A", "A"},
         {"B", "A", "C", "A"},
         {1, 0, 3, -1}},
        {"the same one first, in whatever order", {"A", "A=", "A"}, {"A", "A", "A="}, {0, 2, 1}},
        {"nothing shared", {"A", ""}, {"B"}, {-1, -1}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommNoteMgr palm;
        CommNoteMgr outlook;
        // "A=" is a memo "A" whose text is the same on both sides.
        const auto add = [](CommNoteMgr& list, std::string subject, const char* text) {
            const bool same = !subject.empty() && subject.back() == '=';
            if (same) {
                subject.pop_back();
            }
            const CommNoteRec rec = memo(subject.c_str(), same ? "the same" : text);
            list.AddCopy(&rec);
        };
        for (const char* subject : c.palm) {
            add(palm, subject, "on Palm");
        }
        for (const char* subject : c.outlook) {
            add(outlook, subject, "on Outlook");
        }
        CommNoteMgr::CompareBothWays(palm, outlook);
        std::vector<int> partners;
        std::vector<int> outlookStatuses(outlook.GetCount(), 1);
        for (std::uint32_t i = 0; i < palm.GetCount(); ++i) {
            int position = -7;
            const int result = outlook.FindMatch(palm.GetAt(i), nullptr, &position);
            partners.push_back(result == kMatchNotFound ? -1 : position);
            const int status = result == kMatchNotFound ? 1 : result == kMatchSame ? 0 : 2;
            EXPECT_EQ(palm.GetAt(i)->CompareStatus, status) << i;
            if (result != kMatchNotFound) {
                outlookStatuses[static_cast<std::size_t>(position)] = status;
                EXPECT_EQ(status == 0, palm.GetAt(i)->Note.view() == "the same") << i;
            }
        }
        EXPECT_EQ(partners, c.partners);
        for (std::uint32_t j = 0; j < outlook.GetCount(); ++j) {
            EXPECT_EQ(outlook.GetAt(j)->CompareStatus, outlookStatuses[j]) << j;
        }
    }
}

// A record written from a record of the other list is its partner: a second record of the same
// name is not matched with it and gets a record of its own. Emptying a list undoes the pairs, and
// what the pairing skipped is found again.
TEST(CommRecordMgr, AWrittenRecordIsItsSourcesPartnerUntilAListIsEmptied) {
    CommNoteMgr palm;
    CommNoteMgr outlook;
    const CommNoteRec dentist = memo("Dentist", "10 March");
    const CommNoteRec later = memo("Dentist", "10 June");
    palm.AddCopy(&dentist);
    palm.AddCopy(&later);
    CommNoteMgr::CompareBothWays(palm, outlook);

    for (std::uint32_t i = 0; i < palm.GetCount(); ++i) {
        ASSERT_EQ(outlook.FindMatch(palm.GetAt(i)), kMatchNotFound) << i;
        outlook.AddCopy(palm.GetAt(i));
        outlook.PairLastWith(palm, palm.GetAt(i));
    }
    ASSERT_EQ(outlook.GetCount(), 2u);
    int position = -7;
    EXPECT_EQ(outlook.FindMatch(palm.GetAt(1), nullptr, &position), kMatchSame);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(palm.FindMatch(outlook.GetAt(0), nullptr, &position), kMatchSame);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(outlook.FindMatch(&dentist), kMatchNotFound) << "every Dentist has a partner";
    EXPECT_EQ(outlook.PartnerAt(1), palm.GetAt(1));

    palm.RemoveAll();
    EXPECT_EQ(outlook.PartnerAt(1), nullptr);
    EXPECT_EQ(outlook.FindMatch(&later, nullptr, &position), kMatchDifferent);
    EXPECT_EQ(position, 0) << "the first Dentist is a candidate again";
}

} // namespace
} // namespace twinleaf
