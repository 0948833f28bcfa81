#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace qm {

// One account. Inside the account list `pass` holds the stored form made by HashPassword; in a copy returned by
// GetAccount it holds the plain password the caller has just proved.
struct TUserData {
    std::string user;  // login name, compared exactly; an empty name never matches a look-up
    std::string pass;
    std::string nick;
    std::string addr;         // address of the latest request made with this account
    std::string curr;         // disk folder of the latest listing, ending in "/"
    std::string action;       // decoded request path of the latest request
    std::string virtualdir;   // ";"-list of alias=folder entries
    std::string filecontrol;  // kept and written back unchanged
    bool allow_upload = false;
    bool allow_makedirectory = false;
    bool allow_deletefile = false;
    bool allow_deletedirectory = false;
    int32_t uploadspeed = 0;    // bytes per second, 0 = none; stored only
    int32_t downloadspeed = 0;  // bytes per second, 0 = no limit
    TDateTime started = 0;      // in memory only
    TDateTime lastaccess = 0;   // in memory only; 0 = not seen since start

    bool operator==(const TUserData&) const = default;
};

// The account list, in list order (the order of the file and of the admin list).
struct TUser {
    std::vector<TUserData> item;
    bool modified = false;  // changed since the admin list was last filled

    int32_t count() const { return static_cast<int32_t>(item.size()); }
};

}  // namespace qm
