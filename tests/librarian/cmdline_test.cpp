// Option rows: growth, private copies, formatting, merging, copying and the internal errors.
#include <string.h>

#include <string>
#include <vector>

#include "cmdline.h"
#include "librarian_test.h"

namespace librarian_test {
namespace {

using OptionRows = LibrarianTest;
using Strings = std::vector<std::string>;

// The entries of a null-terminated array (a null entry inside is shown as "<null>").
Strings Entries(char **array, int count) {
  Strings out;
  // Null entries are legal inside a row, and building a std::string from one is undefined, hence
  // the marker.
  for (int i = 0; i < count; ++i) out.push_back(array[i] != nullptr ? array[i] : "<null>");
  return out;
}

// Stops at the first null, so a null entry in a merged row would hide whatever follows it.
Strings Merged(char **array) {
  Strings out;
  for (; *array != nullptr; ++array) out.push_back(*array);
  return out;
}

// The capacity counts the closing null as well. 29 strings plus the null fill the first 30 slots,
// while the 30th string needs a 31st slot and takes the row to 60. By the same rule 60 strings
// need 61 slots and get 90.
TEST_F(OptionRows, RowGrowsByThirtyWhenTheClosingNullWouldNotFit) {
  const struct {
    int adds;
    int capacity;
  } cases[] = {{0, 30}, {1, 30}, {28, 30}, {29, 30}, {30, 60}, {59, 60}, {60, 90}, {100, 120}};
  for (const auto &c : cases) {
    OptionList *list = NewOptionList(1);
    for (int i = 0; i < c.adds; ++i) AddOption(list, 0, std::to_string(i).c_str());
    EXPECT_EQ(list->capacity, c.capacity) << c.adds;
    EXPECT_EQ(list->count, c.adds);
    EXPECT_EQ(list->strings[c.adds], nullptr);
    if (c.adds > 0) {
      EXPECT_STREQ(list->strings[c.adds - 1], std::to_string(c.adds - 1).c_str());
    }
    FreeOptionList(list);
  }
}

TEST_F(OptionRows, NewListHasEmptyRowsAndTheCountInTheFirst) {
  OptionList *list = NewOptionList(3);
  EXPECT_EQ(list->rows, 3);
  EXPECT_EQ(list->merged, nullptr);
  // The list is an array of rows, so list[i] is row i, and list itself is the first row, where
  // rows and merged are read.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].count, 0);
    EXPECT_EQ(list[i].capacity, 30);
    EXPECT_EQ(list[i].strings[0], nullptr);
  }
  FreeOptionList(list);
}

TEST_F(OptionRows, AddOptionKeepsPrivateCopiesAndNullEntries) {
  OptionList *list = NewOptionList(2);
  char text[] = "-out:a.lib";
  AddOption(list, 1, text);
  // Changing the caller's buffer after the call shows that the row holds its own text.
  text[0] = '/';
  AddOption(list, 1, nullptr);
  AddOption(list, 1, "");
  // A null entry is counted like any other, so count, not the first null, tells where a row ends.
  EXPECT_EQ(Entries(list[1].strings, list[1].count), (Strings{"-out:a.lib", "<null>", ""}));
  EXPECT_EQ(list[1].strings[3], nullptr);
  EXPECT_EQ(list[0].count, 0);
  FreeOptionList(list);
}

TEST_F(OptionRows, AddOptionFormattedCutsAtTheBuffer) {
  OptionList *list = NewOptionList(1);
  AddOptionFormatted(list, 0, "-%s:%d%%", "x", 5);
  std::string long_text(2000, 'a');
  // 2000 characters are cut to 1023, which with the NUL makes 1024 bytes.
  AddOptionFormatted(list, 0, "%s", long_text.c_str());
  EXPECT_STREQ(list->strings[0], "-x:5%");
  EXPECT_EQ(strlen(list->strings[1]), 1023u);
  FreeOptionList(list);
}

// The row numbers end with -1, and a -1 in first place means all rows. Named rows come out in the
// order given, so 2, 0 yields z, w, x, and a row named twice appears twice.
TEST_F(OptionRows, MergeAllRowsOrTheNamedOnesAndReplaceThePreviousArray) {
  OptionList *list = NewOptionList(3);
  AddOption(list, 0, "x");
  AddOption(list, 1, "y");
  AddOption(list, 2, "z");
  AddOption(list, 2, "w");

  char **all = MergeOptions(list, -1);
  EXPECT_EQ(Merged(all), (Strings{"x", "y", "z", "w"}));
  EXPECT_EQ(list->merged, all);
  EXPECT_EQ(all[0], list[0].strings[0]);  // pointers into the rows, not copies

  // From here on the pointer in all is dead. The same holds for each result once the next merge on
  // the list runs.
  char **again = MergeOptions(list, -1);  // frees the first array (ASan checks)
  EXPECT_EQ(Merged(again), (Strings{"x", "y", "z", "w"}));
  EXPECT_EQ(list->merged, again);

  EXPECT_EQ(Merged(MergeOptions(list, 2, 0, -1)), (Strings{"z", "w", "x"}));
  EXPECT_EQ(Merged(MergeOptions(list, 1, -1)), (Strings{"y"}));
  EXPECT_EQ(Merged(MergeOptions(list, 1, 1, -1)), (Strings{"y", "y"}));

  OptionList *empty = NewOptionList(2);
  EXPECT_EQ(MergeOptions(empty, -1)[0], nullptr);
  FreeOptionList(empty);
  FreeOptionList(list);
}

TEST_F(OptionRows, CopyIsDeepAndCarriesNoMergedArray) {
  OptionList *list = NewOptionList(2);
  // 40 entries push row 0 past its first 30 slots, so a row that has grown is copied too.
  for (int i = 0; i < 40; ++i) AddOption(list, 0, std::to_string(i).c_str());
  // The null goes first so that the row's last entry is a real string. Two nulls would compare
  // equal in the pointer check below.
  AddOption(list, 1, nullptr);
  AddOption(list, 1, "b");
  // Gives the source a merged array, without which the null expected in the copy would prove
  // nothing.
  MergeOptions(list, -1);

  OptionList *copy = CopyOptionList(list);
  EXPECT_EQ(copy->rows, 2);
  EXPECT_EQ(copy->merged, nullptr);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Entries(copy[r].strings, copy[r].count), Entries(list[r].strings, list[r].count));
    EXPECT_EQ(copy[r].strings[copy[r].count], nullptr);
    EXPECT_NE(copy[r].strings[copy[r].count - 1], list[r].strings[list[r].count - 1]);
  }
  // The original is freed first, so the copy must own its rows to accept another entry.
  FreeOptionList(list);
  AddOption(copy, 0, "more");  // the copy lives on its own
  EXPECT_EQ(copy->count, 41);
  FreeOptionList(copy);
}

