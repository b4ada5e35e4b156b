// Every field the comparison counts is one a run carries across: a record written to the other
// side, into an Outlook item or a row of a Palm form, and read back compares the same as the
// record it was made from, for each kind and each Palm form. A field that comes back otherwise
// would keep its pair "different" after every run.
#include "common/misc/CommRecord.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"
#include "common/palm/PalmAddrInfo.h"
#include "common/palm/PalmDatabaseForm.h"
#include "common/palm/PalmDateInfo.h"
#include "common/palm/PalmMemoInfo.h"
#include "common/palm/PalmTodoInfo.h"
#include "platform/files/ProgramFolder.h"
#include "platform/outlook/OutlookStore.h"
#include "support/FullRecords.h"
#include "support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twinleaf {
namespace {

template <class Rec> using HeldAs = void (*)(const Rec&, const Rec&, Rec&);

// One Palm storage form of a kind: a common record written into a new row and read back, and how
// the form holds records when they are compared.
template <class Rec> struct FormCase {
    const char* name;
    std::int32_t sourceType;
    Rec (*throughRow)(const Rec& rec);
    HeldAs<Rec> held;
};

template <class Row, class Rec>
Rec throughRow(void (*toRow)(const Rec&, Row&), void (*toCommon)(const Row&, Rec&),
               const Rec& rec) {
    Row row{};
    toRow(rec, row);
    Rec back{};
    toCommon(row, back);
    return back;
}

template <class Access>
typename Access::Record throughItem(Access& access, const typename Access::Record& rec) {
    const auto image = std::make_unique<typename Access::Image>();
    access.RecordToImage(&rec, image.get());
    typename Access::Record back{};
    access.ImageToRecord(image.get(), &back);
    return back;
}

bool isSet(const CommField& field, const void* rec) {
    if (field.kind == FieldType::Text) {
        return !TextAt(field, rec).empty();
    }
    const auto* bytes = static_cast<const unsigned char*>(rec) + field.offset;
    for (std::size_t i = 0; i < field.width; ++i) {
        if (bytes[i] != 0) {
            return true;
        }
    }
    return false;
}

// The compared fields in which the two records differ as a list holding records as `held` sees
// them.
template <class Rec>
std::vector<std::string> differing(std::span<const CommField> fields, const Rec& palm,
                                   const Rec& outlook, HeldAs<Rec> held) {
    Rec heldPalm{};
    Rec heldOutlook{};
    held(palm, outlook, heldPalm);
    held(outlook, palm, heldOutlook);
    std::vector<std::string> names;
    for (const CommField& field : fields) {
        const std::span<const CommField> one(&field, 1);
        if (field.compared && !FieldsEqual(one, &palm, &outlook) &&
            !FieldsEqual(one, &heldPalm, &heldOutlook)) {
            names.emplace_back(field.name);
        }
    }
    return names;
}

class ComparedFields : public testing::Test {
protected:
    void SetUp() override {
        setProgramFolderOverride(m_home.path());
        outlook::setStoreFolderOverride(m_home.path() / "Outlook");
    }
    void TearDown() override {
        outlook::setStoreFolderOverride({});
        setProgramFolderOverride({});
    }

    // Each record of the kind, in both variants, as Palm writes it to Outlook and as Outlook
    // writes it to each form, compares the same afterwards.
    // `asStored`, when given, does to an item's record what the store does on saving the item.
    template <class List, class Access>
    void check(Access& access, std::span<const FormCase<typename List::Record>> forms,
               typename List::Record (*make)(int, char), int records,
               void (*asStored)(typename List::Record&) = nullptr) {
        using Rec = typename List::Record;
        const std::span<const CommField> fields = List::Fields();
        std::vector<bool> set(fields.size(), false);
        for (int n = 0; n < records; ++n) {
            for (const char variant : {'p', 'o'}) {
                const Rec rec = make(n, variant);
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    set[f] = set[f] || isSet(fields[f], &rec);
                }
                for (const FormCase<Rec>& form : forms) {
                    SCOPED_TRACE(std::string(form.name) + ", record " + std::to_string(n) + " " +
                                 variant);
                    Rec palm = form.throughRow(rec);
                    palm.SourceType = form.sourceType;
                    Rec toOutlook = throughItem(access, palm);
                    if (asStored != nullptr) {
                        asStored(toOutlook);
                    }
                    EXPECT_EQ(differing(fields, palm, toOutlook, form.held),
                              std::vector<std::string>{})
                        << "Palm to Outlook";

                    Rec outlook = throughItem(access, rec);
                    if (asStored != nullptr) {
                        asStored(outlook);
                    }
                    Rec toPalm = form.throughRow(outlook);
                    toPalm.SourceType = form.sourceType;
                    EXPECT_EQ(differing(fields, toPalm, outlook, form.held),
                              std::vector<std::string>{})
                        << "Outlook to Palm";

                    List list;
                    list.SetHeldAs(form.held);
                    list.AddCopy(&palm);
                    EXPECT_EQ(list.FindMatch(&toOutlook), kMatchSame);
                }
            }
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            EXPECT_TRUE(!fields[f].compared || set[f])
                << fields[f].name << " is compared but set in none of the records";
        }
    }

    test::TempDir m_home;
    outlook::ScopedStoreWarnings m_warnings;
};

