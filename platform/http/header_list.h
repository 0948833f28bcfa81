#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qm {

// Header lines in arrival order. Names are matched without regard to case
// (HTTP field names are case-insensitive); values are kept as received.
class THeaderList {
 public:
  void Add(std::string name, std::string value);
  // Replaces every line of this name by one (added at the end when absent).
  void Set(const std::string& name, std::string value);
  void Remove(const std::string& name);

  bool Has(const std::string& name) const;
  // The first line of this name; empty when there is none.
  std::string Value(const std::string& name) const;
  // Every value of this name, in order (a request may repeat Cookie).
  std::vector<std::string> Values(const std::string& name) const;

  size_t Count() const { return fItems.size(); }
  const std::pair<std::string, std::string>& operator[](size_t i) const { return fItems[i]; }

 private:
  std::vector<std::pair<std::string, std::string>> fItems;
};

}  // namespace qm
