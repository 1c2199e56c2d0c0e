#!/usr/bin/env bash
# Fetches per second of a small page, and of an 8 MiB file (where the copies of the body
# count, not the connection), from a loopback nginx, over http and over https: our
# HttpClient (bench program fetch_bench) against curl fetching the same page the same number
# of times in one process. Both open a new connection for every fetch (curl is told
# "Connection: close") and, over https, make a full handshake each time (curl is told not
# to resume sessions, which our client never does). The https server's certificate comes
# from a test authority made here with the openssl command and trusted by both through
# SSL_CERT_FILE / --cacert for this run only.
#   bench/fetch_vs_curl.sh [build-dir] [count]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
count=${2:-2000}
bench="$build/bench/fetch_bench"
nginx=/usr/sbin/nginx

[[ -x "$bench" ]] || { echo "build the fetch_bench target in $build first" >&2; exit 2; }
[[ -x "$nginx" ]] || { echo "nginx is not installed" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 2; }
command -v openssl >/dev/null || { echo "openssl is not installed" >&2; exit 2; }
(( count > 0 && count <= 100000 )) || { echo "count must be 1..100000" >&2; exit 2; }

work="$build/bench/fetch-vs-curl"
rm -rf "$work"
mkdir -p "$work/root" "$work/tmp"
printf '<html><head><title>small</title></head><body><p>%s</p></body></html>\n' \
    "$(head -c 600 /dev/zero | tr '\0' 'x')" > "$work/root/small.html"
head -c $((8 << 20)) /dev/urandom > "$work/root/large.bin"
chmod -R a+rX "$work"

# The test authority and the server's certificate for 127.0.0.1.
key="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $key -keyout "$work/ca.key" -out "$work/ca.crt" -subj /CN=bench-ca \
    -days 1 2>/dev/null
openssl req $key -keyout "$work/server.key" -out "$work/server.csr" -subj /CN=127.0.0.1 \
    2>/dev/null
echo "subjectAltName=IP:127.0.0.1" > "$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.crt" -CAkey "$work/ca.key" \
    -CAcreateserial -CAserial "$work/ca.srl" -out "$work/server.crt" -days 1 \
    -extfile "$work/server.ext" 2>/dev/null

nginx_pid=
cleanup() {
    if [[ -n "$nginx_pid" ]]; then
        kill -TERM "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# A port nginx may take; a clash makes nginx exit and the next candidate is tried.
free_port() {
    echo $((20000 + RANDOM % 40000))
}

start_nginx() {
    local port=$1
    {
        echo "daemon off; master_process on; worker_processes 1;"
        echo "pid $work/nginx.pid; error_log $work/error.log warn;"
        [[ $(id -u) -eq 0 ]] && echo "user root;"
        echo "events { worker_connections 1024; }"
        echo "http {"
        echo "  access_log off;"
        for t in client_body proxy fastcgi uwsgi scgi; do echo "  ${t}_temp_path $work/tmp/$t;"; done
        echo "  types { text/html html; }"
        echo "  server { listen 127.0.0.1:$port; root $work/root; }"
        echo "  server { listen 127.0.0.1:$((port + 1)) ssl; root $work/root;"
        echo "    ssl_certificate $work/server.crt; ssl_certificate_key $work/server.key; }"
        echo "}"
    } > "$work/nginx.conf"
    "$nginx" -p "$work/" -c "$work/nginx.conf" -e "$work/error.log" &
    nginx_pid=$!
    for _ in $(seq 1 200); do
        if curl -s -o /dev/null "http://127.0.0.1:$port/small.html"; then
            return 0
        fi
        kill -0 "$nginx_pid" 2>/dev/null || break
        sleep 0.05
    done
    cleanup
    nginx_pid=
    return 1
}

port=
for _ in 1 2 3 4 5; do
    candidate=$(free_port)
    if start_nginx "$candidate"; then
        port=$candidate
        break
    fi
done
[[ -n "$port" ]] || { echo "nginx did not start:" >&2; cat "$work/error.log" >&2; exit 1; }
# Prints "ours theirs" in fetches per second for one URL.
measure() {
    local url=$1 count=$2 ours theirs start end
    ours=$(SSL_CERT_FILE="$work/ca.crt" "$bench" --url="$url" --count="$count" \
               --benchmark_format=json |
           sed -n 's/.*"items_per_second": *\([0-9.e+]*\).*/\1/p' | awk '{ printf "%.0f", $1 }')
    [[ -n "$ours" ]] || { echo "fetch_bench failed for $url" >&2; exit 1; }
    {
        echo 'silent'
        echo 'no-sessionid'
        echo "cacert = \"$work/ca.crt\""
        echo 'header = "Connection: close"'
        for _ in $(seq 1 "$count"); do
            echo "url = \"$url\""
            echo 'output = "/dev/null"'
        done
    } > "$work/curl.cfg"
    start=$(date +%s%N)
    curl -K "$work/curl.cfg"
    end=$(date +%s%N)
    theirs=$(awk -v n="$count" -v ns=$((end - start)) 'BEGIN { printf "%.0f", n / (ns / 1e9) }')
    echo "$ours $theirs"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# One line for a file over http and over https, each fetched n times.
report() {
    local file=$1 n=$2 ours theirs
    echo "$file: $(stat -c %s "$work/root/$file") bytes, $n fetches each, new connection per fetch"
    read -r ours theirs < <(measure "http://127.0.0.1:$port/$file" "$n")
    echo "http   HttpClient::fetch: $ours fetches/s  curl: $theirs fetches/s" \
         " ours/curl: $(ratio "$ours" "$theirs")"
    read -r ours theirs < <(measure "https://127.0.0.1:$((port + 1))/$file" "$n")
    echo "https  HttpClient::fetch: $ours fetches/s  curl: $theirs fetches/s" \
         " ours/curl: $(ratio "$ours" "$theirs")"
}

report small.html "$count"
report large.bin $(( count / 20 > 5 ? count / 20 : 5 ))
