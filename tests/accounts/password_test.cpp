/*
 * Tests HashPassword and VerifyPassword. A stored form verifies only the exact password it was
 * made from, and each call draws a new salt. The form starts with the argon2id prefix and holds no
 * plain text, and empty, cut, padded or foreign forms never match any password.
 */
#include "accounts/password.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(Password, HashVerifiesOnlyItsOwnPassword) {
    const std::string stored = HashPassword("correct horse");
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE(VerifyPassword("correct horse", stored));
    EXPECT_FALSE(VerifyPassword("correct hors", stored));
    EXPECT_FALSE(VerifyPassword("Correct horse", stored));
    EXPECT_FALSE(VerifyPassword("", stored));
}

TEST(Password, StoredFormIsArgon2idWithFreshSaltAndNoPlainText) {
    const std::string a = HashPassword("secret");
    const std::string b = HashPassword("secret");
    EXPECT_NE(a, b);  // a new salt every call
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
    EXPECT_NE(a.find("m=19456,t=2"), std::string::npos) << a;
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("secret", b));
}

TEST(Password, EmptyPasswordHashesAndVerifies) {
    const std::string stored = HashPassword("");
    EXPECT_TRUE(VerifyPassword("", stored));
    EXPECT_FALSE(VerifyPassword(" ", stored));
}

TEST(Password, MalformedStoredFormsNeverMatch) {
    const std::string good = HashPassword("pw");
    // The rows are an empty form, plain text, another argon2 variant, a truncated form, a trailing
    // NUL byte and plain filler. None may verify the real password or the empty one.
    const std::string rows[] = {
        "",
        "pw",
        "$argon2i$v=19$m=19456,t=2,p=1$AAAA$BBBB",
        good.substr(0, good.size() - 4),
        good + std::string(1, '\0'),
        std::string(200, 'x'),
    };
    for (const std::string& stored : rows) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(VerifyPassword("pw", stored));
        EXPECT_FALSE(VerifyPassword("", stored));
    }
}

}  // namespace
}  // namespace qm
