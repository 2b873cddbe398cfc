// Option rows: rows of private string copies that grow on demand and can be merged into one
// null-terminated argument array.
#pragma once

// One row of an option list. A list is an array of rows handled through a pointer to its first
// row, which alone holds the row count and the last merged array.
struct OptionRow {
  char **strings;  // count strings, then a null entry
  char **merged;   // first row: the array last built by MergeOptions (or null); points into rows
  int capacity;    // slots allocated for strings
  int count;       // strings in the row
  int rows;        // first row: the number of rows
};
using OptionList = OptionRow;

// A list of rows empty rows (rows must be at least 1).
OptionList *NewOptionList(int rows);
OptionList *CopyOptionList(const OptionList *list);
void FreeOptionList(OptionList *list);

// Appends a private copy of text (or a null entry when text is null) to the row.
void AddOption(OptionList *list, int row, const char *text);

// Formats into one process-wide 1024-byte buffer (longer text is cut) and appends that.
void AddOptionFormatted(OptionList *list, int row, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// The strings of the rows named by row and the further indexes up to -1, in that order, or of all
// rows when row is -1, followed by a null entry. Replaces (and frees) the previous merged array.
char **MergeOptions(OptionList *list, int row, ...);
