// The property tables of the four item kinds.
#include "platform/outlook/OutlookSchema.h"

#include "platform/Assert.h"
#include "platform/text/NoCase.h"

#include <algorithm>
#include <array>
#include <bit>

namespace twinleaf::outlook {
namespace {

using enum PropertyType;

constexpr PropertyDef kContactProperties[] = {
    {"Account", Text},
    {"Anniversary", Date},
    {"AssistName", Text},
    {"AssistTelephoneNumber", Text},
    {"Birthday", Date},
    {"Business2TelephoneNumber", Text},
    {"BusinessAddressCity", Text},
    {"BusinessAddressCountry", Text},
    {"BusinessAddressPostalCode", Text},
    {"BusinessAddressPostOfficeBox", Text},
    {"BusinessAddressState", Text},
    {"BusinessAddressStreet", Text},
    {"BusinessAddressFaxNumber", Text},
    {"BusinessHomePage", Text},
    {"BusinessTelephoneNumber", Text},
    {"CallbackTelephoneNumber", Text},
    {"CarTelephoneNumber", Text},
    {"CompanyMainTelephoneNumber", Text},
    {"CompanyName", Text},
    {"ComputerNetworkName", Text},
    {"CustomerID", Text},
    {"Department", Text},
    {"Email1Address", Text},
    {"Email1AddressType", Text},
    {"Email1DisplayName", Text},
    {"Email2Address", Text},
    {"Email2AddressType", Text},
    {"Email2DisplayName", Text},
    {"Email3Address", Text},
    {"Email3AddressType", Text},
    {"Email3DisplayName", Text},
    {"FirstName", Text},
    {"FTPSite", Text},
    {"FullName", Text},
    {"Gender", Long},
    {"Hobby", Text},
    {"Home2TelephoneNumber", Text},
    {"HomeAddressCity", Text},
    {"HomeAddressCountry", Text},
    {"HomeAddressPostalCode", Text},
    {"HomeAddressPostOfficeBox", Text},
    {"HomeAddressState", Text},
    {"HomeAddressStreet", Text},
    {"HomeFaxNumber", Text},
    {"HomeTelephoneNumber", Text},
    {"IMAddress", Text},
    {"Initials", Text},
    {"ISDNNumber", Text},
    {"JobTitle", Text},
    {"Language", Text},
    {"LastName", Text},
    {"MailingAddressCity", Text},
    {"MailingAddressCountry", Text},
    {"MailingAddressPostalCode", Text},
    {"MailingAddressPOBox", Text},
    {"MailingAddressState", Text},
    {"MailingAddressStreet", Text},
    {"ManagerName", Text},
    {"MiddleName", Text},
    {"MobileTelephoneNumber", Text},
    {"NickName", Text},
    {"OtherAddressCity", Text},
    {"OtherAddressCountry", Text},
    {"OtherAddressPostalCode", Text},
    {"OtherAddressPostOfficeBox", Text},
    {"OtherAddressState", Text},
    {"OtherAddressStreet", Text},
    {"OtherTelephoneNumber", Text},
    {"PagerNumber", Text},
    {"PersonalHomePage", Text},
    {"PrimaryTelephoneNumber", Text},
    {"Profession", Text},
    {"RadioTelephoneNumber", Text},
    {"Spouse", Text},
    {"WebPage", Text},
    {"Body", Text},
    // Not read by the sync, but part of a contact's name, so a card's N keeps all five parts.
    {"Title", Text},
    {"Suffix", Text},
    {"EntryID", Text, true},
    {"CreationTime", Date, true},
    {"LastModificationTime", Date, true},
};

constexpr PropertyDef kAppointmentProperties[] = {
    {"AllDayEvent", Bool},
    {"Duration", Long},
    {"End", Date},
    {"IsRecurring", Bool, true},
    {"Location", Text},
    {"Start", Date},
    {"Subject", Text},
    {"Body", Text},
    {"Categories", Text},
    {"Sensitivity", Long},
    {"EntryID", Text, true},
    {"CreationTime", Date, true},
    {"LastModificationTime", Date, true},
    // OlRecurrenceType: 0 daily, 1 weekly, 2 monthly, 3 month-nth, 5 yearly, 6 year-nth.
    {"RecurrenceType", Long, false, PropertyScope::Pattern, 1},
    {"Interval", Long, false, PropertyScope::Pattern, 1},
    {"DayOfWeekMask", Long, false, PropertyScope::Pattern},
    {"DayOfMonth", Long, false, PropertyScope::Pattern},
    {"Instance", Long, false, PropertyScope::Pattern},
    {"MonthOfYear", Long, false, PropertyScope::Pattern},
    {"PatternEndDate", Date, false, PropertyScope::Pattern},
};

constexpr PropertyDef kTaskProperties[] = {
    {"Body", Text},
    {"CardData", Text},
    {"Categories", Text},
    {"Complete", Bool},
    {"DueDate", Date},
    {"EntryID", Text, true},
    {"Importance", Long, false, PropertyScope::Item, 1}, // olImportanceNormal
    {"IsRecurring", Bool, true},
    {"Mileage", Text},
    {"Ordinal", Long},
    {"PercentComplete", Long},
    {"ReminderOverrideDefault", Bool},
    {"ReminderPlaySound", Bool},
    {"ReminderSet", Bool},
    {"ReminderSoundFile", Text},
    {"ReminderTime", Date},
    {"ResponseState", Long},
    {"Role", Text},
    {"Sensitivity", Long},
    {"StartDate", Date},
    {"Status", Long},
    {"Subject", Text},
    {"TeamTask", Bool},
    {"TotalWork", Long},
    {"CreationTime", Date, true},
    {"LastModificationTime", Date, true},
};

constexpr PropertyDef kNoteProperties[] = {
    {"EntryID", Text, true},
    {"Subject", Text, true}, // the first line of the body
    {"Body", Text},
    {"Categories", Text},
    {"CreationTime", Date, true},
    {"LastModificationTime", Date, true},
    {"Saved", Bool, true},
    {"Color", Long, false, PropertyScope::Item, 3}, // olYellow
};

static_assert(std::size(kContactProperties) <= PropertyValues::kMaxProperties &&
              std::size(kAppointmentProperties) <= PropertyValues::kMaxProperties &&
              std::size(kTaskProperties) <= PropertyValues::kMaxProperties &&
              std::size(kNoteProperties) <= PropertyValues::kMaxProperties);

const ItemKind kKinds[] = {
    {ItemType::Contact, DefaultFolder::Contacts, "Contacts", ".vcf", kContactProperties},
    {ItemType::Appointment, DefaultFolder::Calendar, "Calendar", ".ics", kAppointmentProperties},
    {ItemType::Task, DefaultFolder::Tasks, "Tasks", ".ics", kTaskProperties},
    {ItemType::Note, DefaultFolder::Notes, "Notes", ".ics", kNoteProperties},
};

} // namespace

int ItemKind::find(std::string_view name) const {
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const std::string_view candidate = properties[i].name;
        if (equalsAsciiNoCase(candidate, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ItemKind::require(std::string_view name) const {
    const int index = find(name);
    TL_ASSERT(index >= 0);
    return index;
}

const ItemKind& contactKind() {
    return kKinds[0];
}
const ItemKind& appointmentKind() {
    return kKinds[1];
}
const ItemKind& taskKind() {
    return kKinds[2];
}
const ItemKind& noteKind() {
    return kKinds[3];
}

const ItemKind* kindForFolder(win::LONG folderNumber) {
    for (const ItemKind& kind : kKinds) {
        if (static_cast<win::LONG>(kind.folder) == folderNumber) {
            return &kind;
        }
    }
    return nullptr;
}

const ItemKind* kindForItemType(win::LONG itemType) {
    for (const ItemKind& kind : kKinds) {
        if (static_cast<win::LONG>(kind.type) == itemType) {
            return &kind;
        }
    }
    return nullptr;
}

namespace {

// Each kind's new values, for the properties a compact item does not hold. Made before main, so
// that a lookup needs no guard: no item is made before then.
const auto kInitialValues = [] {
    std::array<std::vector<PropertyValue>, std::size(kKinds)> made;
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        made[k].resize(kKinds[k].properties.size());
        for (std::size_t i = 0; i < made[k].size(); ++i) {
            made[k][i].number = kKinds[k].properties[i].initial;
        }
    }
    return made;
}();

} // namespace

const PropertyValue& ItemKind::initialValue(std::size_t index) const {
    const auto kind = static_cast<std::size_t>(this - kKinds);
    TL_ASSERT(kind < std::size(kKinds) && index < properties.size());
    return kInitialValues[kind][index];
}

std::size_t PropertyValues::position(std::size_t index) const {
    std::size_t before = 0;
    for (std::size_t word = 0; word < index / 64; ++word) {
        before += static_cast<std::size_t>(std::popcount(m_held[word]));
    }
    const std::uint64_t below = (std::uint64_t{1} << (index % 64)) - 1;
    return before + static_cast<std::size_t>(std::popcount(m_held[index / 64] & below));
}

PropertyValue& PropertyValues::change(std::size_t index) {
    TL_ASSERT(index < size());
    if (m_compact) {
        std::vector<PropertyValue> every(size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < every.size(); ++i) {
            if (held(i)) {
                every[i] = std::move(m_values[next++]);
            } else {
                every[i].number = m_kind->properties[i].initial;
            }
        }
        m_values = std::move(every);
        std::fill(std::begin(m_held), std::end(m_held), 0);
        m_compact = false;
    }
    return m_values[index];
}

void PropertyValues::compact() {
    if (m_compact) {
        return;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (!m_values[i].text.empty() || m_values[i].number != m_kind->properties[i].initial) {
            m_held[i / 64] |= std::uint64_t{1} << (i % 64);
            ++count;
        }
    }
    std::vector<PropertyValue> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (held(i)) {
            kept.push_back(std::move(m_values[i]));
        }
    }
    m_values = std::move(kept);
    m_compact = true;
}

bool operator==(const PropertyValues& a, const PropertyValues& b) {
    if (a.m_kind != b.m_kind) {
        return false;
    }
    if (a.m_compact == b.m_compact) {
        // Compact values hold exactly those that differ from a new item's, so equal values hold
        // the same properties.
        return std::equal(std::begin(a.m_held), std::end(a.m_held), std::begin(b.m_held)) &&
               a.m_values == b.m_values;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace twinleaf::outlook
