#!/usr/bin/env bash
# Benchmarks of the recognition service wordcapture-ocrd, whole-program:
#
#  1. latency: one recognition through the service (signed HTTP request, the
#     models already loaded) against the `tesseract` command on the same
#     picture with the same languages and settings, alternating, in one run;
#  2. throughput: two clients at once against one client;
#  3. accuracy: character error rate on lines of English and Chinese text
#     (bench/ocrd_lines_*.txt) that this script draws with vips at three sizes.
#
# Usage: bench/ocrd_bench.sh [BUILD_DIR]   (default build/release; the
# service is built there if needed). Needs vips, tesseract, curl, openssl and
# python3 (scripts/bootstrap installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
rounds=${OCRD_BENCH_ROUNDS:-7}
requests=${OCRD_BENCH_REQUESTS:-6}
pairs=${OCRD_BENCH_PAIRS:-5}
languages="chi_sim+eng"
# The service's own engine settings, given to the command as well.
tesseract_options=(--psm 4 -c textord_use_cjk_fp_model=1)

if [ ! -x "$build/service/wordcapture-ocrd" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWC_BUILD_TESTS=OFF -DWC_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target wordcapture-ocrd >&2
fi
ocrd="$build/service/wordcapture-ocrd"

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill -TERM "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- the service, with a key pair of its own --------------------------------
id=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
secret=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && printf '{"keys": [{"access_key_id": "%s", "secret_access_key": "%s"}]}\n' "$id" "$secret" > "$work/keys.json")
"$ocrd" --listen 127.0.0.1:0 --keys "$work/keys.json" --languages "$languages" --workers 2 --queue 8 \
  > "$work/address" 2> "$work/ocrd.log" &
service_pid=$!
for _ in $(seq 600); do [ -s "$work/address" ] && break; sleep 0.1; done
address=$(head -n 1 "$work/address")
host_name=${address%:*}

hmac() { openssl dgst -sha256 -hmac "$1" | sed 's/^.*= //'; }

# Writes the signed request for a picture: a body file and a header file for
# curl. The signature is valid for 30 minutes, so it is made once per picture.
prepare_request() { # PICTURE OUT_PREFIX
  local ts prefix key sig
  ts=$(date -u +%Y-%m-%dT%H:%M:%SZ)
  prefix="bce-auth-v1/$id/$ts/1800"
  key=$(printf '%s' "$prefix" | hmac "$secret")
  sig=$(printf 'POST\n/api/v1/ocr/general\n\nhost:%s' "$host_name" | hmac "$key")
  { printf 'image='; base64 -w0 "$1" | sed 's/+/%2B/g; s/\//%2F/g; s/=/%3D/g'; } > "$2.body"
  printf 'accept: */*\nx-bce-date: %s\ncontent-type: application/x-www-form-urlencoded;\nauthorization: %s/host/%s\n' \
    "$ts" "$prefix" "$sig" > "$2.headers"
}

# One request; prints the seconds it took, the answer goes to OUT.
post() { # PREFIX OUT
  curl -s -o "$2" -w '%{time_total}\n' -H @"$1.headers" --data-binary @"$1.body" "http://$address/api/v1/ocr/general"
}