TEST_F(ComparedFields, ContactsComeBackFromOutlookAndEveryForm) {
    // Custom1 to Custom5 mapped to properties no other field fills, the rest to none.
    const int map[10] = {1, 6, 10, 36, 45, 54, 0, 0, 0, 0};
    OlAddrUtil access;
    access.SetCustomMap(map);
    PmCounterpartShape<CommAddrRec>::Set(&OlAddrUtil::HeldAsItem, map);
    const FormCase<CommAddrRec> forms[] = {
        {"classic", kSourcePalm,
         [](const CommAddrRec& rec) {
             return throughRow<PmAddrRec>(&PmAddrKind::CommonToClassic,
                                          &PmAddrKind::ClassicToCommon, rec);
         },
         PmClassicForm<PmAddrKind>().HeldAsCommon()},
        {"extended", kSourcePalmExtended,
         [](const CommAddrRec& rec) {
             return throughRow<PmAddrExRec>(&PmAddrKind::CommonToExtended,
                                            &PmAddrKind::ExtendedToCommon, rec);
         },
         PmExtendedForm<PmAddrKind>().HeldAsCommon()},
        {"Desktop 6", kSourcePalmDesktop6,
         [](const CommAddrRec& rec) {
             return throughRow<PmAddrEx2Rec>(&PmAddrKind::CommonToDatabase,
                                             &PmAddrKind::DatabaseToCommon, rec);
         },
         PmDatabaseForm<PmAddrKind>().HeldAsCommon()},
    };
    check<CommAddrMgr>(access, forms, &test::contact, test::kFullContacts);
    PmCounterpartShape<CommAddrRec>::Clear(map);
}

TEST_F(ComparedFields, AppointmentsComeBackFromOutlookAndEveryForm) {
    OlDateUtil access;
    access.SetIncludeBody(1);
    PmCounterpartShape<CommDateRec>::Set(&OlDateUtil::HeldAsItem, &access);
    const FormCase<CommDateRec> forms[] = {
        {"classic", kSourcePalm,
         [](const CommDateRec& rec) {
             return throughRow<PmDateRec>(&PmDateKind::CommonToClassic,
                                          &PmDateKind::ClassicToCommon, rec);
         },
         PmClassicForm<PmDateKind>().HeldAsCommon()},
        {"extended", kSourcePalmExtended,
         [](const CommDateRec& rec) {
             return throughRow<PmDateExRec>(&PmDateKind::CommonToExtended,
                                            &PmDateKind::ExtendedToCommon, rec);
         },
         PmExtendedForm<PmDateKind>().HeldAsCommon()},
        {"Desktop 6", kSourcePalmDesktop6,
         [](const CommDateRec& rec) {
             return throughRow<PmDateEx2Rec>(&PmDateKind::CommonToDatabase,
                                             &PmDateKind::DatabaseToCommon, rec);
         },
         PmDatabaseForm<PmDateKind>().HeldAsCommon()},
    };
    check<CommDateMgr>(access, forms, &test::appointment, test::kFullAppointments);
    PmCounterpartShape<CommDateRec>::Clear(&access);
}

TEST_F(ComparedFields, TasksComeBackFromOutlookAndEveryForm) {
    OlTaskUtil access;
    const FormCase<CommTaskRec> forms[] = {
        {"classic", kSourcePalm,
         [](const CommTaskRec& rec) {
             return throughRow<PmTodoRec>(&PmTodoKind::CommonToClassic,
                                          &PmTodoKind::ClassicToCommon, rec);
         },
         PmClassicForm<PmTodoKind>().HeldAsCommon()},
        {"extended", kSourcePalmExtended,
         [](const CommTaskRec& rec) {
             return throughRow<PmTodoExRec>(&PmTodoKind::CommonToExtended,
                                            &PmTodoKind::ExtendedToCommon, rec);
         },
         PmExtendedForm<PmTodoKind>().HeldAsCommon()},
        {"Desktop 6", kSourcePalmDesktop6,
         [](const CommTaskRec& rec) {
             return throughRow<PmTodoEx2Rec>(&PmTodoKind::CommonToDatabase,
                                             &PmTodoKind::DatabaseToCommon, rec);
         },
         PmDatabaseForm<PmTodoKind>().HeldAsCommon()},
    };
    check<CommTaskMgr>(access, forms, &test::task, test::kFullTasks);
}

TEST_F(ComparedFields, MemosComeBackFromOutlookAndEveryForm) {
    OlNoteUtil access;
    const FormCase<CommNoteRec> forms[] = {
        {"classic", kSourcePalm,
         [](const CommNoteRec& rec) {
             return throughRow<PmMemoRec>(&PmMemoKind::CommonToClassic,
                                          &PmMemoKind::ClassicToCommon, rec);
         },
         PmClassicForm<PmMemoKind>().HeldAsCommon()},
        {"extended", kSourcePalmExtended,
         [](const CommNoteRec& rec) {
             return throughRow<PmMemoExRec>(&PmMemoKind::CommonToExtended,
                                            &PmMemoKind::ExtendedToCommon, rec);
         },
         PmExtendedForm<PmMemoKind>().HeldAsCommon()},
        {"Desktop 6", kSourcePalmDesktop6,
         [](const CommNoteRec& rec) {
             return throughRow<PmMemoEx2Rec>(&PmMemoKind::CommonToDatabase,
                                             &PmMemoKind::DatabaseToCommon, rec);
         },
         PmDatabaseForm<PmMemoKind>().HeldAsCommon()},
    };
    // The store makes a note's subject of the first line of its body.
    check<CommNoteMgr>(access, forms, &test::memo, test::kFullMemos, [](CommNoteRec& rec) {
        const std::string_view body = rec.Note.view();
        copyToField(rec.Subject, body.substr(0, body.find_first_of("\r\n")));
    });
}

} // namespace
} // namespace twinleaf
