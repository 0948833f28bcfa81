#include <gtest/gtest.h>

#include <clocale>

#include "html/name_order.h"

namespace qm {
namespace {

// Sorts names in place in the order TNameOrder gives.
void SortNamesCaseBlind(std::vector<std::string>& names) {
  TNameOrder order;
  for (const auto& name : names) order.Add(name);
  std::vector<std::string> sorted;
  for (const uint32_t index : order.Sorted()) sorted.push_back(names[index]);
  names = std::move(sorted);
}

TEST(SortNamesCaseBlind, IgnoresCaseAndKeepsATotalOrder) {
  std::vector<std::string> names = {"b.txt", "B.txt", "a.txt", "..", "C", "A.TXT", "10", "2"};
  SortNamesCaseBlind(names);
  // Equal keys fall back to the bytes, so upper case stands first among equals.
  const std::vector<std::string> expected = {"..", "10", "2", "A.TXT", "a.txt", "B.txt", "b.txt", "C"};
  EXPECT_EQ(names, expected);
}

TEST(SortNamesCaseBlind, FoldsNonAsciiLettersInAUtf8Locale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::vector<std::string> names = {"\xC3\xA4z", "\xC3\x84" "a", "b"};  // "äz", "Äa", "b"
  SortNamesCaseBlind(names);
  std::setlocale(LC_ALL, saved.c_str());
  // Folded, "äa" < "äz"; both sort after "b" by code point in C.UTF-8.
  const std::vector<std::string> expected = {"b", "\xC3\x84" "a", "\xC3\xA4z"};
  EXPECT_EQ(names, expected);
}

TEST(SortNamesCaseBlind, SortsBytesThatAreNotUtf8) {
  std::vector<std::string> names = {"\xFF", "b", "\xC3", "a\xE2\x82", "A"};
  SortNamesCaseBlind(names);
  const std::vector<std::string> expected = {"A", "a\xE2\x82", "b", "\xC3", "\xFF"};
  EXPECT_EQ(names, expected);
}

TEST(TNameOrder, GivesHandlesInOrderOfAddingAndKeepsNames) {
  TNameOrder order;
  EXPECT_EQ(order.Add("zeta"), 0u);
  EXPECT_EQ(order.Add("Alpha"), 1u);
  EXPECT_EQ(order.Add(std::string(300, 'm')), 2u);  // longer than the first key guess
  EXPECT_EQ(order.Sorted(), (std::vector<uint32_t>{1, 2, 0}));
  EXPECT_EQ(order.Name(1), "Alpha");
  EXPECT_EQ(order.Name(2), std::string(300, 'm'));
}

}  // namespace
}  // namespace qm
