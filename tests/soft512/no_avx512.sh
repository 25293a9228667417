#!/bin/sh
# no_avx512.sh OBJDUMP PROGRAM: fails, printing them, if the program holds an
# AVX-512 instruction: an EVEX prefix (0x62) first, a zmm or a mask register.
# The soft512 build must run the kernel's logic without any.
"$1" -d "$2" | awk -F'\t' '
  NF >= 3 { ++seen }
  NF >= 3 && ($2 ~ /^(67 )?62 / || $3 ~ /zmm|%k[0-7]|\{evex\}/) { print; found = 1 }
  END { if (seen == 0) { print "no instructions found"; exit 2 } exit found }'
