#!/usr/bin/env bash
# Fuzzes the formula parser and evaluation with libFuzzer (clang), AddressSanitizer and
# UndefinedBehaviorSanitizer for a while; not part of CI. Usage: scripts/fuzz-formula.sh
# [seconds, default 120]. Failing inputs are left in build-fuzz/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${VESKOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
mkdir -p "$out/formula-corpus"
printf '\x00SUM(A1:C3, 2.5) * -2^2' >"$out/formula-corpus/sum"
printf '\x00ROUND(AVERAGE(A1,B2,C1)*3)+IF(A1>2,"yes",B1 DIV 0)' >"$out/formula-corpus/lab"
printf '\x01SUM(1,5; 2)/0 - @A1:A9 MOD ROW()' >"$out/formula-corpus/russian"
printf '\x00((1+2)*STDEV(A1 : B4; "x")) SHL 40 <> PI' >"$out/formula-corpus/mixed"
"$root/scripts/fuzz-build.sh" formula_fuzz
cd "$out"
tests/fuzz/formula_fuzz -max_total_time="${1:-120}" -max_len=4096 -timeout=10 formula-corpus
