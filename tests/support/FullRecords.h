// Records of each kind with every field set, for tests that carry whole records between the two
// sides. Record n of a kind keeps its name (the matching keys) whatever the variant; every other
// value differs between variants, so that the two sides of a pair can disagree in all of them.
// The last record of each kind has the first one's name: records that are candidates for each
// other must still pair one to one.
#pragma once

#include "common/misc/CommAddr.h"
#include "common/misc/CommDate.h"
#include "common/misc/CommNote.h"
#include "common/misc/CommTask.h"
#include "common/misc/CxDateTime.h"
#include "platform/text/FieldText.h"
#include "support/SystemTime.h"

#include <cstdint>
#include <ctime>
#include <iterator>
#include <string>

namespace twinleaf::test {

// How many records of each kind the builders below tell apart.
inline constexpr int kFullContacts = 2;
inline constexpr int kFullAppointments = 4;
inline constexpr int kFullTasks = 2;
inline constexpr int kFullMemos = 2;

// The text `base` of the variant.
inline std::string text(const char* base, char variant) {
    return std::string(base) + variant;
}

// A calendar day as a time value, at its local midnight.
inline std::int32_t localMidnight(int year, int month, int day) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&when));
}

// Every field of a contact set; the names and the work number (the matching keys) are the same
// on both sides, everything else differs with `variant`.
inline CommAddrRec contact(int n, char variant) {
    CommAddrRec rec{};
    copyToField(rec.FirstName, "Ann");
    copyToField(rec.LastName, "Smith");
    copyToField(rec.WorkPhone, "555-0100");
    copyToField(rec.MiddleName, text("Maria", variant));
    copyToField(rec.Suffix, text("Jr", variant));
    copyToField(rec.FullName, text("Full name ", variant));
    copyToField(rec.PalmSuffix, text("III", variant));
    copyToField(rec.Account, text("acct-", variant));
    rec.Anniversary = 46000.0 + variant;
    copyToField(rec.Initials, text("Dr", variant));
    copyToField(rec.Language, text("de", variant));
    copyToField(rec.WorkStreet, text("1 Main St\r\nSuite ", variant));
    // The second contact's city and second custom field are longer than the Outlook properties
    // they go to: what Outlook cuts off must make no difference.
    copyToField(rec.WorkCity,
                text(n == 0 ? "Springfield " : "Llanfairpwllgwyngyll Town ", variant));
    copyToField(rec.WorkState, text("IL ", variant));
    copyToField(rec.WorkPostal, text("6270", variant));
    copyToField(rec.WorkCountry, text("USA ", variant));
    copyToField(rec.HomeStreet, text("2 Elm St ", variant));
    copyToField(rec.HomeCity, text("Shelbyville ", variant));
    copyToField(rec.HomeState, text("KY ", variant));
    copyToField(rec.HomePostal, text("4006", variant));
    copyToField(rec.HomeCountry, text("US ", variant));
    copyToField(rec.OtherStreet, text("3 Oak St ", variant));
    copyToField(rec.OtherCity, text("Capital City ", variant));
    copyToField(rec.OtherState, text("OH ", variant));
    copyToField(rec.OtherPostal, text("4300", variant));
    copyToField(rec.OtherCountry, text("United States ", variant));
    copyToField(rec.HomePhone, text("555-0101 ", variant));
    copyToField(rec.MobilePhone, text("555-0102 ", variant));
    copyToField(rec.MainPhone, text("555-0103 ", variant));
    copyToField(rec.OtherPhone, text("555-0104 ", variant));
    copyToField(rec.RadioPhone, text("555-0105 ", variant));
    copyToField(rec.CarPhone, text("555-0106 ", variant));
    copyToField(rec.CallbackPhone, text("555-0107 ", variant));
    copyToField(rec.EMail, std::string(n == 0 ? "Ann" : "Ann.Smith") + variant + "@example.org");
    copyToField(rec.EMail2, text("second@example.", variant));
    copyToField(rec.EMail3, text("third@example.", variant));
    copyToField(rec.Fax, text("555-0108 ", variant));
    copyToField(rec.HomeFax, text("555-0109 ", variant));
    copyToField(rec.Pager, text("555-0110 ", variant));
    copyToField(rec.EMail1Type, text("SMTP", variant));
    copyToField(rec.EMail2Type, text("SMTP", variant));
    copyToField(rec.EMail3Type, text("SMTP", variant));
    copyToField(rec.EMail1DisplayName, text("Display one ", variant));
    copyToField(rec.EMail2DisplayName, text("Display two ", variant));
    copyToField(rec.EMail3DisplayName, text("Display three ", variant));
    copyToField(rec.Company, text("Acme ", variant));
    copyToField(rec.Title, text("Engineer ", variant));
    copyToField(rec.Department, text("Research ", variant));
    copyToField(rec.AssistantName, text("Carl ", variant));
    copyToField(rec.AssistantPhone, text("555-0111 ", variant));
    copyToField(rec.Profession, text("Chemist ", variant));
    copyToField(rec.Hobby, text("Chess ", variant));
    copyToField(rec.NickName, text("Annie ", variant));
    copyToField(rec.Spouse, text("Sam ", variant));
    copyToField(rec.ComputerNetworkName, text("annpc-", variant));
    copyToField(rec.CustomerID, text("C-", variant));
    copyToField(rec.FTPSite, text("ftp://example.org/", variant));
    copyToField(rec.IMAddress, text("ann-im-", variant));
    copyToField(rec.IMAddress2, text("ann-im2-", variant));
    copyToField(rec.HomePage, text("https://example.org/", variant));
    copyToField(rec.PersonalHomePage, text("https://ann.example/", variant));
    copyToField(rec.Note, text("Met at the fair\r\nline two ", variant));
    TextField<64>* const custom[] = {&rec.Custom1, &rec.Custom2, &rec.Custom3,
                                     &rec.Custom4, &rec.Custom5, &rec.Custom6,
                                     &rec.Custom7, &rec.Custom8, &rec.Custom9};
    for (std::size_t i = 0; i < std::size(custom); ++i) {
        copyToField(*custom[i], text("custom ", variant) + std::to_string(i + 1));
    }
    if (n == 1) {
        copyToField(rec.Custom2, text("a custom text of some length ", variant));
    }
    copyToField(rec.Category, text("Business", variant));
    rec.Birthday = 25705.0 + variant; // May 1970
    rec.Private = variant == 'p' ? 1 : 0;
    rec.SourceType = kSourcePalm;
    return rec;
}

