#!/usr/bin/env bash
# Lists the symbols that the Orvane core library needs from outside and fails on any that is
# not in its allow-list: the core may call only a subset of the C library, the C++ run-time
# support that the compiler itself emits, the Orvane host interface (Host*, FreeIfNotNull) and
# the few frontend functions it is allowed (png_save_bitmap).  Anything else (file, clock or
# operating-system calls) means a platform call crept into the core.
# Usage: tools/check-core-symbols.sh NM LIBRARY [ALLOW_LIST]
set -u
nm=${1:?usage: check-core-symbols.sh NM LIBRARY [ALLOW_LIST]}
lib=${2:?usage: check-core-symbols.sh NM LIBRARY [ALLOW_LIST]}
allow=${3:-$(dirname "$0")/core-symbols.allow}
[ -f "$lib" ] || { echo "check-core-symbols: no library $lib" >&2; exit 2; }
[ -f "$allow" ] || { echo "check-core-symbols: no allow-list $allow" >&2; exit 2; }

# Names only: demangled, argument lists and import prefixes dropped.
names() { sed -e 's/^__imp_//' -e 's/(.*$//' -e 's/ \[.*$//' | sort -u; }
defined=$("$nm" -C --defined-only "$lib" 2>/dev/null | awk 'NF >= 3 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | names)
undefined=$("$nm" -C -u "$lib" 2>/dev/null | awk '$1 == "U" { $1 = ""; sub(/^ /, ""); print }' | names)
needed=$(comm -23 <(printf '%s\n' "$undefined") <(printf '%s\n' "$defined") | sed '/^$/d')
patterns=$(grep -v -e '^#' -e '^[[:space:]]*$' "$allow")

echo "[symbols] $(printf '%s\n' "$needed" | sed '/^$/d' | wc -l) symbols needed from outside $(basename "$lib")"
bad=$(printf '%s\n' "$needed" | grep -v -x -E -f <(printf '%s\n' "$patterns") || true)
if [ -n "$bad" ]; then
  echo "[symbols] not allowed in the core:"
  printf '  %s\n' $bad
  exit 1
fi
printf '%s\n' "$needed" | sed 's/^/  /'
echo "[symbols] all allowed"
