// File kinds decided by the file-name extension, the list of input files sorted by kind, and the
// helpers that copy, quote and unquote file names. Every helper returns a new string from AllocMem.
#pragma once

enum FileKind {
  FILE_C = 1,    // .c
  FILE_CPP = 2,  // .cc .cpp .cxx .odl .idl
  FILE_DEF = 3,  // .def
  FILE_LIB = 4,  // .lib
  FILE_OBJ = 5,  // .obj
  FILE_RC = 6,   // .rc
  FILE_RES = 7,  // .res
  FILE_RBJ = 8,  // .rbj
  FILE_RS = 9,   // .rs
  FILE_EXP = 10, // .exp
};

// Kind codes up to -1: 0 turns every kind off, 1 to 10 turn that kind on.
void AllowFileKinds(int kind, ...);

// The kind (and the name shown in the warning) for names that no enabled kind matches; -1: none.
void SetDefaultFileKind(int kind, const char *display_name);

// The first enabled kind whose extension (compared without regard to ASCII case) the name has;
// otherwise the default kind, with a warning.
int ClassifyFile(const char *name);

// Appends QuoteIfNeeded(name, '"') to the file list with the kind (0: classify the quoted name).
void AddFile(int kind, const char *name);

// Removes the first file, in insertion order, whose kind is one of the codes up to -1; stores its
// kind through kind_out (when not null) and returns its name, now the caller's. Null when none.
char *TakeFile(int *kind_out, ...);

// q, the string, q; or a plain copy when q is 0 or the string already begins and ends with the
// same double or single quote.
char *DupWithQuotes(const char *text, char q);
char *DupString(const char *text);

// The name with its quoted parts resolved, '/' outside quotes turned into '\', and the whole in q
// when it holds a space, a tab, a double, single or back quote, or q (never when q is 0).
char *QuoteIfNeeded(const char *text, char q);

// The same walk as QuoteIfNeeded without adding quotes.
char *StripQuotes(const char *text);