// An appointment of each shape the date book keeps: timed and repeating weekly until an end,
// all day and repeating monthly without end, repeating yearly until an end, timed once.
inline CommDateRec appointment(int n, char variant) {
    const char* const description[] = {"Dentist", "Rent due", "Summer party", "Dentist"};
    const int shift = variant == 'p' ? 0 : 1;
    CommDateRec rec{};
    copyToField(rec.Description, description[n]);
    copyToField(rec.Note, text("Bring the agenda\r\nand coffee ", variant));
    copyToField(rec.Location, text("Room ", variant));
    copyToField(rec.Category, text("Work", variant));
    rec.Private = variant == 'p' ? 1 : 0;
    rec.Alarm = 1;
    switch (n) {
    case 0:
        rec.StartDateTime = systemTime(2026, 3, 2, 9 + shift, 30);
        rec.EndDateTime = systemTime(2026, 3, 2, 10 + shift, 45);
        rec.Repeat.RepeatType = kCommRepeatWeekly;
        rec.Repeat.RepeatFrequency = 1 + shift;
        rec.Repeat.RepeatDays = 0x02 | 0x08; // Monday and Wednesday
        rec.Repeat.RepeatWeek = 1;
        rec.Repeat.RepeatHasEnd = 1;
        // At the last minute of its day, as a file may keep it.
        rec.Repeat.RepeatEnd = systemTime(2026, 9, 30 - shift, 23, 59);
        break;
    case 1:
        rec.AllDayEvent = 1;
        rec.StartDateTime = systemTime(2026, 4, 1 + shift, 0, 0);
        rec.EndDateTime = rec.StartDateTime;
        rec.Repeat.RepeatType = kCommRepeatMonthlyByDate;
        rec.Repeat.RepeatFrequency = 1 + shift;
        rec.Repeat.RepeatDayOfMonth = 1 + shift;
        break;
    case 2:
        rec.StartDateTime = systemTime(2026, 7, 14 + shift, 18, 0);
        rec.EndDateTime = systemTime(2026, 7, 14 + shift, 23, 30);
        rec.Repeat.RepeatType = kCommRepeatYearlyByDate;
        rec.Repeat.RepeatFrequency = 1 + shift;
        rec.Repeat.RepeatMonth = 7;
        rec.Repeat.RepeatDayOfMonth = 14 + shift;
        rec.Repeat.RepeatHasEnd = 1;
        rec.Repeat.RepeatEnd = systemTime(2030 - shift, 7, 14 + shift);
        break;
    default:
        // A location as long as the date book keeps, a byte longer than an appointment's.
        copyToField(rec.Location, std::string(254, 'L') + variant);
        rec.StartDateTime = systemTime(2026, 5, 12, 14, 15 + shift);
        rec.EndDateTime = systemTime(2026, 5, 12, 15, 0);
        break;
    }
    rec.Duration = MinutesBetween(rec.EndDateTime, rec.StartDateTime);
    rec.SourceType = kSourcePalm;
    return rec;
}

inline CommTaskRec task(int n, char variant) {
    const char* const subject[] = {"Renew passport", "Renew passport"};
    const int shift = variant == 'p' ? 0 : 1;
    CommTaskRec rec{};
    copyToField(rec.Subject, subject[n]);
    copyToField(rec.Note, text("Photos first\r\nthen the form ", variant));
    rec.Priority = n == 0 ? (variant == 'p' ? kTaskHigh : kTaskLow) : kTaskNormal;
    rec.Completed = (n + shift) % 2;
    rec.DueDate = localMidnight(2027, 3, 1 + shift + n);
    rec.Alarm = (n + shift) % 2 == 0 ? 1 : 0;
    rec.ReminderSet = rec.Alarm;
    rec.Private = variant == 'p' ? 1 : 0;
    rec.Sensitivity = rec.Private != 0 ? 2 : 0;
    rec.SourceType = kSourcePalm;
    return rec;
}

inline CommNoteRec memo(int n, char variant) {
    CommNoteRec rec{};
    copyToField(rec.Subject, "Shopping");
    copyToField(rec.Note, "Shopping\r\nmilk\r\nbread " + std::to_string(n) + variant);
    copyToField(rec.Category, text("Personal", variant));
    rec.Private = variant == 'p' ? 1 : 0;
    rec.Color = variant == 'p' ? 0 : 4;
    rec.SourceType = kSourcePalm;
    return rec;
}

} // namespace twinleaf::test
