/*
 * Reads text files into lists of lines and writes lists back, keeping the byte-order mark so a
 * list can be saved in the encoding it was loaded with. TryLoad reads the bytes once, picks the
 * encoding from the leading mark and splits the UTF-8 text; Encode reverses this. The public
 * functions wrap both in loops that sleep between attempts, for files another process may briefly
 * hold or be replacing.
 */
#include "util/list_file.h"

#include <chrono>
#include <thread>

#include "util/atomic_file.h"
#include "util/file_system.h"
#include "util/unicode_text.h"

namespace qm {
namespace {

constexpr int kAttemptsPerBatch = 10;
constexpr auto kLoadRetryPause = std::chrono::milliseconds(5);
constexpr auto kSaveRetryPause = std::chrono::milliseconds(2);
// Without a time-out, an unreadable file is given up after this many batches (about a second).
constexpr int kMaxBatchesWithoutTimeout = 20;

// list and encoding are set only after ReadWholeFile succeeds. The substr calls skip the
// three-byte UTF-8 mark or the two-byte UTF-16 marks, so no mark reaches the first item.
bool TryLoad(const std::string& fileName, TStringList& list, TTextEncoding& encoding) {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) return false;
    const std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) {
        encoding = TTextEncoding::kUtf8Bom;
        list = SplitLines(view.substr(3));
    } else if (view.starts_with("\xFF\xFE")) {
        encoding = TTextEncoding::kUtf16Le;
        list = SplitLines(Utf16ToUtf8(view.substr(2), false));
    } else if (view.starts_with("\xFE\xFF")) {
        encoding = TTextEncoding::kUtf16Be;
        list = SplitLines(Utf16ToUtf8(view.substr(2), true));
    } else {
        encoding = TTextEncoding::kUtf8;
        list = SplitLines(view);
    }
    return true;
}

// The whole UTF-8 text, CR LF endings included, is built first and then converted; kUtf8 leaves
// the switch and gets no mark.
std::string Encode(const TStringList& list, TTextEncoding encoding) {
    std::string text;
    for (const std::string& item : list) {
        text.append(item);
        text.append("\r\n");
    }
    switch (encoding) {
        case TTextEncoding::kUtf8Bom:
            return "\xEF\xBB\xBF" + text;
        case TTextEncoding::kUtf16Le:
            return "\xFF\xFE" + Utf8ToUtf16(text, false);
        case TTextEncoding::kUtf16Be:
            return "\xFE\xFF" + Utf8ToUtf16(text, true);
        case TTextEncoding::kUtf8:
            break;
    }
    return text;
}

}  // namespace

bool LoadListFromFile(const std::string& fileName, TStringList& list, bool retry, int timeoutMs,
                      TTextEncoding* encoding) {
    if (!IsRegularFile(fileName)) return false;
    list.clear();
    // The clock starts once, so timeoutMs bounds the time across all batches, not each batch.
    const auto start = std::chrono::steady_clock::now();
    for (int batch = 1;; ++batch) {
        for (int attempt = 1; attempt <= kAttemptsPerBatch; ++attempt) {
            // A fresh list for each attempt, so a failed try never leaves partial items in list.
            TStringList items;
            TTextEncoding found = TTextEncoding::kUtf8;
            if (TryLoad(fileName, items, found)) {
                list = std::move(items);
                if (encoding != nullptr) *encoding = found;
                return true;
            }
            if (!retry) break;
            if (attempt < kAttemptsPerBatch) std::this_thread::sleep_for(kLoadRetryPause);
        }
        // The time-out is checked only between batches: a timeoutMs of 0 still runs one whole
        // batch (up to 10 tries and 9 pauses) before returning false.
        if (timeoutMs >= 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        } else if (batch >= kMaxBatchesWithoutTimeout) {
            return false;
        }
        // A pause between batches too, so a batch of one attempt never spins.
        std::this_thread::sleep_for(kLoadRetryPause);
    }
}

bool SaveListToFile(const std::string& fileName, const TStringList& list, bool retry, TTextEncoding encoding) {
    // Encoded once, so every attempt writes the same bytes.
    const std::string bytes = Encode(list, encoding);
    const int attempts = retry ? kAttemptsPerBatch : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (WriteFileAtomically(fileName, bytes)) return true;
        if (attempt < attempts) std::this_thread::sleep_for(kSaveRetryPause);
    }
    return false;
}

}  // namespace qm
