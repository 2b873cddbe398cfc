// The entries of the 80-bit arithmetic on i386 (and win32), declared in arith.h: each an operation's
// usual path written in assembly, a function without a compiler-made frame taking the cdecl arguments
// of the pointer entries, that jumps to the operation's general path (arith.cpp, named in common.h)
// for anything it does not take. Compiled for the 32-bit targets only.
#include "arith.h"

namespace numerics::ext80 {

// The test of BothNormal on the operands at ESI (a) and EDI (b): both integer bits set, both exponent
// fields from 1 to 32766, or a jump to the entry's general path (label 90). The exponent fields are
// left in EAX (a) and EDX (b); ECX is overwritten.
#define NUMERICS_EXT80_BOTH_NORMAL \
  "movl 4(%esi), %eax\n\t"         \
  "andl 4(%edi), %eax\n\t"         \
  "jns 90f\n\t"                    \
  "movzwl 8(%esi), %eax\n\t"       \
  "movzwl 8(%edi), %edx\n\t"       \
  "andl $0x7fff, %eax\n\t"         \
  "andl $0x7fff, %edx\n\t"         \
  "leal -1(%eax), %ecx\n\t"        \
  "cmpl $0x7ffd, %ecx\n\t"         \
  "ja 90f\n\t"                     \
  "leal -1(%edx), %ecx\n\t"        \
  "cmpl $0x7ffd, %ecx\n\t"         \
  "ja 90f\n\t"

// The common case of addition and subtraction: both operands normal, d <= 63; with equal signs or d of
// at least 2 (the conditions of the x86_64 form) the result needs at most one place of normalisation
// and is never a denormal; a difference with d of 0 or 1, which may cancel many places, is exact and
// normalised on a path of its own (label 20). Written by hand: the compiler's form kept more values than
// i386 has registers and spilled them to the stack (157 instructions to the return, 72 here).
//
// S, aligned to L, carries a 32-bit extension word (the first 32 bits shifted out, the OR of the others
// in its lowest bit), and the sum or the difference is one three-word addition: for a difference S and
// its extension are complemented and one is carried in (L - S = L + ~S + 1), with no branch on the
// signs. Rounding adds 2^31 - 1 plus the significand's lowest bit to the extension word, which carries
// exactly when rounding to nearest, ties to even, goes up.
//
// The whole entry is written out (a function without a compiler-made frame): it saves ESI and EDI,
// takes two words of scratch (the mask of different signs and, for a subtraction, the sign bit that
// negates L = b) and needs no other register, whatever the build keeps for itself. The operands are
// read through their addresses, so that choosing L selects an address rather than every word; all ten
// bytes of the result are written after the last read, so the result may share storage with an
// operand. Anything outside the common case leaves before anything is written, with the frame undone,
// by a jump to the general path, which finds the entry's arguments where the caller put them.
#define NUMERICS_EXT80_ADD_ENTRY(SUBTRACT, GENERAL)                                                           \
  __asm__(                                                                                                    \
      "pushl %esi\n\t"                                                                                        \
      "pushl %edi\n\t"                                                                                        \
      "subl $8, %esp\n\t"                                                                                     \
      /* Both integer bits set, both exponent fields from 1 to 32766. */                                      \
      "movl 20(%esp), %esi\n\t"                                                                               \
      "movl 24(%esp), %edi\n\t"                                                                               \
      NUMERICS_EXT80_BOTH_NORMAL                                                                              \
      /* L (ESI) and S (EDI) by conditional moves, b being L when its exponent is larger; d (EAX). */         \
      "subl %edx, %eax\n\t"                                                                                   \
      "movl %esi, %edx\n\t"                                                                                   \
      "cmovbl %edi, %esi\n\t"                                                                                 \
      "cmovbl %edx, %edi\n\t"                                                                                 \
      "sbbl %ecx, %ecx\n\t"                                                                                   \
      "xorl %ecx, %eax\n\t"                                                                                   \
      "subl %ecx, %eax\n\t"                                                                                   \
      ".if " SUBTRACT "\n\t"                                                                                  \
      "andl $0x8000, %ecx\n\t"  /* L = b is negated */                                                        \
      "movl %ecx, 4(%esp)\n\t"                                                                                \
      ".endif\n\t"                                                                                            \
      /* The mask of different signs (EDX); d at most 63, and at least 2 for a difference. */                 \
      "movzwl 8(%esi), %edx\n\t"                                                                              \
      "xorw 8(%edi), %dx\n\t"                                                                                 \
      ".if " SUBTRACT "\n\t"                                                                                  \
      "xorl $0x8000, %edx\n\t"                                                                                \
      ".endif\n\t"                                                                                            \
      "shll $16, %edx\n\t"                                                                                    \
      "sarl $31, %edx\n\t"                                                                                    \
      "leal (%eax,%edx,2), %ecx\n\t"                                                                          \
      "cmpl $63, %eax\n\t"                                                                                    \
      "ja 90f\n\t"                                                                                            \
      "testl %ecx, %ecx\n\t"                                                                                  \
      "js 20f\n\t"                                                                                            \
      "movl %edx, (%esp)\n\t"                                                                                 \
      /* S shifted right by d: its words in EAX:EDI, the extension word in EDX. */                            \
      "movl %eax, %ecx\n\t"                                                                                   \
      "movl 4(%edi), %eax\n\t"                                                                                \
      "movl (%edi), %edi\n\t"                                                                                 \
      "xorl %edx, %edx\n\t"                                                                                   \
      "cmpl $32, %ecx\n\t"                                                                                    \
      "jae 5f\n\t"                                                                                            \
      "shrdl %cl, %edi, %edx\n\t"  /* a count of 0 leaves the extension 0 */                                  \
      "shrdl %cl, %eax, %edi\n\t"                                                                             \
      "shrl %cl, %eax\n"                                                                                      \
      "1:\n\t"                                                                                                \
      /* L + (S or ~S) + (0 or 1) over the three words; then ECX is 0, or 1 after the carry of a sum          \
         (a difference always carries out: L + ~S + 1 = L - S + 2^96). */                                     \
      "movl (%esp), %ecx\n\t"                                                                                 \
      "xorl %ecx, %edx\n\t"                                                                                   \
      "xorl %ecx, %edi\n\t"                                                                                   \
      "xorl %ecx, %eax\n\t"                                                                                   \
      "btl $31, %ecx\n\t"                                                                                     \
      "adcl $0, %edx\n\t"                                                                                     \
      "adcl (%esi), %edi\n\t"                                                                                 \
      "adcl 4(%esi), %eax\n\t"                                                                                \
      "adcl $0, %ecx\n\t"                                                                                     \
      "jnz 6f\n\t"                                                                                            \
      "testl %eax, %eax\n\t"                                                                                  \
      "jns 7f\n"                                                                                              \
      "2:\n\t"                                                                                                \
      /* Rounding; ECX is the change of L's exponent. */                                                      \
      "btl $0, %edi\n\t"                                                                                      \
      "adcl $0x7fffffff, %edx\n\t"                                                                            \
      "adcl $0, %edi\n\t"                                                                                     \
      "adcl $0, %eax\n\t"                                                                                     \
      "jc 8f\n"                                                                                               \
      "3:\n\t"                                                                                                \
      "movzwl 8(%esi), %edx\n\t"                                                                              \
      ".if " SUBTRACT "\n\t"                                                                                  \
      "xorw 4(%esp), %dx\n\t"                                                                                 \
      ".endif\n\t"                                                                                            \
      "addl %ecx, %edx\n"                                                                                     \
      "4:\n\t"                                                                                                \
      "movl 28(%esp), %esi\n\t"                                                                               \
      "movl %edi, (%esi)\n\t"                                                                                 \
      "movl %eax, 4(%esi)\n\t"                                                                                \
      "movw %dx, 8(%esi)\n\t"                                                                                 \
      "addl $8, %esp\n\t"                                                                                     \
      "popl %edi\n\t"                                                                                         \
      "popl %esi\n\t"                                                                                         \
      "ret\n"                                                                                                 \
      /* d from 32 to 63, shifted by k = d - 32 (the count the shifts take from CL): the extension word       \
         from both words, the OR of the bits below it in its lowest bit. */                                   \
      "5:\n\t"                                                                                                \
      "shrdl %cl, %edi, %edx\n\t"                                                                             \
      "negl %edx\n\t"                                                                                         \
      "sbbl %edx, %edx\n\t"                                                                                   \
      "andl $1, %edx\n\t"                                                                                     \
      "shrdl %cl, %eax, %edi\n\t"                                                                             \
      "orl %edi, %edx\n\t"                                                                                    \
      "shrl %cl, %eax\n\t"                                                                                    \
      "movl %eax, %edi\n\t"                                                                                   \
      "xorl %eax, %eax\n\t"                                                                                   \
      "jmp 1b\n"                                                                                              \
      /* A sum's carry: one place right, the bit shifted out of the extension kept in its lowest bit;         \
         infinity when L's exponent is 32766. */                                                              \
      "6:\n\t"                                                                                                \
      "stc\n\t"                                                                                               \
      "rcrl $1, %eax\n\t"                                                                                     \
      "rcrl $1, %edi\n\t"                                                                                     \
      "rcrl $1, %edx\n\t"                                                                                     \
      "jnc 61f\n\t"                                                                                           \
      "orl $1, %edx\n"                                                                                        \
      "61:\n\t"                                                                                               \
      "movzwl 8(%esi), %ecx\n\t"                                                                              \
      "andl $0x7fff, %ecx\n\t"                                                                                \
      "cmpl $0x7ffe, %ecx\n\t"                                                                                \
      "movl $1, %ecx\n\t"                                                                                     \
      "jne 2b\n\t"                                                                                            \
      "jmp 10f\n"                                                                                             \
      /* A difference below 2^63: one place left. */                                                          \
      "7:\n\t"                                                                                                \
      "addl %edx, %edx\n\t"                                                                                   \
      "adcl %edi, %edi\n\t"                                                                                   \
      "adcl %eax, %eax\n\t"                                                                                   \
      "decl %ecx\n\t"                                                                                         \
      "jmp 2b\n"                                                                                              \
      /* Rounding carried out of the significand: 2^63, the exponent one up, infinity at 32767. */            \
      "8:\n\t"                                                                                                \
      "movl $0x80000000, %eax\n\t"                                                                            \
      "incl %ecx\n\t"                                                                                         \
      "movzwl 8(%esi), %edx\n\t"                                                                              \
      "andl $0x7fff, %edx\n\t"                                                                                \
      "addl %ecx, %edx\n\t"                                                                                   \
      "cmpl $0x7fff, %edx\n\t"                                                                                \
      "jb 3b\n"                                                                                               \
      "10:\n\t"                                                                                               \
      "movl $0x80000000, %eax\n\t"                                                                            \
      "xorl %edi, %edi\n\t"                                                                                   \
      "movzwl 8(%esi), %edx\n\t"                                                                              \
      ".if " SUBTRACT "\n\t"                                                                                  \
      "xorw 4(%esp), %dx\n\t"                                                                                 \
      ".endif\n\t"                                                                                            \
      "orl $0x7fff, %edx\n\t"                                                                                 \
      "jmp 4b\n"                                                                                              \
      /* A difference with d of 0 or 1 (EAX), which may cancel: L - (S >> d) exactly, over the two words and\
         the extension word (the one bit a d of 1 shifts out); negated with the sign turned when S was the  \
         larger (d of 0); then normalised. With d of 0 nothing is shifted out, with d of 1 the extension bit\
         returns into the significand whenever a place cancels: the result is exact, unless no place cancels\
         and that bit is left below it (a rounding), it is zero, or its exponent falls below 1; those three \
         take the general path. */                                                                          \
      "20:\n\t"                                                                                             \
      "movl %eax, %ecx\n\t"                                                                                 \
      "movl 4(%edi), %eax\n\t"                                                                              \
      "movl (%edi), %edi\n\t"                                                                               \
      "xorl %edx, %edx\n\t"                                                                                 \
      "shrdl %cl, %edi, %edx\n\t"                                                                           \
      "shrdl %cl, %eax, %edi\n\t"                                                                           \
      "shrl %cl, %eax\n\t"                                                                                  \
      "negl %edx\n\t"                                                                                       \
      "movl (%esi), %ecx\n\t"                                                                               \
      "sbbl %edi, %ecx\n\t"                                                                                 \
      "movl 4(%esi), %edi\n\t"                                                                              \
      "sbbl %eax, %edi\n\t"                                                                                 \
      "movl %edi, %eax\n\t"                                                                                 \
      "movl %ecx, %edi\n\t"                                                                                 \
      "sbbl %ecx, %ecx\n\t"  /* all ones when L - S borrowed: S was the larger */                           \
      "xorl %ecx, %edx\n\t"                                                                                 \
      "xorl %ecx, %edi\n\t"                                                                                 \
      "xorl %ecx, %eax\n\t"                                                                                 \
      "subl %ecx, %edx\n\t"                                                                                 \
      "sbbl %ecx, %edi\n\t"                                                                                 \
      "sbbl %ecx, %eax\n\t"                                                                                 \
      "andl $0x8000, %ecx\n\t"                                                                              \
      "movl %ecx, (%esp)\n\t"  /* the sign turn */                                                          \
      "testl %eax, %eax\n\t"                                                                                \
      "jnz 21f\n\t"                                                                                         \
      "testl %edi, %edi\n\t"                                                                                \
      "jz 90f\n\t"                                                                                          \
      "movl %edi, %eax\n\t"  /* the upper word cancelled: the words one place up */                         \
      "movl %edx, %edi\n\t"                                                                                 \
      "xorl %edx, %edx\n\t"                                                                                 \
      "bsrl %eax, %ecx\n\t"                                                                                 \
      "xorl $31, %ecx\n\t"                                                                                  \
      "shldl %cl, %edi, %eax\n\t"                                                                           \
      "shldl %cl, %edx, %edi\n\t"                                                                           \
      "addl $32, %ecx\n\t"                                                                                  \
      "jmp 22f\n"                                                                                           \
      "21:\n\t"                                                                                             \
      "bsrl %eax, %ecx\n\t"                                                                                 \
      "xorl $31, %ecx\n\t"                                                                                  \
      "shldl %cl, %edi, %eax\n\t"                                                                           \
      "shldl %cl, %edx, %edi\n\t"                                                                           \
      "shll %cl, %edx\n"                                                                                    \
      "22:\n\t"                                                                                             \
      "testl %edx, %edx\n\t"                                                                                \
      "jnz 90f\n\t"                                                                                         \
      /* The sign and exponent word: L's, its sign turned as above (and for a subtraction whose L is b),    \
         its exponent less the places of normalisation (ECX), which must leave it at least 1. */            \
      "movzwl 8(%esi), %edx\n\t"                                                                            \
      ".if " SUBTRACT "\n\t"                                                                                \
      "xorw 4(%esp), %dx\n\t"                                                                               \
      ".endif\n\t"                                                                                          \
      "xorl (%esp), %edx\n\t"                                                                               \
      "movl %edx, 4(%esp)\n\t"                                                                              \
      "andl $0x7fff, %edx\n\t"                                                                              \
      "cmpl %ecx, %edx\n\t"                                                                                 \
      "jbe 90f\n\t"                                                                                         \
      "movl 4(%esp), %edx\n\t"                                                                              \
      "subl %ecx, %edx\n\t"                                                                                 \
      "jmp 4b\n"                                                                                            \
      "90:\n\t"                                                                                               \
      "addl $8, %esp\n\t"                                                                                     \
      "popl %edi\n\t"                                                                                         \
      "popl %esi\n\t"                                                                                         \
      "jmp " GENERAL)

__attribute__((naked, noinline)) void AddEntry(const ExtendedReal *, const ExtendedReal *, ExtendedReal *) {
  NUMERICS_EXT80_ADD_ENTRY("0", "numerics_ext80_add_general");
}
__attribute__((naked, noinline)) void SubtractEntry(const ExtendedReal *, const ExtendedReal *, ExtendedReal *) {
  NUMERICS_EXT80_ADD_ENTRY("1", "numerics_ext80_subtract_general");
}
#undef NUMERICS_EXT80_ADD_ENTRY

// Multiplication of two normal operands: the 128-bit product from four 32 x 32 -> 64-bit products, its
// top 64 bits rounded on the rest (the word below them with the lowest one as its sticky bit), as on
// x86_64 without the operand normalisation. Written out like the addition's entry: ESI, EDI, EBX and
// three words of scratch (the lowest and highest columns of the product, the exponent). A result
// outside the normal range goes to the general path, like any operand that is not normal.
__attribute__((naked, noinline)) void MultiplyEntry(const ExtendedReal *, const ExtendedReal *, ExtendedReal *) {
  __asm__(
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "pushl %ebx\n\t"
      "subl $12, %esp\n\t"
      // Both integer bits set, both exponent fields from 1 to 32766; the exponent of a product that
      // has bit 127 set.
      "movl 28(%esp), %esi\n\t"
      "movl 32(%esp), %edi\n\t"
      NUMERICS_EXT80_BOTH_NORMAL
      "leal -16382(%eax,%edx), %eax\n\t"
      "movl %eax, 8(%esp)\n\t"
      // The columns w3 (EDI), w2 (EBX), w1 (ECX) and w0 (scratch) of the product.
      "movl (%esi), %eax\n\t"
      "mull (%edi)\n\t"
      "movl %eax, (%esp)\n\t"
      "movl %edx, %ecx\n\t"
      "movl 4(%esi), %eax\n\t"
      "mull 4(%edi)\n\t"
      "movl %eax, %ebx\n\t"
      "movl %edx, 4(%esp)\n\t"
      "movl (%esi), %eax\n\t"
      "mull 4(%edi)\n\t"
      "addl %eax, %ecx\n\t"
      "adcl %edx, %ebx\n\t"
      "adcl $0, 4(%esp)\n\t"
      "movl 4(%esi), %eax\n\t"
      "mull (%edi)\n\t"
      "addl %eax, %ecx\n\t"
      "adcl %edx, %ebx\n\t"
      "movl 4(%esp), %edi\n\t"
      "adcl $0, %edi\n\t"
      // w0 as the sticky bit of w1; bit 127 clear: one place left; the exponent in EDX.
      "xorl %eax, %eax\n\t"
      "cmpl %eax, (%esp)\n\t"
      "setne %al\n\t"
      "orl %eax, %ecx\n\t"
      "movl 8(%esp), %edx\n\t"
      "testl %edi, %edi\n\t"
      "js 1f\n\t"
      "addl %ecx, %ecx\n\t"
      "adcl %ebx, %ebx\n\t"
      "adcl %edi, %edi\n\t"
      "decl %edx\n"
      "1:\n\t"
      // Rounding, as in the addition; then the exponent must be from 1 to 32766.
      "btl $0, %ebx\n\t"
      "adcl $0x7fffffff, %ecx\n\t"
      "adcl $0, %ebx\n\t"
      "adcl $0, %edi\n\t"
      "jc 5f\n"
      "2:\n\t"
      "leal -1(%edx), %ecx\n\t"
      "cmpl $0x7ffd, %ecx\n\t"
      "ja 90f\n\t"
      "movl 28(%esp), %esi\n\t"
      "movzwl 8(%esi), %eax\n\t"
      "movl 32(%esp), %esi\n\t"
      "xorw 8(%esi), %ax\n\t"
      "andl $0x8000, %eax\n\t"
      "orl %edx, %eax\n\t"
      "movl 36(%esp), %esi\n\t"
      "movl %ebx, (%esi)\n\t"
      "movl %edi, 4(%esi)\n\t"
      "movw %ax, 8(%esi)\n\t"
      "addl $12, %esp\n\t"
      "popl %ebx\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "ret\n"
      // Rounding carried out of the significand: 2^63, the exponent one up.
      "5:\n\t"
      "movl $0x80000000, %edi\n\t"
      "incl %edx\n\t"
      "jmp 2b\n"
      "90:\n\t"
      "addl $12, %esp\n\t"
      "popl %ebx\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "jmp numerics_ext80_multiply_general");
}

// The quotient floor(m(a) x 2^64 / m(b)) as two digits of a long division in base 2^32; when m(a) >=
// m(b) it has 65 bits and is developed shifted right one place (floor(m(a) x 2^63 / m(b))), the exponent
// raised by one. Written by hand, like the addition. Each digit: a 64 / 32-bit division of the partial
// remainder by the divisor's high word gives a trial digit at most two too large; the partial
// remainder formed with it from the full divisor is corrected by adding the divisor back while it is
// below zero, once under a mask (often needed), a second time by a branch (rarely). A partial
// remainder whose high word equals the divisor's (the trial digit would not fit in 32 bits, once in
// about 2^32 random pairs) and a quotient outside the normal range go to `general`, as does any
// operand that is not normal.
//
// Written out like the addition's entry: ESI, EDI and four words of scratch (the divisor's words, which
// DIVL and MULL take from memory, the first digit, the result's sign and exponent). The result is
// written after the last read of the operands.
__attribute__((naked, noinline)) void DivideEntry(const ExtendedReal *, const ExtendedReal *, ExtendedReal *) {
  __asm__(
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "subl $16, %esp\n\t"

      // Both integer bits set, both exponent fields from 1 to 32766.
      "movl 28(%esp), %esi\n\t"
      "movl 32(%esp), %edi\n\t"
      NUMERICS_EXT80_BOTH_NORMAL
      "subl %edx, %eax\n\t"
      // The divisor's words; whether m(a) >= m(b) (ECX = 1) or not (0); the exponent, in range.
      "movl (%edi), %ecx\n\t"
      "movl %ecx, (%esp)\n\t"
      "movl 4(%edi), %edx\n\t"
      "movl %edx, 4(%esp)\n\t"
      "movl (%esi), %ecx\n\t"
      "cmpl (%esp), %ecx\n\t"
      "movl 4(%esi), %ecx\n\t"
      "sbbl %edx, %ecx\n\t"
      "sbbl %ecx, %ecx\n\t"
      "leal 16383(%eax,%ecx), %eax\n\t"
      "incl %ecx\n\t"
      "leal -1(%eax), %edx\n\t"
      "cmpl $0x7ffd, %edx\n\t"
      "ja 90f\n\t"
      "movzwl 8(%esi), %edx\n\t"
      "xorw 8(%edi), %dx\n\t"
      "andl $0x8000, %edx\n\t"
      "orl %eax, %edx\n\t"
      "movl %edx, 12(%esp)\n\t"
      // The dividend shifted right by ECX places: the partial remainder EDX:EAX, the next word EDI.
      "movl 4(%esi), %edx\n\t"
      "movl (%esi), %eax\n\t"
      "xorl %edi, %edi\n\t"
      "shrdl %cl, %eax, %edi\n\t"
      "shrdl %cl, %edx, %eax\n\t"
      "shrl %cl, %edx\n\t"
      "cmpl 4(%esp), %edx\n\t"
      "jae 90f\n\t"
      // The first digit (ECX), the partial remainder ESI:EDI.
      "divl 4(%esp)\n\t"
      "movl %eax, %ecx\n\t"
      "movl %edx, %esi\n\t"
      "mull (%esp)\n\t"
      "subl %eax, %edi\n\t"
      "sbbl %edx, %esi\n\t"
      "sbbl %eax, %eax\n\t"
      "addl %eax, %ecx\n\t"
      "movl (%esp), %edx\n\t"
      "andl %eax, %edx\n\t"
      "andl 4(%esp), %eax\n\t"
      "addl %edx, %edi\n\t"
      "adcl %eax, %esi\n\t"
      "jc 1f\n\t"
      "testl %eax, %eax\n\t"
      "jnz 5f\n"
      "1:\n\t"
      "movl %ecx, 8(%esp)\n\t"
      "cmpl 4(%esp), %esi\n\t"
      "jae 90f\n\t"
      // The second digit (ECX); only whether its partial remainder is below zero matters.
      "movl %esi, %edx\n\t"
      "movl %edi, %eax\n\t"
      "divl 4(%esp)\n\t"
      "movl %eax, %ecx\n\t"
      "movl %edx, %esi\n\t"
      "mull (%esp)\n\t"
      "negl %eax\n\t"
      "sbbl %edx, %esi\n\t"
      "sbbl %edx, %edx\n\t"
      "addl %edx, %ecx\n\t"
      "movl (%esp), %edi\n\t"
      "andl %edx, %edi\n\t"
      "andl 4(%esp), %edx\n\t"
      "addl %edi, %eax\n\t"
      "adcl %edx, %esi\n\t"
      "jc 2f\n\t"
      "testl %edx, %edx\n\t"
      "jnz 6f\n"
      "2:\n\t"
      "movl 36(%esp), %esi\n\t"
      "movl %ecx, (%esi)\n\t"
      "movl 8(%esp), %eax\n\t"
      "movl %eax, 4(%esi)\n\t"
      "movl 12(%esp), %eax\n\t"
      "movw %ax, 8(%esi)\n\t"
      "addl $16, %esp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "ret\n"
      // A first digit still too large: one less, the divisor added back once more.
      "5:\n\t"
      "decl %ecx\n\t"
      "addl (%esp), %edi\n\t"
      "adcl 4(%esp), %esi\n\t"
      "jmp 1b\n"
      "6:\n\t"
      "decl %ecx\n\t"
      "jmp 2b\n"
      "90:\n\t"
      "addl $16, %esp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "jmp numerics_ext80_divide_general");
}

}  // namespace numerics::ext80
