// The command-line tail: the raw command line without the program name and the blanks after it.
// Everything else, trailing blanks and quotes included, is kept as it stands.
#pragma once

// The start of the tail within line. A program name that begins with a double quote runs to the
// next double quote (or the end); any other runs to the first space or tab.
const char *SkipProgramName(const char *line);

// A copy of the tail of the process's raw command line, from AllocMem.
char *CopyCommandLineTail();
