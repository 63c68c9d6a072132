/*
 * Compares two clause trees, own texts first, and recurses into the children only when their
 * counts match.
 */
#include "quarnd/search/search.h"

namespace quarnd::search {

bool SearchClause::Equals(const SearchClause& o) const {
  if (ClauseType != o.ClauseType || RuleField != o.RuleField || RuleOperator != o.RuleOperator ||
      RuleValue != o.RuleValue)
    return false;
  // An absent list counts as zero children, and with zero the loop never dereferences the
  // optional.
  size_t n = ClauseChildren ? ClauseChildren->size() : 0;
  size_t m = o.ClauseChildren ? o.ClauseChildren->size() : 0;
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i)
    if (!(*ClauseChildren)[i].Equals((*o.ClauseChildren)[i])) return false;
  return true;
}

}  // namespace quarnd::search
