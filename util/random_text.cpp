/*
 * Builds random codes of letters and digits from libsodium's random source, initialising the
 * library on each call.
 */
#include "util/random_text.h"

#include <sodium.h>

#include <algorithm>

#include "util/text_search.h"

namespace qm {

std::string RandomText(int letters, int digits) {
    // "u" and "z" are left out so that a read-out text is not misheard.
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstvwxyz";
    // sodium_init gives 1 when already initialised, so only a negative result means failure; the
    // code is then empty.
    if (sodium_init() < 0) return {};
    letters = std::clamp(letters, 0, 255);
    digits = std::clamp(digits, 0, 255);
    std::string out;
    for (int i = 0; i < letters; ++i) {
        // randombytes_uniform(24) gives indices 0 to 23; the "z" at index 24 is never drawn.
        const std::string letter(1, kAlphabet[randombytes_uniform(24)]);
        out += randombytes_uniform(2) == 0 ? letter : UpperCaseText(letter);
    }
    if (digits == 1) {
        out += static_cast<char>('0' + randombytes_uniform(9));
    } else if (digits >= 2) {
        const int d = std::min(digits, 9);
        uint32_t low = 1;
        for (int i = 1; i < d; ++i) low *= 10;
        // low is 10^(d-1), so number lies between low and 11*low - 2 and may have d+1 digits.
        // substr keeps the first d, which never start with 0: for d 3, 1050 gives "105".
        const uint64_t number = low + randombytes_uniform(low * 10 - 1);
        out += std::to_string(number).substr(0, static_cast<size_t>(d));
    }
    return out;
}

}  // namespace qm
