// Reading and writing the settings block, key by key, in the file's fixed order.
#include "common/sync/Options.h"

#include "common/misc/WinUtil.h"
#include "common/sync/SyncHistory.h"
#include "platform/ini/Profile.h"
#include "platform/outlook/OutlookStore.h"
#include "platform/text/FieldText.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace twinleaf {
namespace {

constexpr const char* kSection = "Twinleaf";

// Blanks, a sign and digits that fit 32 bits: what a number written by hand or by us looks like.
bool isWholeNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, last - first + 1);
    if (text.front() == '-' || text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    return std::stoll(std::string(text)) <= 2147483648LL;
}

struct Reader {
    const char* file;
    // The value as Windows reads it (its leading digits, else 0) and the text it was read from.
    std::int32_t read(const char* key, int fallback, std::string& text) const {
        char value[260] = {};
        win::GetPrivateProfileStringA(kSection, key, "", value, sizeof value, file);
        text = value;
        return static_cast<std::int32_t>(win::GetPrivateProfileIntA(kSection, key, fallback, file));
    }
    // A value that is no number is named on standard error with what is used instead, so that a
    // mistyped setting is not silently something else.
    std::int32_t integer(const char* key, int fallback) const {
        std::string text;
        const std::int32_t value = read(key, fallback, text);
        if (!text.empty() && !isWholeNumber(text)) {
            warn(key, text, "is not a whole number", value);
        }
        return value;
    }
    // The settings for which only a positive number means anything; `fallback` otherwise.
    std::int32_t positive(const char* key, std::int32_t fallback) const {
        std::string text;
        const std::int32_t value = read(key, 0, text);
        const std::int32_t used = value > 0 ? value : fallback;
        if (!text.empty() && (!isWholeNumber(text) || value <= 0)) {
            warn(key, text, "is not a positive whole number", used);
        }
        return used;
    }
    void warn(const char* key, const std::string& text, const char* problem,
              std::int32_t used) const {
        std::fprintf(stderr, "twinleaf: %s: [%s] %s=%s %s; %d is used\n", file, kSection, key,
                     text.c_str(), problem, static_cast<int>(used));
    }
    // The file-name switches and custom mapping are on only for exactly 1; a hand-edited 2 is
    // off. The swap and colour switches are on for anything but 0.
    bool exactlyOne(const char* key) const { return integer(key, 0) == 1; }
    bool notZero(const char* key, int fallback) const { return integer(key, fallback) != 0; }
    void text(const char* key, char (&field)[260]) const {
        win::GetPrivateProfileStringA(kSection, key, "", field, sizeof field, file);
    }
};

struct Writer {
    const char* file;
    bool ok = true;
    void integer(const char* key, std::int32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        put(key, text);
    }
    void boolean(const char* key, bool value) { put(key, value ? "1" : "0"); }
    // Read within the field's width, so a field that lost its terminator is not overrun.
    void text(const char* key, const char (&field)[260]) {
        put(key, std::string(fieldText(field)).c_str());
    }
    void put(const char* key, const char* value) {
        ok = win::WritePrivateProfileStringA(kSection, key, value, file) != 0 && ok;
    }
};

} // namespace

void LoadOptions(OptionBlock& block, const std::string& settingsFile) {
    block = OptionBlock{};
    const Reader read{settingsFile.c_str()};
    block.AddrUserID = read.integer("AddrUserID", 0);
    block.DateUserID = read.integer("DateUserID", 0);
    block.TodoUserID = read.integer("TodoUserID", 0);
    block.MemoUserID = read.integer("MemoUserID", 0);
    block.bAddrFile = read.exactlyOne("bAddrFile");
    block.bDateFile = read.exactlyOne("bDateFile");
    block.bTodoFile = read.exactlyOne("bTodoFile");
    block.bMemoFile = read.exactlyOne("bMemoFile");
    block.bAddrCustom = read.exactlyOne("bAddrCustom");
    block.AddrSyncMode = read.integer("AddrSyncMode", 1);
    block.DateSyncMode = read.integer("DateSyncMode", 1);
    block.TodoSyncMode = read.integer("TodoSyncMode", 1);
    block.MemoSyncMode = read.integer("MemoSyncMode", 1);
    read.text("AddrFile", block.AddrFile);
    read.text("DateFile", block.DateFile);
    read.text("TodoFile", block.TodoFile);
    read.text("MemoFile", block.MemoFile);
    block.AddrSwapName = read.notZero("AddrSwapName", 0);
    block.AddrType = read.integer("AddrType", 1);
    for (int i = 0; i < 9; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "AddrCustom%d", i + 1);
        block.AddrCustom[i] = read.integer(key, 0);
    }
    block.ShowColor = read.notZero("ShowColor", 1);
    block.DiffColor = static_cast<win::COLORREF>(read.integer("DiffColor", 8388608));
    block.NewColor = static_cast<win::COLORREF>(read.integer("NewColor", 32768));
    block.SameColor = static_cast<win::COLORREF>(read.integer("SameColor", 0));
    block.ConfMode = read.integer("ConfMode", 0);
    outlook::setItemFileLimit(ItemFileLimitSetting(settingsFile));
}

