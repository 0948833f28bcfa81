#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace qm {

// One chat room. The name is the room's key and is compared exactly, case and all.
struct TChatRoom {
    std::string Name;
    std::string Subject;                // empty for rooms made in the program; kept from the file otherwise
    std::vector<std::string> Users;     // members in the order given; duplicates possible
    std::vector<std::string> Messages;  // message lines, oldest first
    TDateTime Created = 0;
};

// The whole chat state. One instance per process lives behind the operations below, each of which holds
// Lock for its whole run and takes no other lock while holding it. The room count is Item.size().
struct TChatRoomArray {
    std::mutex Lock;
    std::vector<TChatRoom> Item;           // in order of creation, or file order
    bool Updated = false;                  // rooms or members changed (or were read for the room view)
    std::vector<std::string> ActiveUsers;  // logged-in web users; no two equal ignoring case; in arrival order
};

inline constexpr const char* kChatRoomsFileName = "chatrooms.dat";
// Adding a message keeps at most this many older lines, so a room holds at most one more.
inline constexpr size_t kMaxOlderChatLines = 512;
// The separator between the parts of a message line that the chat room view uses.
inline constexpr const char* kChatMessageSeparator = "| ";

// Replaces the clock behind creation times and message times; an empty function restores the real
// local clock. For tests; call it while no other thread uses the chat state.
void SetChatClock(std::function<TDateTime()> now);

// Empty rooms and active users. Init runs before, Done after every other use.
void ChatInit();
void ChatDone();

// Replaces the rooms by those of folder/chatrooms.dat; a missing file gives no rooms. Counts govern:
// sections and keys beyond them are ignored, a missing key gives an empty text, a negative or
// non-numeric count gives 0 and an unreadable date 0. At most 100,000 entries that the file lacks are made
// up in one load; past that, a list ends at its first missing entry (a damaged count cannot exhaust memory).
void LoadChatRooms(const std::string& folder);
// Writes every room into folder/chatrooms.dat key by key over what the file already holds: rooms, members
// and messages beyond the current counts stay in the file, ignored on loading. The file is replaced
// crash-safe; false when it could not be written, the previous file then stays as it was.
bool SaveChatRooms(const std::string& folder);

// Logged-in web users. Called from connection threads and the session-expiry thread.
void AddActiveChatUser(const std::string& name);     // nothing when an equal name (ignoring case) is there
void RemoveActiveChatUser(const std::string& name);  // removes the first entry equal ignoring case
bool IsActiveChatUser(const std::string& name);

// False for a name already taken (exactly). An empty name is accepted: callers refuse it first.
bool AddChatRoom(const std::string& name);
// False when no room has exactly this name. The rooms after it keep their order.
bool RemoveChatRoom(const std::string& name);
// list := the room's members (empty for an unknown room, which gives false). Sets Updated.
bool ChatUsersGet(const std::string& room, std::vector<std::string>& list);
// The room's members := list; false for an unknown room.
bool ChatUsersSet(const std::string& room, const std::vector<std::string>& list);
// list := one row per room: name + separator + member count + separator.
void ChatRoomsSnapshot(std::vector<std::string>& list, const std::string& separator);
// Whether the rooms changed since the last call; clears the flag in the same step.
bool TakeChatRoomsUpdated();

// Appends "<now as date and time text><separator><sender><separator><text><separator>" after dropping the
// oldest lines beyond kMaxOlderChatLines. False for an unknown room. Does not set Updated.
bool AddChatMessage(const std::string& room, const std::string& sender, const std::string& text,
                    const std::string& separator);
// list := the room's message lines, oldest first; empty for an unknown room.
void GetChatMessages(const std::string& room, std::vector<std::string>& list);

}  // namespace qm