// Valid rows run from 0 to rows - 1, so with two rows both 2 and -1 are refused. MergeOptions gets
// no negative row here because -1 ends its list. The call with 0, 5 shows that later row numbers
// are checked too, not just the first.
TEST_F(OptionRows, BrokenPreconditionsAreInternalErrors) {
  const char *source = "..\\..\\c\\cmdline";
  EXPECT_INTERNAL_ERROR(NewOptionList(0), 57, source);
  EXPECT_INTERNAL_ERROR(NewOptionList(-3), 57, source);
  OptionList *list = NewOptionList(2);
  EXPECT_INTERNAL_ERROR(AddOption(list, 2, "a"), 121, source);
  EXPECT_INTERNAL_ERROR(AddOption(list, -1, "a"), 121, source);
  EXPECT_INTERNAL_ERROR(AddOptionFormatted(list, 2, "a"), 148, source);
  EXPECT_INTERNAL_ERROR(AddOptionFormatted(list, -1, "a"), 148, source);
  EXPECT_INTERNAL_ERROR(MergeOptions(list, 2, -1), 179, source);
  EXPECT_INTERNAL_ERROR(MergeOptions(list, 0, 5, -1), 179, source);
  FreeOptionList(list);
}

}  // namespace
}  // namespace librarian_test
