#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "accounts/accounts.h"
#include "accounts/password.h"

namespace qm {

// Starts every test with an empty process-wide account list. Stored password forms are made once per password
// for the whole run, because each argon2 run takes a noticeable moment.
class AccountsTest : public ::testing::Test {
  protected:
    void SetUp() override { InitAccounts(); }
    void TearDown() override { DoneAccounts(); }

    static std::string Stored(const std::string& password) {
        static std::map<std::string, std::string> made;
        auto it = made.find(password);
        if (it == made.end()) it = made.emplace(password, HashPassword(password)).first;
        return it->second;
    }

    static TUserData Account(const std::string& name, const std::string& password, const std::string& virtualdir = "") {
        TUserData account;
        account.user = name;
        account.pass = Stored(password);
        account.nick = name + " nick";
        account.virtualdir = virtualdir;
        return account;
    }
};

}  // namespace qm
