#include "chat/chat_rooms.h"

#include <algorithm>
#include <utility>

#include "chat/case_blind.h"
#include "log/log_list.h"
#include "platform/ini/ini_file.h"
#include "util/path_text.h"

namespace qm {

namespace {

TChatRoomArray ChatRooms;

// Guarded by ChatRooms.Lock; replaced only by tests while nothing else runs.
std::function<TDateTime()> ChatClock;

TDateTime NowLocked() { return ChatClock ? ChatClock() : Now(); }

std::string ChatRoomsFilePath(const std::string& folder) {
    return AddTrailingSeparator(folder, kPathDelimiter) + kChatRoomsFileName;
}

std::string RoomSection(size_t index) { return "room" + std::to_string(index); }

// Index of the first room named exactly name, or -1. Lock held.
int64_t FindChatRoom(const std::string& name) {
    for (size_t i = 0; i < ChatRooms.Item.size(); ++i) {
        if (ChatRooms.Item[i].Name == name) return static_cast<int64_t>(i);
    }
    return -1;
}

// Lock held.
void ClearChatRooms() {
    ChatRooms.Item.clear();
    ChatRooms.Updated = true;
}

// Lock held.
std::vector<std::string>::iterator FindActiveUser(const std::string& name) {
    return std::find_if(ChatRooms.ActiveUsers.begin(), ChatRooms.ActiveUsers.end(),
                        [&name](const std::string& user) { return SameTextIgnoringCase(user, name); });
}

// How many entries that the file does not hold (rooms without a section, members or lines without a key)
// one load may make up as empty ones. A count may exceed what the file holds, and the missing entries come
// back empty; but a damaged count near 2^31 must not exhaust memory or hang the start-up, so once this many
// have been made up, a list ends at its first missing entry.
constexpr size_t kMaxMadeUpEntries = 100'000;

// A count read from the file; negative counts as none.
size_t ReadCount(const TIniFile& ini, const std::string& section, const std::string& key) {
    return static_cast<size_t>(std::max<int32_t>(0, ini.ReadInteger(section, key, 0)));
}

// Whether an entry is to be loaded: always when the file holds it, else as a made-up empty one out of budget.
bool TakeEntry(bool inFile, size_t& budget) {
    if (inFile) return true;
    if (budget == 0) return false;
    --budget;
    return true;
}

// Reads key0 .. key(count-1) of section; a missing key gives an empty entry while budget lasts.
std::vector<std::string> ReadNumberedList(const TIniFile& ini, const std::string& section, const std::string& key,
                                          size_t count, size_t& budget) {
    std::vector<std::string> list;
    for (size_t k = 0; k < count; ++k) {
        const std::string name = key + std::to_string(k);
        if (!TakeEntry(ini.ValueExists(section, name), budget)) break;
        list.push_back(ini.ReadString(section, name, ""));
    }
    return list;
}

void WriteNumberedList(TIniFile& ini, const std::string& section, const std::string& countKey, const std::string& key,
                       const std::vector<std::string>& list) {
    ini.WriteInt64(section, countKey, static_cast<int64_t>(list.size()));
    for (size_t k = 0; k < list.size(); ++k) ini.WriteString(section, key + std::to_string(k), list[k]);
}

}  // namespace

void SetChatClock(std::function<TDateTime()> now) {
    std::lock_guard guard(ChatRooms.Lock);
    ChatClock = std::move(now);
}

void ChatInit() {
    std::lock_guard guard(ChatRooms.Lock);
    ClearChatRooms();
    ChatRooms.ActiveUsers.clear();
}

void ChatDone() {
    std::lock_guard guard(ChatRooms.Lock);
    ClearChatRooms();
    ChatRooms.ActiveUsers.clear();
}

void LoadChatRooms(const std::string& folder) {
    std::lock_guard guard(ChatRooms.Lock);
    const TIniFile ini(ChatRoomsFilePath(folder));
    ClearChatRooms();
    // The count governs: a file that claims more rooms than it has sections yields empty rooms.
    size_t budget = kMaxMadeUpEntries;
    const size_t count = ReadCount(ini, "common", "count");
    for (size_t i = 0; i < count; ++i) {
        const std::string section = RoomSection(i);
        if (!TakeEntry(ini.SectionExists(section), budget)) break;
        TChatRoom room;
        room.Name = ini.ReadString(section, "name", "");
        room.Subject = ini.ReadString(section, "subject", "");
        if (!TextToDateTime(ini.ReadString(section, "created", ""), room.Created)) room.Created = 0;
        room.Users = ReadNumberedList(ini, section, "user", ReadCount(ini, section, "users"), budget);
        room.Messages = ReadNumberedList(ini, section, "message", ReadCount(ini, section, "messages"), budget);
        ChatRooms.Item.push_back(std::move(room));
    }
    ChatRooms.Updated = true;
}

bool SaveChatRooms(const std::string& folder) {
    std::lock_guard guard(ChatRooms.Lock);
    // Keys are updated over the file's own content and nothing is erased, so whatever earlier saves left
    // beyond the current counts stays; the counts tell the loader where each list ends.
    TIniFile ini(ChatRoomsFilePath(folder));
    ini.WriteInt64("common", "count", static_cast<int64_t>(ChatRooms.Item.size()));
    for (size_t i = 0; i < ChatRooms.Item.size(); ++i) {
        const TChatRoom& room = ChatRooms.Item[i];
        const std::string section = RoomSection(i);
        ini.WriteString(section, "name", room.Name);
        ini.WriteString(section, "subject", room.Subject);
        ini.WriteString(section, "created", DateTimeToText(room.Created));
        WriteNumberedList(ini, section, "users", "user", room.Users);
        WriteNumberedList(ini, section, "messages", "message", room.Messages);
    }
    if (!ini.UpdateFile()) {
        DebugTrace("Failed to write " + ini.FileName() + ".");
        return false;
    }
    return true;
}

void AddActiveChatUser(const std::string& name) {
    std::lock_guard guard(ChatRooms.Lock);
    if (FindActiveUser(name) != ChatRooms.ActiveUsers.end()) return;
    ChatRooms.ActiveUsers.push_back(name);
    DebugTrace("Active chat user added: " + name);
}

void RemoveActiveChatUser(const std::string& name) {
    std::lock_guard guard(ChatRooms.Lock);
    const auto user = FindActiveUser(name);
    if (user == ChatRooms.ActiveUsers.end()) return;
    ChatRooms.ActiveUsers.erase(user);
    DebugTrace("Active chat user removed: " + name);
}

bool IsActiveChatUser(const std::string& name) {
    std::lock_guard guard(ChatRooms.Lock);
    return FindActiveUser(name) != ChatRooms.ActiveUsers.end();
}

bool AddChatRoom(const std::string& name) {
    std::lock_guard guard(ChatRooms.Lock);
    if (FindChatRoom(name) >= 0) return false;
    TChatRoom room;
    room.Name = name;
    room.Created = NowLocked();
    ChatRooms.Item.push_back(std::move(room));
    ChatRooms.Updated = true;
    return true;
}

bool RemoveChatRoom(const std::string& name) {
    std::lock_guard guard(ChatRooms.Lock);
    const int64_t index = FindChatRoom(name);
    if (index < 0) return false;
    ChatRooms.Item.erase(ChatRooms.Item.begin() + index);
    ChatRooms.Updated = true;
    return true;
}

bool ChatUsersGet(const std::string& room, std::vector<std::string>& list) {
    std::lock_guard guard(ChatRooms.Lock);
    list.clear();
    const int64_t index = FindChatRoom(room);
    if (index < 0) {
        DebugTrace("ChatUsersGet: Failed to locate " + room + ".");
        return false;
    }
    list = ChatRooms.Item[static_cast<size_t>(index)].Users;
    DebugTrace("ChatUsersGet: " + room + ", " + std::to_string(list.size()) + " items.");
    ChatRooms.Updated = true;
    return true;
}

bool ChatUsersSet(const std::string& room, const std::vector<std::string>& list) {
    std::lock_guard guard(ChatRooms.Lock);
    const int64_t index = FindChatRoom(room);
    if (index < 0) {
        DebugTrace("ChatUsersSet: Failed to locate " + room + ".");
        return false;
    }
    ChatRooms.Item[static_cast<size_t>(index)].Users = list;
    ChatRooms.Updated = true;
    DebugTrace("ChatUsersSet: " + room + ", " + std::to_string(list.size()) + " items.");
    return true;
}

void ChatRoomsSnapshot(std::vector<std::string>& list, const std::string& separator) {
    std::lock_guard guard(ChatRooms.Lock);
    list.clear();
    for (const TChatRoom& room : ChatRooms.Item) {
        list.push_back(room.Name + separator + std::to_string(room.Users.size()) + separator);
    }
}

bool TakeChatRoomsUpdated() {
    std::lock_guard guard(ChatRooms.Lock);
    return std::exchange(ChatRooms.Updated, false);
}

bool AddChatMessage(const std::string& room, const std::string& sender, const std::string& text,
                    const std::string& separator) {
    std::lock_guard guard(ChatRooms.Lock);
    const int64_t index = FindChatRoom(room);
    if (index < 0) return false;
    std::vector<std::string>& messages = ChatRooms.Item[static_cast<size_t>(index)].Messages;
    if (messages.size() > kMaxOlderChatLines) {
        messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(kMaxOlderChatLines));
    }
    // Unlike DateTimeToText, a message line always shows its time, midnight included.
    const TDateTime now = NowLocked();
    messages.push_back(DateToText(now) + " " + TimeToText(now) + separator + sender + separator + text + separator);
    return true;
}

void GetChatMessages(const std::string& room, std::vector<std::string>& list) {
    std::lock_guard guard(ChatRooms.Lock);
    const int64_t index = FindChatRoom(room);
    if (index < 0) {
        list.clear();
        return;
    }
    list = ChatRooms.Item[static_cast<size_t>(index)].Messages;
}

}  // namespace qm
