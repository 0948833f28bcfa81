/*
 * Keeps header lines as name-value pairs in a vector. Every lookup is a linear scan that compares
 * names with SameName, so duplicates stay and Value returns the earliest.
 */
#include "platform/http/header_list.h"

#include <algorithm>
#include <strings.h>

namespace qm {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  // Lengths are compared first, so strncasecmp needs no terminator and "Host" never matches
  // "Hostname".
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void THeaderList::Add(std::string name, std::string value) { fItems.emplace_back(std::move(name), std::move(value)); }

void THeaderList::Set(const std::string& name, std::string value) {
  // Removing first drops every earlier line of this name, so exactly one remains, at the end.
  Remove(name);
  Add(name, std::move(value));
}

void THeaderList::Remove(const std::string& name) {
  std::erase_if(fItems, [&](const auto& item) { return SameName(item.first, name); });
}

bool THeaderList::Has(const std::string& name) const {
  return std::any_of(fItems.begin(), fItems.end(), [&](const auto& item) { return SameName(item.first, name); });
}

std::string THeaderList::Value(const std::string& name) const {
  for (const auto& item : fItems)
    if (SameName(item.first, name)) return item.second;
  return {};
}

std::vector<std::string> THeaderList::Values(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& item : fItems)
    if (SameName(item.first, name)) values.push_back(item.second);
  return values;
}

}  // namespace qm
