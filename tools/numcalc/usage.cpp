// numcalc's usage, written once as a list of sections, paragraphs, option terms and example lines, and
// rendered either as plain text (--help: the lines for the short usage) or in the man macros
// (--man-page, docs/man/numcalc.1: the lines for the manual).
#include "usage.h"

#include <cstddef>
#include <vector>

#include "numerics_version.h"

namespace numcalc_usage {
namespace {

// Both PlainText and ManPage switch over these kinds without a default case, so a new kind needs a
// case in each or its lines vanish from that text without a word. The kind of the line before
// matters as well: both renderers compare it with the current one to decide on blank lines or
// paragraph macros, so what an entry looks like depends on its neighbours in the table.
enum class Kind {
  Section,    // a section title
  Paragraph,  // a paragraph of running text
  Term,       // the head of an item (an option, an argument kind): set in bold in the page
  // A term may have several of these in a row. The plain text runs them on under the term with no
  // blank line, while the page puts .IP between them.
  Body,       // a paragraph of the item above
  // Neither folded nor joined with its neighbours. A run of these lines is treated as one block,
  // and an empty text is a blank line inside that block, which does not end it.
  Code,       // a line shown as it is (commands and their output)
};

// Where a line appears: in both texts, or only in the short usage of --help, or only in the manual.
enum class In { Both, Help, Manual };

// The text is a bare pointer, and the entries of kUsage point at string literals, so copies of a
// Line are cheap and stay valid for the whole run.
struct Line {
  Kind kind;
  const char *text;
  // An entry that gives no third value goes to both texts. Under a section limited to one text the
  // entry still follows its section, so Both there means "wherever the section is shown", with
  // CompareHelp as the exception because it reads the table directly.
  In in = In::Both;
};

// The order here is the order of output, so a Body must stand right after its Term. NAME, SYNOPSIS
// and COMPARISON are compared by their text in UsageLines, PlainText and CompareHelp: a changed
// title must be changed there too. A Help entry and a Manual entry side by side are two wordings
// of one item. In COMPARISON, a section of the manual, a Help entry reaches neither --help nor the
// page, only CompareHelp. Sample outputs are fixed text that nothing here regenerates.
const Line kUsage[] = {
    {Kind::Section, "NAME"},
    {Kind::Paragraph, "numcalc - call any export of the numerics libraries by name"},

    {Kind::Section, "SYNOPSIS"},
    {Kind::Code, "numcalc [-b stk|reg] [-s] [--handler=print|accept[:VALUE]] [--] EXPORT [ARGUMENT...]"},
    {Kind::Code, "numcalc --compare [--format=text|tsv|json] [--handler=print|accept[:VALUE]] [--wide] EXPORT [ARGUMENT...]"},
    {Kind::Code, "numcalc --compare EXPORT [ARGUMENT...] --range LO:HI [--samples N] [--seed S] [--plot FILE]"},
    {Kind::Code, "numcalc -l | --list | -h | --help | --version | --man-page"},

    {Kind::Section, "DESCRIPTION", In::Manual},
    {Kind::Paragraph,
     "numcalc loads libnumerics_stk.so.1 or libnumerics_reg.so.1 (from the lib folder beside its bin folder; on "
     "Windows numerics_stk.dll or numerics_reg.dll, with the runtime cruntime_stk.dll or cruntime_reg.dll they "
     "import, from numcalc.exe's own folder), calls the named export with the given arguments "
     "through the signature of its row in the export list, and prints the result as a value and as its bit "
     "pattern, every output argument, errno after the call, and the exceptions the runtime's raisers recorded. "
     "The library's own message line (for example \"Domain error in sqrt\") appears on standard error as the "
     "library writes it."},
    {Kind::Paragraph,
     "Exports are named as listed (sin, IF@DSIN, __d_infinity) or as a client spells them: the numerics_reg "
     "names (sin_, ___d_infinity) call numerics_reg, and IF_DSIN is IF@DSIN as numerics.h declares it. "
     "--list lists every export with its signature; numerics(3) and the pages it names describe them."},

    {Kind::Section, "OPTIONS"},
    {Kind::Term, "-b, --build=stk|reg"},
    {Kind::Body, "Which library to call (default stk; a numerics_reg name such as sin_ chooses reg).", In::Help},
    {Kind::Body,
     "Which library to call (default stk; also written --build reg). An export named in its numerics_reg "
     "spelling chooses reg by itself; --build=stk with such a name is refused.",
     In::Manual},
    {Kind::Term, "-s, --soft"},
    {Kind::Body, "Run the elementary functions on their software paths (the runtime's x87 flag __real87 is cleared)."},
    {Kind::Term, "--handler=print|accept[:VALUE]"},
    {Kind::Body,
     "Install an error handler for this call that prints every record offered to it, then declines (print) or "
     "accepts, returning the substitute result or VALUE (accept).",
     In::Help},
    {Kind::Body,
     "Install an error handler (_set_matherr of the library called) for this call. Every record the library "
     "offers it is printed first, as \"handler: {type T, name \"N\", first_arg A, second_arg B, retval R} -> "
     "ANSWER\". print declines (answers 0): the library then writes its message line, sets errno (EDOM for a "
     "domain error, else ERANGE) and returns retval. accept accepts (answers 1): no message line, errno "
     "untouched, and the function returns retval: the library's substitute result, or VALUE when given "
     "(accept:2.5 stores 2.5 into retval first). Only the reporters that consult the handler call it; the "
     "complex reporters write their message whatever the handler.",
     In::Manual},
    {Kind::Term, "-l, --list"},
    {Kind::Body, "Print every export with its signature, one a line."},
    {Kind::Term, "--compare"},
    {Kind::Body,
     "Compare one call across both builds, both paths, the host C library and the correctly rounded value "
     "(numcalc --compare sin 1e22, or numcalc sin 1e22 --compare; numcalc --compare --help lists its options, "
     "numcalc(1), COMPARISON, has the rest).",
     In::Help},
    {Kind::Body,
     "Compare one call across both builds, both paths, the host C library and the correctly rounded value "
     "(COMPARISON below). Like the other options it may stand before or after the export (numcalc sin 1e22 "
     "--compare), but not after --; with it only the comparison's options are taken. numcalc --compare --help "
     "prints the comparison's own usage.",
     In::Manual},
    {Kind::Term, "-h, --help"},
    {Kind::Body, "Print this text.", In::Help},
    {Kind::Body, "Print the short usage: synopsis, options, an example.", In::Manual},
    {Kind::Term, "--version"},
    {Kind::Body, "Print numcalc's version, which is the version of the library it was built with, and its licence."},
    {Kind::Term, "--man-page"},
    {Kind::Body, "Print the manual page (the source of numcalc.1).", In::Help},
    {Kind::Body, "Print this text as a manual page (the source of numcalc.1).", In::Manual},
    {Kind::Term, "--"},
    {Kind::Body, "End the options: what follows is the export or its arguments, even when it begins with a dash."},
    {Kind::Paragraph,
     "Options may follow the export too, written long (numcalc sqrt 2 --soft). A negative number is an argument "
     "(numcalc sqrt -1).",
     In::Help},
    {Kind::Paragraph,
     "Options come before the export, and in their long form (--soft, --build=reg, --build reg) after it as "
     "well: numcalc sqrt 2 --soft. After the export every other argument is the export's, so that negative "
     "numbers and text pass as they are (numcalc sqrt -1); an argument that begins with -- and a letter is an "
     "option there unless -- came before it (numcalc strtod -- --x). An option that needs a value and has none "
     "is named as such (\"option --build needs a value: stk or reg\").",
     In::Manual},

    {Kind::Section, "EXAMPLE", In::Help},
    {Kind::Code, "numcalc sqrt -1"},
    {Kind::Paragraph,
     "numcalc --list lists the exports. The manual page numcalc(1) (man numcalc) describes the arguments of "
     "every type, the output, the exit status and the environment, with more examples; numerics(3) describes "
     "the exports."},

    {Kind::Section, "ARGUMENTS", In::Manual},
    {Kind::Term, "Numbers"},
    {Kind::Body,
     "As C reads them: 1e22, -0.0, inf, nan, 0x1p-3; integers in decimal, hexadecimal (0x8104) or octal "
     "(0777). Blanks before and after a number are ignored. A number outside the range of its type is "
     "refused: one that overflows (1e999 for a double, 1e39 for a float) or underflows to zero (1e-999); "
     "denormals are read as they are (4.9e-324)."},
    {Kind::Term, "Bit patterns"},
    {Kind::Body,
     "x: followed by up to 16 hexadecimal digits for a double, 8 for a float; x:SSSS:SIGNIFICAND for an "
     "80-bit value (the sign/exponent word, then the 64-bit significand, as x:3FFF:8000000000000000 for 1)."},
    {Kind::Term, "Complex values"},
    {Kind::Body, "re,im (1,2)."},
    {Kind::Term, "Text"},
    {Kind::Body, "Passed as given, blanks included (numcalc strtod \"  -0x1.8p1\")."},
    {Kind::Term, "Wide text"},
    {Kind::Body,
     "16-bit units: each byte of the argument becomes one unit; \\uXXXX (four hexadecimal digits) is any "
     "unit, such as one above 255, and \\\\ a backslash (numcalc wcstod '25\\u01335'). A wide result is "
     "printed as u\"...\" with the same escapes."},
    {Kind::Term, "Handlers"},
    {Kind::Body,
     "The argument of _set_matherr: default (null: the library's own), print or accept (as --handler, "
     "without a value)."},
    {Kind::Term, "Records"},
    {Kind::Body, "A MathExceptionRecord as type,first_arg,second_arg,retval; its name is \"numcalc\"."},
    {Kind::Term, "Conversion controls"},
    {Kind::Body,
     "The inputs of a ConversionControl as digits,scale,flags,exponent_char,exponent_width (6,1,0x01,e,2 "
     "for %e). flags: 0x01 exponent style, 0x02 fixed style, 0x04 %g style, 0x08 digits only, 0x10 the "
     "\"#\" flag, 0x20 an 80-bit value (23 significant digits), 0x40 twice the digit limit, 0x80 upper case "
     "NAN and INF. exponent_char is a character or its code, 0 for none; exponent_width 0 means 3. After "
     "the call the whole record is printed, and the text its four pieces stand for: lead_chars characters "
     "of the buffer, lead_zeros zeros, the next tail_chars characters, tail_zeros zeros (the zero runs are "
     "counts, never written into the buffer)."},
    {Kind::Term, "printf conversions"},
    {Kind::Body,
     "A PrintSpec as C writes the conversion: %[#+ ][.precision][L](e|E|f|F|g|G). After the call the record "
     "is printed, and the text it stands for: prefix_count characters from the start of the buffer (the "
     "sign), then the four pieces from buffer + 1."},
    {Kind::Term, "printf arguments"},
    {Kind::Body,
     "The argument list holding one value: a double, or for an L conversion an 80-bit value (x:SSSS:<16 hex>, "
     "or a decimal with the suffix L, as 1e4000L) in a 12-byte slot. Printed after the call: how far the "
     "argument pointer moved."},
    {Kind::Term, "Output arguments"},
    {Kind::Body,
     "Non-const pointers are zero unless every argument is given, and are printed after the call (an end "
     "pointer as its offset into the text before it)."},

    {Kind::Section, "OUTPUT", In::Manual},
    {Kind::Paragraph,
     "One line each: handler: (with --handler, for each record offered), result: or value: (the value and "
     "its bit pattern), argument N: (each output argument), errno: (0, EDOM, ERANGE or the number), raised: "
     "(none, or invalid, divzero, overflow)."},

    {Kind::Section, "COMPARISON", In::Manual},
    {Kind::Paragraph,
     "numcalc --compare calls the export in numerics_stk and numerics_reg, each on its x87 path and on its "
     "software path (rows stk x87, stk soft, reg x87, reg soft; rows stk and reg for an export with one "
     "path), and the host C library's function of the same meaning where it has one (row host). Above the "
     "rows stands the correctly rounded value, from MPFR at 200 bits. Columns: hex (the bit pattern), "
     "decimal (the shortest decimal that reads back to it), text (an end offset, a scan status), ulps (the "
     "error in units in the last place against the exact value; wrong class for a NaN, an infinity or a "
     "zero where the correctly rounded value is not, or the reverse), errno, raised (the runtime's raiser "
     "flags), x87 flags (the x87 status flags the call raised: IE, DE, ZE, OE, UE, PE), handler (with "
     "--handler: the records offered), report (the library's message line) and same as (the first row "
     "with the same bits). The last line groups the rows that agree bit for bit. On a terminal the hex "
     "cells that differ from the first row are red; in a pipe, with TERM=dumb, or with NO_COLOR set to anything but the empty text, there is no colour."},
    {Kind::Paragraph,
     "Real functions of one or two arguments and of an integer order, complex functions (both parts, as "
     "re, im), the 80-bit arithmetic and conversions (against the value correctly rounded to 64 bits), the "
     "text entries (strtod, __Strtold and their wide forms: the result against the correctly rounded "
     "conversion) and the digit entries (ecvt, fcvt: the digits against MPFR's, rounded half away from "
     "zero, in the column digits match). Built without MPFR, numcalc prints the rows and says that the "
     "error column needs MPFR; the Win32 build has no host row and says so."},
    {Kind::Paragraph,
     "The options of the comparison may stand anywhere on the command line; an argument such as -5 is not "
     "one of them, and -- ends them. -h or --help prints the comparison's usage."},
    {Kind::Term, "--format=text|tsv|json"},
    {Kind::Body,
     "The same facts for scripts: tsv has a header line, then the row exact and one line per row (for a "
     "range, the table); json one object in one schema for a single call and a range (its keys: numcalc(1)).",
     In::Help},
    {Kind::Body,
     "The same facts for scripts: tsv has a header line, then the row exact and one line per row (for a "
     "range, the table); json one object in one schema for a single call and a range.",
     In::Manual},
    {Kind::Body,
     "JSON: the keys export (the list name), arguments (the arguments as given, as strings; for a range \"x\" "
     "in the place of the drawn one, as [\"x\", \"2\"] for pow 2 --range 0:10), range (null for one call; "
     "else lo, hi, draws \"uniform\" or \"logarithmic\", samples, seed), mpfr and host (true or false), exact "
     "(null, or hex and decimal, or digits) and rows, one object a row. Every key is in snake_case and every "
     "number a JSON number; where JSON has no number the value is the string \"inf\", \"-inf\" or \"nan\". "
     "A row of one call: row (its label), hex (a string) and decimal (a number), both a pair [re, im] for a "
     "complex result; text (an end offset, a scan status) or digits where the export has them; ulps (a number "
     "or a pair; null without MPFR's value or for a wrong class), wrong_class (true, false or null) or, for "
     "digits, digits_match; errno (a number) and errno_name (\"0\", \"EDOM\", \"ERANGE\" or the number); raised "
     "and x87_flags (arrays of the flag names, null for the host); handler (with --handler: the records, or "
     "null); report (the message line, null for none) and same_as (a row label or null). A row of a range: "
     "row, max_ulps, at, mean_ulps and wrong_class (the count) where MPFR gives the errors, and differs, an "
     "array of {from: a row label, draws: the number of draws in which the two differ}.",
     In::Manual},
    {Kind::Term, "--range LO:HI"},
    {Kind::Body,
     "Measure over seeded draws from LO to HI instead of one call (uniform, or logarithmic for a positive "
     "range over more than three decades). The range takes the place of the first real argument; the "
     "others are given. For each row: the largest error in ulps, the argument where it occurs, the mean, "
     "the count of results of the wrong class, and for every other row the number of draws in which the "
     "two differ bit for bit; then the error against the argument as a plot in text. On a terminal a "
     "progress line stands on standard error while a run takes more than a second."},
    {Kind::Term, "--samples N, --seed S"},
    {Kind::Body, "The number of draws (default 1000) and the seed of the generator (default 1)."},
    {Kind::Term, "--plot FILE"},
    {Kind::Body,
     "With --range: write the plot as an SVG file instead, one colour per row; rows with the same result in "
     "every draw are drawn once and named together (stk x87 = reg x87), here and in the plot in text, and the "
     "legend under the plot names them all and the marks of results of the wrong class. The plot is of the error, so "
     "it is refused (status 2, nothing written) by a numcalc built without MPFR and for an export MPFR has no "
     "reference for."},
    {Kind::Term, "--wide"},
    {Kind::Body, "For a narrow text entry (strtod, atof, __Strtold, ecvt, fcvt): the wide form's rows beside it."},
    {Kind::Term, "--handler=print|accept[:VALUE]"},
    {Kind::Body, "As for a single call, in both builds; the handler column shows each record offered."},
    {Kind::Paragraph,
     "The sine of 1e22: the x87 path (the kernel reduces by the 64-bit pi/4) has no correct digit, the "
     "software path reports a total loss and returns 0; the host is within a tenth of an ulp (x86_64):"},
    {Kind::Code, "$ numcalc --compare sin 1e22"},
    {Kind::Code, "sin(1e22)"},
    {Kind::Code, "correctly rounded (MPFR, 200 bits): 0xBFEB453AB76BF397  -0.8522008497671888"},
    {Kind::Code, ""},
    {Kind::Code, "row       hex                 decimal              ulps         errno   raised  x87 flags  report                             same as"},
    {Kind::Code, "stk x87   0x3FDD9B73BA325F82  0.46261304076460175  1.18e+16     0       none    PE         none"},
    {Kind::Code, "stk soft  0x0000000000000000  0                    wrong class  ERANGE  none    none       Total loss of significance in sin"},
    {Kind::Code, "reg x87   0x3FDD9B73BA325F82  0.46261304076460175  1.18e+16     0       none    PE         none                               stk x87"},
    {Kind::Code, "reg soft  0x0000000000000000  0                    wrong class  ERANGE  none    none       Total loss of significance in sin  stk soft"},
    {Kind::Code, "host      0xBFEB453AB76BF397  -0.8522008497671888  0.0611       0       -       -          -"},
    {Kind::Code, ""},
    {Kind::Code, "bit for bit: stk x87 = reg x87; stk soft = reg soft; host"},
    {Kind::Paragraph,
     "strtod of the largest denormal written to 17 digits: the text is read into 80 bits and rounded again "
     "to double, so both builds give the smallest normal number, 0.57 ulps away; the host rounds once:"},
    {Kind::Code, "$ numcalc --compare strtod 2.2250738585072011e-308"},
    {Kind::Code, "strtod(2.2250738585072011e-308)"},
    {Kind::Code, "correctly rounded (MPFR, 200 bits): 0x000FFFFFFFFFFFFF  2.225073858507201e-308"},
    {Kind::Code, ""},
    {Kind::Code, "row   hex                 decimal                  text    ulps   errno   raised  x87 flags  report  same as"},
    {Kind::Code, "stk   0x0010000000000000  2.2250738585072014e-308  end 23  0.573  0       none    none       none"},
    {Kind::Code, "reg   0x0010000000000000  2.2250738585072014e-308  end 23  0.573  0       none    none       none    stk"},
    {Kind::Code, "host  0x000FFFFFFFFFFFFF  2.225073858507201e-308   end 23  0.427  ERANGE  -       -          -"},
    {Kind::Code, ""},
    {Kind::Code, "bit for bit: stk = reg; host"},

    {Kind::Section, "EXIT STATUS", In::Manual},
    {Kind::Paragraph,
     "0 after the call; 1 when standard output cannot be written (\"numcalc: write error: No space left on "
     "device\"), or when a library cannot be loaded or lacks the export (\"numcalc: cannot load ...\", naming "
     "the file that is missing and the system's reason); 2 for an unknown option or export, a missing or "
     "malformed value, or a wrong number of arguments, with a one-line message on standard error (and, when "
     "no export is named, \"Try 'numcalc --help' for more information.\")."},

    {Kind::Section, "ENVIRONMENT", In::Manual},
    {Kind::Term, "CRUNTIME_NO_X87"},
    {Kind::Body,
     "When set to a value other than empty or 0, the runtime reports no x87 from the start, so every "
     "elementary function runs its software path."},

    {Kind::Section, "EXAMPLES", In::Manual},
    {Kind::Code, "numcalc sqrt -1"},
    {Kind::Code, "numcalc --build=reg __math1err 0x8104 710"},
    {Kind::Code, "numcalc --soft IF_DSIN 1e22"},
    {Kind::Code, "numcalc --handler=accept:-1 acos 2"},
    {Kind::Code, "numcalc __FLDA x:3FFF:8000000000000000 x:4000:C000000000000000"},
    {Kind::Paragraph,
     "__LDcvt, the %e style (flags 0x01) with 6 digits after one digit before the point (scale 1), the "
     "exponent character e and two exponent digits:"},
    {Kind::Code, "$ numcalc __LDcvt 12345.678 6,1,0x01,e,2"},
    {Kind::Code, "argument 2: {digits 6, scale 1, flags 0x001, exponent_char 101, exponent_width 2, sign 0,"},
    {Kind::Code, "  point_position 1, lead_chars 8, lead_zeros 0, tail_chars 4, tail_zeros 0}"},
    {Kind::Code, "  text: \"1.234568e+04\""},
    {Kind::Code, "argument 3: \"1.234568e+04\""},
    {Kind::Paragraph,
     "The fixed style (flags 0x02) with 2 digits after the point: the buffer holds only \"1.\"; the text is "
     "its first character, 25 zeros, the point, 2 zeros:"},
    {Kind::Code, "$ numcalc __LDcvt 1e25 2,0,0x02,0,0"},
    {Kind::Code, "argument 2: {digits 2, scale 0, flags 0x002, exponent_char 0, exponent_width 0, sign 0,"},
    {Kind::Code, "  point_position 26, lead_chars 1, lead_zeros 25, tail_chars 1, tail_zeros 2}"},
    {Kind::Code, "  text: \"10000000000000000000000000.00\""},
    {Kind::Code, "argument 3: \"1.\""},
    {Kind::Paragraph,
     "_EFG_Format, %.3e of a negative double: the sign goes to the start of the buffer (prefix_count 1), "
     "the digits from buffer + 1, and the argument pointer moves past one double:"},
    {Kind::Code, "$ numcalc _EFG_Format -1234.5 %.3e"},
    {Kind::Code, "result: \"-1.235e+03\""},
    {Kind::Code, "argument 1: \"-1.235e+03\""},
    {Kind::Code, "argument 2: argument pointer advanced by 8 bytes"},
    {Kind::Code, "argument 3: {flag_bits 0x00, modifier_bits 0x00, precision 3, prefix_count 1, lead_chars 5,"},
    {Kind::Code, "  lead_zeros 0, tail_chars 4, tail_zeros 0, conversion 'e', pad_char 0}"},
    {Kind::Code, "  text: \"-1.235e+03\""},
    {Kind::Paragraph,
     "%g of 0.000125: no sign (prefix_count 0, so the result, which starts at the empty first byte, prints "
     "as \"\"); the text is \"0.\", three zeros as a count, then \"125\":"},
    {Kind::Code, "$ numcalc _EFG_Format 0.000125 %g"},
    {Kind::Code, "argument 3: {flag_bits 0x00, modifier_bits 0x00, precision -1, prefix_count 0, lead_chars 2,"},
    {Kind::Code, "  lead_zeros 3, tail_chars 3, tail_zeros 0, conversion 'g', pad_char 0}"},
    {Kind::Code, "  text: \"0.000125\""},
    {Kind::Paragraph, "An 80-bit argument for an L conversion takes a 12-byte slot:"},
    {Kind::Code, "$ numcalc _EFG_Format 1e4000L %.5Le"},
    {Kind::Code, "argument 2: argument pointer advanced by 12 bytes"},
    {Kind::Code, "  text: \"1.00000e+4000\""},

    {Kind::Section, "SEE ALSO", In::Manual},
    {Kind::Paragraph, "numerics(3), and the reference of every export: docs/reference.md in the sources."},
};

// The lines of one text: those meant for it in the sections meant for it (a section's lines go where
// their section goes).
std::vector<Line> LinesFor(In text) {
  // The caller passes Help or Manual. Passing Both would select just the entries marked Both, not
  // the union of the two texts.
  std::vector<Line> lines;
  // This start value would matter only for lines placed before the first section; from the first
  // title on, the loop sets it.
  bool section_shown = true;
  for (const Line &l : kUsage) {
    const bool shown = l.in == In::Both || l.in == text;
    // Only a title changes this state, and it holds until the next title. For the Help text,
    // DESCRIPTION is marked Manual, so the flag turns false there and its paragraphs are dropped
    // although they are marked Both themselves; OPTIONS turns it true again.
    if (l.kind == Kind::Section) section_shown = shown;
    // Both tests are needed: the first picks between the two wordings inside a shown section, the
    // second removes unmarked lines of a hidden one. A title passes both or neither, since it has
    // just set the flag itself.
    if (shown && section_shown) lines.push_back(l);
  }
  return lines;
}

// Plain text: paragraphs folded at 100 columns, items indented under their terms.
void Fold(std::string &out, const std::string &text, size_t indent) {
  // The width includes the indent, so an item indented by 6 has 94 columns for its words. Lengths
  // are counted in bytes, which equals columns as long as the text is plain ASCII.
  const size_t width = 100;
  // Zero means that nothing has been written on the current line yet, not even its indent. The
  // test further down relies on this to tell a fresh line from one that already holds a word.
  size_t column = 0;
  for (size_t p = 0; p < text.size();) {
    // Words are split at each single space, so two spaces in a row give an empty word between
    // them. That word still adds its separating space, and a double space inside a line therefore
    // survives the folding.
    const size_t space = text.find(' ', p);
    const std::string word = text.substr(p, space == std::string::npos ? std::string::npos : space - p);
    // Moving past the space makes progress certain on every turn, and the last word sets p to the
    // size, which ends the loop. A single space at the very end of the text adds no empty word.
    p = space == std::string::npos ? text.size() : space + 1;
    // The 1 is the space that would go before the word. With column at 95, a word of 4 letters
    // ends exactly at 100 and stays, and one of 5 would reach 101 and moves to the next line. The
    // first test demands a word already on the line: without it, a word too long for the width
    // would leave an empty line before it. Such a word is written whole and overruns.
    if (column > indent && column + 1 + word.size() > width) {
      out += '\n';
      column = 0;
    }
    // The indent is written together with the first word of a line rather than right after the
    // line break, so no line is left holding blanks alone.
    if (column == 0) {
      out.append(indent, ' ');
      column = indent;
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  // The last line is closed here, so callers add no newline of their own. An empty text comes out
  // as one empty line.
  out += '\n';
}

// Text in the man macros: backslashes and dashes escaped, a leading '.' or '\'' kept from being a request.
std::string Roff(const std::string &text) {
  // In roff a line that begins with a dot or an apostrophe is read as a request and would not be
  // printed; the zero-width \& in front prevents that. Only the first character is looked at, so
  // the text must be a single line: a newline inside it could start a request unnoticed. The
  // prefix goes in before the loop, which keeps its own backslash from being escaped.
  std::string out = text.empty() || (text[0] != '.' && text[0] != '\'') ? "" : "\\&";
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

}  // namespace

// The synopsis as a GNU program's help begins: "Usage: numcalc ...", then "  or:  numcalc ..." for the
// other forms (those that `starts` picks), and the one-line description of the NAME section.
std::string UsageLines(bool (*starts)(const std::string &)) {
  // Walks the whole table rather than LinesFor, since both NAME and SYNOPSIS belong to both texts.
  // The description is kept aside in what, because it comes first in the table but last in the
  // result.
  std::string out, section, what;
  for (const Line &l : kUsage) {
    if (l.kind == Kind::Section) section = l.text;
    if (section == "NAME" && l.kind == Kind::Paragraph) {
      const std::string name = l.text;
      // The paragraph of NAME must hold " - " between the name and the description. For "numcalc -
      // call any export..." find gives 7, and 7 + 3 = 10 is the index of the c of "call".
      what = name.substr(name.find(" - ") + 3);
      // Turns a lower-case ASCII letter into its capital by the distance between the alphabets, so
      // "call" becomes "Call". The description has to begin with such a letter; any other
      // character would be shifted into an unrelated one.
      what[0] = static_cast<char>(what[0] - 'a' + 'A');
    }
    // The label depends on what has been written, not on the position in the table, so the first
    // form that passes the filter gets "Usage: " even when earlier ones were left out. Both labels
    // are 7 characters wide, which lines the forms up below each other.
    if (section == "SYNOPSIS" && l.kind == Kind::Code && starts(l.text))
      out += std::string(out.empty() ? "Usage: " : "  or:  ") + l.text + "\n";
  }
  // The description is always the last line and ends with a newline. CompareHelp depends on this
  // when it swaps that line for its own.
  return out + what + ".\n";
}

// Accepts every synopsis form, then renders the remaining Help lines. Each case writes its own
// line ending and, where one is wanted, the blank line before itself; nothing is added after an
// item, so separators never double up.
std::string PlainText() {
  std::string out = UsageLines([](const std::string &) { return true; });
  // Starting as if after a title keeps a first paragraph or code line from getting a blank line
  // before it.
  Kind previous = Kind::Section;
  std::string section;
  for (const Line &l : LinesFor(In::Help)) {
    if (l.kind == Kind::Section) section = l.text;
    // The title is recorded before this test, so the skipping ends by itself at the next title.
    // The skipped lines do not update previous, which does no harm because the first line rendered
    // after them is a title, and a title does not look at previous.
    if (section == "NAME" || section == "SYNOPSIS") continue;  // the usage lines above say it
    switch (l.kind) {
      case Kind::Section:
        // The usage lines already stand in out, so the first title rendered here is set off by a
        // blank line like the later ones.
        out += out.empty() ? "" : "\n";
        out += std::string(l.text) + "\n";
        break;
      case Kind::Paragraph:
        // A paragraph directly under its title stays attached to it; after an item, a code line or
        // another paragraph it is set apart by a blank line.
        if (previous != Kind::Section) out += '\n';
        Fold(out, l.text, 2);
        break;
      case Kind::Term:
        // Terms get no blank line before them, which keeps the list of options compact. They are
        // not folded either, so a term should fit on one line at indent 2.
        out += "  " + std::string(l.text) + "\n";
        break;
      case Kind::Body:
        Fold(out, l.text, 6);
        break;
      case Kind::Code:
        // Only the first line of a block gets the blank line before it. Testing for Code as well
        // keeps the block together, and testing for Section keeps it close under its title.
        if (previous != Kind::Code && previous != Kind::Section) out += '\n';
        out += "    " + std::string(l.text) + "\n";
        break;
    }
    previous = l.kind;
  }
  return out;
}

// Builds its text in three steps: the synopsis forms of the comparison, a description of its own
// in place of the general one, and the options from COMPARISON. The paragraphs and samples of that
// section are left to the manual, to which the last line points.
std::string CompareHelp() {
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix. It picks the two forms that begin with "numcalc --compare" and drops the rest.
  std::string out = UsageLines([](const std::string &t) { return t.rfind("numcalc --compare", 0) == 0; });
  // Replaces the last line, the description that UsageLines appended. The search begins at size -
  // 2 to step over the final newline and finds the one that ends the line before; adding 1 gives
  // the start of the last line. In "A\nB.\n", of size 5, it searches from 3, finds 1 and replaces
  // from 2 on.
  out.replace(out.rfind('\n', out.size() - 2) + 1, std::string::npos,
              "Compare one call across both builds, both paths, the host C library and the correctly rounded value.\n");
  out += "\nOPTIONS OF THE COMPARISON\n";
  std::string section;
  // The table is read directly because COMPARISON is a section of the manual: LinesFor(In::Help)
  // would leave out every line of it, including those marked Help that were written for this text.
  for (const Line &l : kUsage) {
    if (l.kind == Kind::Section) section = l.text;
    // Leaves out the longer wordings and the account of the JSON keys, both marked Manual. The
    // section's own title is marked so too and is skipped here, but only after it has been
    // recorded on the line above.
    if (section != "COMPARISON" || l.in == In::Manual) continue;
    // Terms and bodies use the same indents, 2 and 6, as in PlainText, so the two help texts look
    // alike. Lines of any other kind fall through both tests and print nothing.
    if (l.kind == Kind::Term) out += "  " + std::string(l.text) + "\n";
    if (l.kind == Kind::Body) Fold(out, l.text, 6);
  }
  out += "\nThe columns, the rows and worked examples: numcalc(1), COMPARISON (man numcalc).\n";
  return out;
}

// Writes the source of the page, in which blank lines between items come from macros and not from
// empty lines. The text is passed on unfolded, one entry to a source line, since the formatter
// fills paragraphs itself.
std::string ManPage() {
  // The two macros are joined to the text around them at compile time, so both must expand to
  // string literals. The version stands inside quotes so that "numerics" and the number form a
  // single argument of .TH; no quotes are added round the date here.
  std::string out = ".TH NUMCALC 1 " NUMCALC_RELEASE_DATE " \"numerics " NUMERICS_VERSION_STRING "\" \"User Commands\"\n";
  // The filtered list is kept for the whole loop, which holds references into it. Neighbours have
  // to be looked up in this list and not in kUsage, where the line before may be one that the
  // manual does not show.
  const std::vector<Line> lines = LinesFor(In::Manual);
  const size_t count = lines.size();
  for (size_t i = 0; i < count; ++i) {
    const Line &l = lines[i];
    // The first line is treated as if it followed a title, which also avoids reading an element
    // before the start.
    const Kind previous = i ? lines[i - 1].kind : Kind::Section;
    switch (l.kind) {
      case Kind::Section:
        // The title does not go through Roff, so it must contain nothing that needs escaping. A
        // title of several words, such as EXIT STATUS, needs no quotes because .SH joins its
        // arguments.
        out += ".SH " + std::string(l.text) + "\n";
        break;
      case Kind::Paragraph:
        // .SH already starts a paragraph, so .PP is needed only after something else. After an
        // item it also ends the indent, which is what brings the text back to the left margin.
        if (previous != Kind::Section) out += ".PP\n";
        out += Roff(l.text) + "\n";
        break;
      case Kind::Term:
        // .TP takes the next source line as the tag and indents what follows, so the term must
        // stay on one line with its body right after it. Bold is switched on and off inside that
        // line and cannot leak into the body.
        out += ".TP\n\\fB" + Roff(l.text) + "\\fR\n";
        break;
      case Kind::Body:
        // Without arguments .IP opens a new paragraph at the indent of the item. .PP would end the
        // item and set the second body, such as the one on JSON after --format, at the left
        // margin.
        if (previous == Kind::Body) out += ".IP\n";
        out += Roff(l.text) + "\n";
        break;
      case Kind::Code:
        // Filling is switched off once, at the start of a block, so that commands and tables keep
        // their line breaks. Away from a title .PP comes first, to separate the block from the
        // text above and to leave an item's indent.
        if (previous != Kind::Code) out += previous == Kind::Section ? ".nf\n" : ".PP\n.nf\n";
        out += Roff(l.text) + "\n";
        // Closes what .nf opened, once for each block: with three code lines in a row, .nf comes
        // before the first and .fi after the third. Without it the paragraphs that follow would be
        // set unfilled. The test for the end of the list comes first, so the line after the last
        // is never read.
        if (i + 1 == count || lines[i + 1].kind != Kind::Code) out += ".fi\n";
        break;
    }
  }
  return out;
}

// One literal put together at compile time, which again requires the version macro to be a string
// literal. The first line has the form GNU programs use, the program, its package in parentheses
// and then the version, so scripts can take the last word of it. The text ends with its own
// newline.
std::string VersionText() {
  return "numcalc (numerics) " NUMERICS_VERSION_STRING "\n"
         "Copyright (c) 2026 the numerics developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace numcalc_usage
