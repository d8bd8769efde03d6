#!/usr/bin/env bash
# trevlin-fuzzy --rank next to fzf --filter (one thread) on the same million window lines.
#
# Generates a reproducible corpus of realistic "appName<TAB>title" lines (ASCII and non-ASCII,
# bench/make_window_corpus.py), then for each query runs both programs alternately, RUNS times
# each, and prints the median CPU seconds (user + system) of each, the ratio fzf / trevlin (above
# 1: trevlin is faster), the lines each printed and the median peak resident memory of each.
# CPU time rather than wall time, because the machine may be shared.
#
# usage: bench/fzf_side_by_side.sh [TOOL] [LINES] [RUNS]
#   TOOL   path of trevlin-fuzzy (default build/dev/tools/trevlin-fuzzy/trevlin-fuzzy)
#   LINES  corpus size (default 1000000); RUNS per program and query (default 5)
# Needs fzf and GNU time (/usr/bin/time).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build/dev/tools/trevlin-fuzzy/trevlin-fuzzy}
lines=${2:-1000000}
runs=${3:-5}
queries=("s" "sa" "term" "termnal" "mail inbox" "github pull" "caf\u00e9" "z\u00fcrich" \
         "\u043e\u0442\u0447\u0451\u0442" "visual studio code" "xyzzy")

command -v fzf >/dev/null || { echo "fzf is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is not installed" >&2; exit 1; }
[ -x "$tool" ] || { echo "no trevlin-fuzzy at $tool (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus.tsv
python3 "$here/make_window_corpus.py" "$lines" > "$corpus"
echo "corpus: $lines lines, $(wc -c < "$corpus") bytes, $(LC_ALL=C grep -c -P '[\x80-\xff]' "$corpus") with non-ASCII text"
echo "load: $(uptime)"

# Runs one program; prints "cpu-seconds peak-kilobytes output-lines".
measure() {
    local out=$work/out stats=$work/stats
    # fzf exits with 1 when nothing matches; that is a result, not a failure.
    /usr/bin/time -o "$stats" -f "%U %S %M" "$@" < "$corpus" > "$out" || true
    # GNU time puts a "Command exited with non-zero status" line before the figures.
    read -r user system peak < <(tail -n 1 "$stats")
    echo "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak $(wc -l < "$out")"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-22s %10s %10s %7s %9s %9s %10s %10s\n' query trevlin-s fzf-s ratio t-lines f-lines t-peak-MB f-peak-MB
for escaped in "${queries[@]}"; do
    query=$(printf "$escaped")
    : > "$work/t" ; : > "$work/f"
    for ((r = 0; r < runs; r++)); do
        # Alternate which goes first, so that neither always meets a warmer cache.
        if ((r % 2 == 0)); then
            measure "$tool" --rank "$query" >> "$work/t"
            measure env GOMAXPROCS=1 fzf --filter "$query" >> "$work/f"
        else
            measure env GOMAXPROCS=1 fzf --filter "$query" >> "$work/f"
            measure "$tool" --rank "$query" >> "$work/t"
        fi
    done
    tcpu=$(cut -d' ' -f1 "$work/t" | median); fcpu=$(cut -d' ' -f1 "$work/f" | median)
    tpeak=$(cut -d' ' -f2 "$work/t" | median); fpeak=$(cut -d' ' -f2 "$work/f" | median)
    tlines=$(cut -d' ' -f3 "$work/t" | head -1); flines=$(cut -d' ' -f3 "$work/f" | head -1)
    ratio=$(awk -v t="$tcpu" -v f="$fcpu" 'BEGIN { print f / (t > 0 ? t : 0.001) }')
    printf '%-22s %10.3f %10.3f %6.2fx %9d %9d %10.1f %10.1f\n' "$query" "$tcpu" "$fcpu" \
        "$ratio" "$tlines" "$flines" "$(awk -v p="$tpeak" 'BEGIN { print p / 1024 }')" \
        "$(awk -v p="$fpeak" 'BEGIN { print p / 1024 }')"
done
