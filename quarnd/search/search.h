// A filter written as a tree of clauses. It is stored, compared and passed on; nothing
// here evaluates it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"

namespace quarnd::search {

using SearchClauseType = std::string;
using SearchOperatorType = std::string;

struct SearchClause {
  SearchClauseType ClauseType;
  std::string RuleField;
  SearchOperatorType RuleOperator;
  std::string RuleValue;
  std::optional<std::vector<SearchClause>> ClauseChildren;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SearchClause;
    return Members(Member("ClauseType", &T::ClauseType), Member("RuleField", &T::RuleField),
                   Member("RuleOperator", &T::RuleOperator), Member("RuleValue", &T::RuleValue),
                   Member("ClauseChildren", &T::ClauseChildren, kOmitEmpty));
  }

  // The four texts byte for byte and the children in order, recursively; an absent
  // and an empty child list compare equal.
  bool Equals(const SearchClause& other) const;
};

}  // namespace quarnd::search
