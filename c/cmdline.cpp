// Option rows (see cmdline.h). A row starts with 30 slots and grows by 30 whenever an append would
// leave no room for the closing null entry.
#include "cmdline.h"

#include <stdarg.h>
#include <stdio.h>

#include "diagnostics.h"
#include "file.h"
#include "memory.h"

namespace {

// Collects strings into rows and gathers chosen rows into one argument array. AddOption stores a
// copy in its row, and AddOptionFormatted formats first and then goes through it. The rows own the
// strings while MergeOptions only borrows their pointers, so a merged array is valid until the
// next merge or FreeOptionList.
constexpr const char *kSource = "..\\..\\c\\cmdline";
constexpr int kRowGrowth = 30;
constexpr size_t kFormatBufferSize = 1024;

char g_format_buffer[kFormatBufferSize];

bool IsRow(const OptionList *list, int row) { return row >= 0 && row < list->rows; }

// DupString measures its argument with strlen, so null has to bypass it.
char *CopyOrNull(const char *text) { return text != nullptr ? DupString(text) : nullptr; }

}  // namespace

OptionList *NewOptionList(int rows) {
  if (rows < 1) InternalError(57, kSource);
  OptionList *list = AllocArray<OptionRow>(rows);
  for (int i = 0; i < rows; ++i) {
    list[i].strings = AllocArray<char *>(kRowGrowth);
    list[i].strings[0] = nullptr;
    list[i].merged = nullptr;
    list[i].capacity = kRowGrowth;
    list[i].count = 0;
    list[i].rows = i == 0 ? rows : 0;
  }
  return list;
}

OptionList *CopyOptionList(const OptionList *list) {
  int rows = list->rows;
  OptionList *copy = AllocArray<OptionRow>(rows);
  for (int i = 0; i < rows; ++i) {
    const OptionRow &from = list[i];
    OptionRow &to = copy[i];
    to.strings = AllocArray<char *>(from.capacity);
    for (int j = 0; j < from.count; ++j) to.strings[j] = CopyOrNull(from.strings[j]);
    to.strings[from.count] = nullptr;
    // The source's merged array points at the source's strings, so the copy starts without one.
    to.merged = nullptr;
    to.capacity = from.capacity;
    to.count = from.count;
    to.rows = from.rows;
  }
  return copy;
}

void FreeOptionList(OptionList *list) {
  for (int i = 0; i < list->rows; ++i) {
    for (int j = 0; j < list[i].count; ++j) FreeMem(list[i].strings[j]);
    FreeMem(list[i].strings);
  }
  // Frees only the pointer array, since its strings went with their rows.
  FreeMem(list->merged);
  FreeMem(list);
}

void AddOption(OptionList *list, int row, const char *text) {
  if (!IsRow(list, row)) InternalError(121, kSource);
  OptionRow &r = list[row];
  // Room is needed for the new string and the closing null: with 30 slots, a count of 28 still
  // fits, while 29 grows the row to 60.
  if (r.count + 2 > r.capacity) {
    r.capacity += kRowGrowth;
    r.strings = static_cast<char **>(ReallocMem(r.strings, r.capacity * sizeof(char *)));
  }
  r.strings[r.count++] = CopyOrNull(text);
  r.strings[r.count] = nullptr;
}

void AddOptionFormatted(OptionList *list, int row, const char *format, ...) {
  if (!IsRow(list, row)) InternalError(148, kSource);
  va_list args;
  va_start(args, format);
  vsnprintf(g_format_buffer, sizeof g_format_buffer, format, args);
  va_end(args);
  // AddOption copies the text, so the buffer can be reused by the next call.
  AddOption(list, row, g_format_buffer);
}

char **MergeOptions(OptionList *list, int row, ...) {
  // First pass: check the indexes and count the strings; second pass: gather them.
  va_list args;
  size_t total = 0;
  if (row == -1) {
    for (int i = 0; i < list->rows; ++i) total += list[i].count;
  } else {
    va_start(args, row);
    for (int r = row; r != -1; r = va_arg(args, int)) {
      if (!IsRow(list, r)) InternalError(179, kSource);
      // A row named twice is counted twice here and gathered twice below.
      total += list[r].count;
    }
    va_end(args);
  }

  char **merged = AllocArray<char *>(total + 1);
  char **out = merged;
  auto gather = [&out](const OptionRow &r) {
    for (int j = 0; j < r.count; ++j) *out++ = r.strings[j];
  };
  if (row == -1) {
    for (int i = 0; i < list->rows; ++i) gather(list[i]);
  } else {
    // The first pass used up the arguments, so they are restarted; its index checks cover this
    // pass too.
    va_start(args, row);
    for (int r = row; r != -1; r = va_arg(args, int)) gather(list[r]);
    va_end(args);
  }
  *out = nullptr;

  FreeMem(list->merged);
  list->merged = merged;
  return merged;
}
