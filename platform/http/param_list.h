#pragma once

#include <string>
#include <vector>

namespace qm {

// One name=value field of a request, decoded.
struct TParam {
  std::string Name;
  std::string Value;
  // True for a field of a URL-encoded POST body, false for the query string.
  bool FromBody = false;
};

// The request's fields: the query string's first, then the URL-encoded body's,
// each in the order sent. Names are matched exactly (case-sensitively); a
// lookup by name finds the first field of that name.
class TParamList {
 public:
  void Add(std::string name, std::string value, bool fromBody);
  // Splits name=value pairs joined by "&", decoding "+" and %XX escapes
  // (escapes that are not two hex digits are kept as they are).
  void AddUrlEncoded(const std::string& text, bool fromBody);

  bool Has(const std::string& name) const { return IndexOf(name) >= 0; }
  // Index of the first field of this name, -1 when there is none.
  int IndexOf(const std::string& name) const;
  // The first value of this name; empty when there is none.
  std::string Value(const std::string& name) const;

  // The same, but only fields that came in a POST body count: login fields and
  // actions that change the disk are taken from there, never from a URL.
  bool HasInBody(const std::string& name) const;
  std::string BodyValue(const std::string& name) const;

  // Removes every field of this name.
  void Remove(const std::string& name);

  size_t Count() const { return fItems.size(); }
  const TParam& operator[](size_t i) const { return fItems[i]; }

 private:
  std::vector<TParam> fItems;
};

}  // namespace qm
