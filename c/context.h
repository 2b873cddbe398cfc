// The character source and the tokenizer on it.
//
// One context is current at a time: the command-line tail (a private copy), the value of an
// environment variable, or a text file. PushContext saves the current one (up to 8 deep) so that a
// nested source can be opened; PopContext closes that and brings the saved one back, open or
// closed as it was pushed. The open
// operations require no open context, every other operation an open one; a broken rule ends the
// program through InternalError.
#pragma once

enum ContextMode {
  CONTEXT_CMDLINE = 1,
  CONTEXT_ENVIRONMENT = 2,
  CONTEXT_FILE = 3,
};

// Open: 0, or 1 (nothing opened) when the variable is not set or the file cannot be opened. A file
// is read whole when it is opened (a pipe up to its end); one that cannot be read, a directory among
// them, is not opened, errno telling why.
int OpenCmdLineContext();
int OpenEnvContext(const char *name);
int OpenFileContext(const char *path);
void CloseContext();
void PushContext();
void PopContext();

// Whether files are read as the text files of a platform that ends lines in CR LF (CR LF comes as
// LF, Ctrl-Z ends the text) or byte for byte: the host's convention (kCrLfTextFiles) until switched
// (for tests). A file opened afterwards is read the new way. Returns the previous setting.
bool SetCrLfTextFiles(bool crlf);

// The next character as an unsigned byte value, or 0 at the end. The position still moves on past
// the end, so UngetChar there returns to the end.
int GetChar();
// Back over the character read last (in a file read as CR LF text, over a CR LF whole).
void UngetChar();
long MarkPosition();
void GotoMark();
long GetPosition();
void SetPosition(long offset);

// A blank is a character of the C runtime's white-space class.
void SkipBlanks();
int MatchChar(int ch);
int MatchCharNoCase(int ch);

// The next word up to a blank outside double quotes; the quotes stay in the word, backslashes are
// plain outside quotes, and inside quotes a backslash before a quote keeps the quote literal. Null
// at a blank or at the end.
char *ReadWord();
char *ReadQuotedWord();
char *ReadUnquotedWord();

// A decimal number, or hexadecimal after "0x"/"0X" and a hex digit; no sign. Returns 1 and stores
// the value (wrapped to int on overflow) when a digit was read, else 0 and stores nothing.
int ReadNumber(int *value);

// Stores ch and a NUL at position, first growing the buffer (recorded capacity *capacity) by
// 64 bytes at a time until position + 1 is below it. Returns the buffer, which may have moved.
char *AppendChar(char *buffer, int *capacity, int position, int ch);
