/*
 * Keeps one view template per view index in a fixed table, filled by registration and looked up by
 * index.
 */
#include "views/view_registry.h"

namespace {
ViewTemplate* Table() {
  static ViewTemplate table[kViewCount];
  return table;
}
}  // namespace

bool RegisterViewTemplate(int index, ViewTemplate view) {
  if (index < 0 || index >= kViewCount) return false;
  Table()[index] = std::move(view);
  return true;
}

const ViewTemplate* FindViewTemplate(int index) {
  // A slot counts as registered only once its factory is set.
  if (index < 0 || index >= kViewCount || !Table()[index].create) return nullptr;
  return &Table()[index];
}