std::uint64_t ItemFileLimitSetting(const std::string& settingsFile) {
    constexpr std::uint64_t kMegabyte = 1024ULL * 1024;
    const std::int32_t megabytes = Reader{settingsFile.c_str()}.positive(
        "ItemFileLimitMB", static_cast<std::int32_t>(outlook::kDefaultItemFileLimit / kMegabyte));
    return static_cast<std::uint64_t>(megabytes) * kMegabyte;
}

int HistoryRunsSetting(const std::string& settingsFile) {
    return Reader{settingsFile.c_str()}.positive("HistoryRuns", kDefaultHistoryRuns);
}

bool SaveOptions(const OptionBlock& block, const std::string& settingsFile) {
    Writer write{settingsFile.c_str()};
    write.integer("AddrUserID", block.AddrUserID);
    write.integer("DateUserID", block.DateUserID);
    write.integer("TodoUserID", block.TodoUserID);
    write.integer("MemoUserID", block.MemoUserID);
    write.boolean("bAddrFile", block.bAddrFile);
    write.boolean("bDateFile", block.bDateFile);
    write.boolean("bTodoFile", block.bTodoFile);
    write.boolean("bMemoFile", block.bMemoFile);
    write.boolean("bAddrCustom", block.bAddrCustom);
    write.integer("AddrSyncMode", block.AddrSyncMode);
    write.integer("DateSyncMode", block.DateSyncMode);
    write.integer("TodoSyncMode", block.TodoSyncMode);
    write.integer("MemoSyncMode", block.MemoSyncMode);
    write.text("AddrFile", block.AddrFile);
    write.text("DateFile", block.DateFile);
    write.text("TodoFile", block.TodoFile);
    write.text("MemoFile", block.MemoFile);
    write.boolean("AddrSwapName", block.AddrSwapName);
    write.integer("AddrType", block.AddrType);
    for (int i = 0; i < 9; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "AddrCustom%d", i + 1);
        write.integer(key, block.AddrCustom[i]);
    }
    write.boolean("ShowColor", block.ShowColor);
    write.integer("DiffColor", static_cast<std::int32_t>(block.DiffColor));
    write.integer("NewColor", static_cast<std::int32_t>(block.NewColor));
    write.integer("SameColor", static_cast<std::int32_t>(block.SameColor));
    write.integer("ConfMode", block.ConfMode);
    return write.ok;
}

PalmFileFields palmFileFields(DataKind kind) {
    switch (kind) {
    case DataKind::Date:
        return {&OptionBlock::bDateFile, &OptionBlock::DateFile};
    case DataKind::Todo:
        return {&OptionBlock::bTodoFile, &OptionBlock::TodoFile};
    case DataKind::Memo:
        return {&OptionBlock::bMemoFile, &OptionBlock::MemoFile};
    case DataKind::Addr:
        break;
    }
    return {&OptionBlock::bAddrFile, &OptionBlock::AddrFile};
}

std::string palmFileOverride(const OptionBlock& block, DataKind kind) {
    const PalmFileFields fields = palmFileFields(kind);
    return block.*fields.use ? std::string(fieldText(block.*fields.file)) : std::string();
}

std::string usablePalmFile(const OptionBlock& block, DataKind kind) {
    std::string file = palmFileOverride(block, kind);
    std::error_code error;
    return !file.empty() && std::filesystem::is_regular_file(file, error) ? file : std::string();
}

OptionBlock* GetOptionBlock() {
    static OptionBlock block{};
    return &block;
}

void LoadOptions() {
    LoadOptions(*GetOptionBlock(), settingsFilePath());
}

bool SaveOptions() {
    return SaveOptions(*GetOptionBlock(), settingsFilePath());
}

} // namespace twinleaf