words_of() { # ANSWER_FILE: the recognised lines joined by a space
  python3 -c 'import json,sys; a=json.load(open(sys.argv[1])); print(" ".join(l.get("words","") for l in a.get("words_result",[])))' "$1"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

render() { # TEXT FONT PIXELS OUT.jpg: black text on white with a margin
  vips text "$work/ink.png" "$1" --font "$2 ${3}px" --dpi 72 --width 1800
  vips invert "$work/ink.png" "$work/inv.png"
  local w h
  w=$(vipsheader -f width "$work/inv.png"); h=$(vipsheader -f height "$work/inv.png")
  vips embed "$work/inv.png" "$work/page.png" 48 48 $((w + 96)) $((h + 96)) --extend white
  vips copy "$work/page.png" "$4[Q=95]"
}

echo "## wordcapture-ocrd benchmarks ($(date -u +%Y-%m-%dT%H:%MZ), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg))"

# --- 1. latency ---------------------------------------------------------------
# Two pictures: a short note of eight lines, and a full page of forty lines
# 2048 pixels wide, the width the application sends a photo at.
page_text="$(sed -n 1,4p "$root/bench/ocrd_lines_zh.txt")
$(sed -n 1,4p "$root/bench/ocrd_lines_en.txt")"
render "$page_text" "Noto Sans CJK SC" 32 "$work/page.jpg"
full_text="$(cat "$root/bench/ocrd_lines_zh.txt" "$root/bench/ocrd_lines_en.txt")"
vips text "$work/ink.png" "$full_text" --font "Noto Sans CJK SC 36px" --dpi 72 --width 1900
vips invert "$work/ink.png" "$work/inv.png"
vips embed "$work/inv.png" "$work/full.png" 74 74 2048 $(( $(vipsheader -f height "$work/inv.png") + 148 )) --extend white
vips copy "$work/full.png" "$work/full.jpg[Q=95]"

echo
echo "### 1. One recognition ($languages), median of $rounds, the three alternated"
echo "| picture | service (HTTP request, models loaded) | tesseract command | ratio | tesseract command, OMP_THREAD_LIMIT=1 | ratio |"
echo "|---|---|---|---|---|---|"
for name in page full; do
  picture="$work/$name.jpg"
  prepare_request "$picture" "$work/$name"
  post "$work/$name" "$work/warm.json" >/dev/null
  : > "$work/service.times"; : > "$work/command.times"; : > "$work/command1.times"
  for _ in $(seq "$rounds"); do
    post "$work/$name" "$work/$name.json" >> "$work/service.times"
    /usr/bin/time -f '%e' -o "$work/t" tesseract "$picture" - -l "$languages" "${tesseract_options[@]}" >/dev/null 2>&1
    cat "$work/t" >> "$work/command.times"
    OMP_THREAD_LIMIT=1 /usr/bin/time -f '%e' -o "$work/t" tesseract "$picture" - -l "$languages" "${tesseract_options[@]}" >/dev/null 2>&1
    cat "$work/t" >> "$work/command1.times"
  done
  awk -v w="$(vipsheader -f width "$picture")" -v h="$(vipsheader -f height "$picture")" \
      -v lines="$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["words_result"]))' "$work/$name.json")" \
      -v s="$(median < "$work/service.times")" -v c="$(median < "$work/command.times")" -v c1="$(median < "$work/command1.times")" \
      'BEGIN {printf "| %d x %d JPEG, %d lines read | %.3f s | %.2f s | **%.2f** | %.2f s | **%.2f** |\n", w, h, lines, s, c, s / c, c1, s / c1}'
done
echo "The service read the short note as: $(words_of "$work/page.json")"

# --- 2. throughput -------------------------------------------------------------
# Pairs of runs, one client then two at once, alternated so that both meet the
# same load of the machine; the ratio is taken within each pair.
client() { # N OUT_DIR
  for i in $(seq "$1"); do post "$work/page" "$2/answer-$i.json" >/dev/null; done
}
service_cpu() { # seconds of CPU the service has used so far
  awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$service_pid/stat"
}
now() { date +%s.%N; }
mkdir -p "$work/one" "$work/two-a" "$work/two-b"
: > "$work/pairs"
for _ in $(seq "$pairs"); do
  c0=$(service_cpu); t0=$(now)
  client "$requests" "$work/one"
  t1=$(now); c1=$(service_cpu)
  client "$requests" "$work/two-a" & a=$!
  client "$requests" "$work/two-b" & b=$!
  wait "$a" "$b"
  t2=$(now); c2=$(service_cpu)
  echo "$t0 $t1 $t2 $c0 $c1 $c2 $(cut -d' ' -f1 /proc/loadavg)" >> "$work/pairs"
done
echo
echo "### 2. Throughput (service with 2 engines, $pairs pairs of runs, $requests requests per client)"
awk -v n="$requests" '
  BEGIN { print "| pair | one client, requests/s | two clients, requests/s | ratio | processors the service used, one client | the same, two clients | load average |"
          print "|---|---|---|---|---|---|---|" }
  { one = $2 - $1; two = $3 - $2; r1 = n / one; r2 = 2 * n / two
    printf "| %d | %.2f | %.2f | %.2f | %.2f | %.2f | %s |\n", NR, r1, r2, r2 / r1, ($5 - $4) / one, ($6 - $5) / two, $7 }' "$work/pairs"
awk -v n="$requests" '{ print (2 * n / ($3 - $2)) / (n / ($2 - $1)) }' "$work/pairs" > "$work/ratios"
printf 'Two clients: median %.2f x the throughput of one (best %.2f).\n' "$(median < "$work/ratios")" "$(sort -g "$work/ratios" | tail -n 1)"

# --- 3. accuracy ----------------------------------------------------------------
: > "$work/accuracy.tsv"
mkdir -p "$work/lines"
for language in en zh; do
  font="DejaVu Sans"; [ "$language" = zh ] && font="Noto Sans CJK SC"
  n=0
  while IFS= read -r line; do
    for pixels in 24 36 48; do
      n=$((n + 1))
      picture="$work/lines/$language-$n.jpg"
      render "$line" "$font" "$pixels" "$picture"
      prepare_request "$picture" "$work/lines/$language-$n"
      post "$work/lines/$language-$n" "$work/lines/$language-$n.json" >/dev/null
      printf '%s\t%s\t%s\n' "$language" "$line" "$(words_of "$work/lines/$language-$n.json")" >> "$work/accuracy.tsv"
    done
  done < "$root/bench/ocrd_lines_$language.txt"
done
echo
echo "### 3. Character error rate (each line of bench/ocrd_lines_*.txt drawn at 24, 36 and 48 pixels, one JPEG per line)"
python3 "$root/bench/ocrd_cer.py" "$work/accuracy.tsv"
